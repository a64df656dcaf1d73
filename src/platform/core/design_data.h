#pragma once
// Reading design data: the JSON files under the data folder (levels, maps, enemies,
// guns, bullets, pickups, upgrades, cards ...). One way for every loader: open the
// file, walk it with DataNode, read each field with its kind checked. Any problem
// throws DesignDataError, whose message names the file, the entry and the field:
//
//   data/enemies.json: enemies[3].health: expected a number, got a text (entry "Slime")
//
//   eng::DataFile file = eng::DesignData::Open("enemies.json");
//   for (eng::DataNode e : file.root().Field("enemies").Items()) {
//       e = e.Named("name");                      // messages name the entry
//       EnemyKind k;
//       k.name = e.Field("name").Text();
//       k.health = e.Field("health").Float(0.0f);  // at least 0
//       k.speed = e.FloatOr("speed", 3.5f);        // optional, with its default
//   }
//
// DesignData::AddCheck registers a loader to run at start-up (DesignData::CheckAll);
// the game refuses to start while any check fails.
#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

// Bad design data. `file` is the path; `entry` the entry of the file ("enemies[3]",
// empty for the file as a whole) and `entryName` its name when the loader gave one
// ("Slime"); `field` the path inside the entry ("Levels[0].price", empty for the
// entry itself); `reason` what is wrong. The message:
//   <file>: <entry>.<field>: <reason> (entry "<entryName>")
class DesignDataError : public std::runtime_error {
public:
    DesignDataError(std::string file, std::string entry, std::string entryName, std::string field, std::string reason);
    // For a problem of the file as a whole (missing, not JSON).
    DesignDataError(std::string file, std::string reason) : DesignDataError(std::move(file), {}, {}, {}, std::move(reason)) {}
    const std::string& file() const { return file_; }
    const std::string& entry() const { return entry_; }
    const std::string& entryName() const { return entryName_; }
    const std::string& field() const { return field_; }
    const std::string& reason() const { return reason_; }

private:
    std::string file_, entry_, entryName_, field_, reason_;
};

// One value of a design data file and where it sits, for messages. Cheap to copy;
// valid while its DataFile lives.
class DataNode {
public:
    // [SECTION] Kind
    bool IsNull() const;
    bool IsObject() const;
    bool IsArray() const;
    bool IsText() const;
    bool IsNumber() const;
    bool IsInteger() const;
    bool IsBool() const;

    // [SECTION] Objects
    // The field `key`; throws "missing field" when absent (or when this is no object).
    DataNode Field(std::string_view key) const;
    // The field, or none when absent; throws when this is no object.
    std::optional<DataNode> Optional(std::string_view key) const;
    bool Has(std::string_view key) const;
    // The keys of an object, in file order.
    std::vector<std::string> Keys() const;
    // Throws naming the first key not in `known` (catches typos such as "heatlh").
    void OnlyKeys(std::initializer_list<std::string_view> known) const;

    // [SECTION] Lists
    // Throws when this is not a list.
    size_t size() const;
    DataNode At(size_t index) const;
    std::vector<DataNode> Items() const;

    // [SECTION] Values (each throws on a value of another kind or out of range)
    std::string Text() const;
    // A text that is not empty.
    std::string NonEmptyText() const;
    bool Bool() const;
    int32_t Int(int32_t min = std::numeric_limits<int32_t>::min(), int32_t max = std::numeric_limits<int32_t>::max()) const;
    // A finite number in [min, max].
    float Float(float min = -std::numeric_limits<float>::max(), float max = std::numeric_limits<float>::max()) const;
    double Double(double min = -std::numeric_limits<double>::max(), double max = std::numeric_limits<double>::max()) const;
    // A member of an enumeration given by its name.
    template <class E, size_t N>
    E Member(const std::array<std::pair<std::string_view, E>, N>& names) const {
        const std::string name = Text();
        for (const auto& [n, e] : names)
            if (n == name) return e;
        std::string known;
        for (const auto& [n, e] : names) {
            if (!known.empty()) known += ", ";
            known += n;
        }
        Fail("unknown member \"" + name + "\" (known: " + known + ")");
    }

    // [SECTION] Optional fields with their defaults (the field, when present, must be valid)
    std::string TextOr(std::string_view key, std::string fallback) const;
    bool BoolOr(std::string_view key, bool fallback) const;
    int32_t IntOr(std::string_view key, int32_t fallback, int32_t min = std::numeric_limits<int32_t>::min(),
                  int32_t max = std::numeric_limits<int32_t>::max()) const;
    float FloatOr(std::string_view key, float fallback, float min = -std::numeric_limits<float>::max(),
                  float max = std::numeric_limits<float>::max()) const;

    // [SECTION] Messages
    // This node, and what is read below it, with messages that carry the text of its
    // field `nameKey` as the entry's name (when the field is a text).
    DataNode Named(std::string_view nameKey) const;
    // Throws DesignDataError for this node.
    [[noreturn]] void Fail(const std::string& reason) const;
    const std::string& file() const;
    const std::string& entry() const { return entry_; }
    const std::string& field() const { return field_; }
    // The JSON value itself, for readers that need more (a synthesizer patch).
    const nlohmann::json& json() const { return *value_; }

private:
    friend class DataFile;
    DataNode(std::shared_ptr<const struct DataFileContents> file, const nlohmann::json* value);
    DataNode Child(const nlohmann::json* value, std::string_view key) const;
    DataNode Child(const nlohmann::json* value, size_t index) const;
    const char* KindName() const;

    std::shared_ptr<const struct DataFileContents> file_;
    const nlohmann::json* value_;
    std::string entry_;
    std::string entryName_;
    std::string field_;
};

// A parsed design data file.
class DataFile {
public:
    // Parses `path`; throws DesignDataError when it cannot be read or is not JSON.
    static DataFile Load(const std::string& path);
    // Parses text (tests); `name` stands for the file in messages.
    static DataFile Parse(std::string_view text, const std::string& name);
    DataNode root() const;
    const std::string& path() const;

private:
    std::shared_ptr<const struct DataFileContents> contents_;
};

namespace DesignData {
// The data folder (Settings::AssetsDir: "assets_dir", else the installed or the source tree's data/).
std::string Folder();
// <data folder>/<fileName>.
std::string PathOf(std::string_view fileName);
// Loads <data folder>/<fileName>.
DataFile Open(std::string_view fileName);

// A check that loads one kind of data and throws DesignDataError when it is bad.
// Registered once per name (a second registration under a name replaces it). The
// checks run on several threads at once: a check reads its files and changes
// nothing shared.
void AddCheck(std::string name, std::function<void()> check);
// Runs every check in the order registered; answers the failures' messages (empty:
// all good). Anything other than DesignDataError a check throws counts as a failure too.
std::vector<std::string> CheckAll();
std::vector<std::string> CheckNames();
}  // namespace DesignData

}  // namespace eng
