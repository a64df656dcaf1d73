/*
 * Reads design data with checked access, so that a mistake in a file is reported with its exact
 * place. DataFile parses the text into a shared JSON tree, and root() gives the first DataNode;
 * each step down through Field, Optional, At or Items makes a new node that also carries the path
 * walked so far. The typed readers check kind and range and end in Fail, which throws a
 * DesignDataError built from that path. DesignData finds files in the assets folder and keeps a
 * list of named checks, which CheckAll runs on several threads.
 */
#include "platform/core/design_data.h"
#include "platform/core/startup_clock.h"

#include "platform/core/file_text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/core/settings.h"

namespace eng {

using Json = nlohmann::json;

// Shared by the DataFile and its nodes. Nodes hold raw pointers into root, so the tree must not
// change once Parse has handed it out.
struct DataFileContents {
    std::string path;
    Json root;
};

// [SECTION] Error

namespace {
// Builds the message from the parts that are not empty. File "a.json", entry "enemies[3]", name
// "Bat", field "price" and reason "must not be empty" give: a.json: enemies[3].price: must not be
// empty (entry "Bat"). With only a file and a reason it is "a.json: reason".
std::string Compose(const std::string& file, const std::string& entry, const std::string& name, const std::string& field,
                    const std::string& reason) {
    std::string where = entry;
    if (!field.empty()) {
        if (!where.empty()) where += '.';
        where += field;
    }
    std::string text = file;
    text += ": ";
    if (!where.empty()) {
        text += where;
        text += ": ";
    }
    text += reason;
    if (!name.empty()) {
        text += " (entry \"";
        text += name;
        text += "\")";
    }
    return text;
}
}  // namespace

// The base class is initialised first, so Compose reads the parameters before the members move
// them away.
DesignDataError::DesignDataError(std::string file, std::string entry, std::string entryName, std::string field,
                                 std::string reason)
    : std::runtime_error(Compose(file, entry, entryName, field, reason)),
      file_(std::move(file)),
      entry_(std::move(entry)),
      entryName_(std::move(entryName)),
      field_(std::move(field)),
      reason_(std::move(reason)) {}

// [SECTION] Files

DataFile DataFile::Load(const std::string& path) {
    std::optional<std::string> text;
    try {
        text = ReadFileText(path, FileLimits::kDesignData, "a design data file");
    } catch (const FileTooLarge& e) {
        // Rethrown as a DesignDataError, so a file that is too large reaches callers as the same
        // type as one that is missing or malformed.
        throw DesignDataError(path, e.what());
    }
    if (!text) throw DesignDataError(path, "cannot open the design data file");
    return Parse(*text, path);
}

DataFile DataFile::Parse(std::string_view text, const std::string& name) {
    auto contents = std::make_shared<DataFileContents>();
    contents->path = name;
    try {
        contents->root = Json::parse(text);
    } catch (const Json::parse_error& e) {
        throw DesignDataError(name, std::string("not valid JSON: ") + e.what());
    } catch (const Json::exception& e) {
        // A number past the range of a double ("1e999") comes as out_of_range.
        throw DesignDataError(name, std::string("not valid JSON: ") + e.what());
    }
    DataFile f;
    f.contents_ = std::move(contents);
    return f;
}

// The node gets its own share of the contents, so it stays usable after the DataFile is gone.
DataNode DataFile::root() const { return DataNode(contents_, &contents_->root); }
const std::string& DataFile::path() const { return contents_->path; }

// [SECTION] Nodes

DataNode::DataNode(std::shared_ptr<const DataFileContents> file, const Json* value)
    : file_(std::move(file)), value_(value) {}

// The entry is the path down to the first list index ("enemies[3]"); below it the
// path is the field ("Levels[0].price").
DataNode DataNode::Child(const Json* value, std::string_view key) const {
    // Starting from a copy keeps the file, the entry and the entry name, so a name set by Named is
    // passed on to everything below it.
    DataNode n = *this;
    n.value_ = value;
    if (!n.field_.empty()) n.field_ += '.';
    n.field_ += key;
    return n;
}

DataNode DataNode::Child(const Json* value, size_t index) const {
    DataNode n = *this;
    n.value_ = value;
    // Only the first index on a path goes to the entry. From the root, "enemies" is a field; index
    // 3 swaps it into the entry, giving "enemies[3]" and an empty field. Below that, "Levels" and
    // index 0 give the field "Levels[0]", and the entry stays as it is. If the root itself is a
    // list, the entry is just "[3]".
    std::string& to = n.entry_.empty() ? n.entry_ : n.field_;
    if (&to == &n.entry_) to.swap(n.field_);  // the path so far becomes the entry
    to += '[';
    to += std::to_string(index);
    to += ']';
    return n;
}

const std::string& DataNode::file() const { return file_->path; }

// Always throws. The readers rely on this: the code after a failed check assumes that the check
// held.
void DataNode::Fail(const std::string& reason) const {
    throw DesignDataError(file_->path, entry_, entryName_, field_, reason);
}

const char* DataNode::KindName() const {
    switch (value_->type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::object: return "an object";
        case Json::value_t::array: return "a list";
        case Json::value_t::string: return "a text";
        case Json::value_t::boolean: return "true or false";
        case Json::value_t::number_float: return "a number with a fraction";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "a whole number";
        default: return "something else";
    }
}

bool DataNode::IsNull() const { return value_->is_null(); }
bool DataNode::IsObject() const { return value_->is_object(); }
bool DataNode::IsArray() const { return value_->is_array(); }
bool DataNode::IsText() const { return value_->is_string(); }
bool DataNode::IsNumber() const { return value_->is_number(); }
// True for signed and unsigned whole numbers. A value written as 2.0 is parsed as a fraction and
// gives false.
bool DataNode::IsInteger() const { return value_->is_number_integer(); }
bool DataNode::IsBool() const { return value_->is_boolean(); }

DataNode DataNode::Field(std::string_view key) const {
    if (!value_->is_object()) Fail(std::string("expected an object, got ") + KindName());
    auto it = value_->find(key);
    if (it == value_->end()) Fail("missing field \"" + std::string(key) + "\"");
    return Child(&*it, key);
}

// Only an absent key gives none. A key holding null gives a node, so TextOr and its siblings then
// fail on the kind and do not use their fallback.
std::optional<DataNode> DataNode::Optional(std::string_view key) const {
    if (!value_->is_object()) Fail(std::string("expected an object, got ") + KindName());
    auto it = value_->find(key);
    if (it == value_->end()) return std::nullopt;
    return Child(&*it, key);
}

// Unlike Field and Optional, this answers false for a value that is not an object and does not
// throw.
bool DataNode::Has(std::string_view key) const { return value_->is_object() && value_->contains(key); }

std::vector<std::string> DataNode::Keys() const {
    if (!value_->is_object()) Fail(std::string("expected an object, got ") + KindName());
    std::vector<std::string> out;
    for (auto it = value_->begin(); it != value_->end(); ++it) out.push_back(it.key());
    return out;
}

// Catches misspelt optional fields, which would otherwise be ignored in favour of their fallback.
// It stops at the first unknown key and lists the accepted ones in the message.
void DataNode::OnlyKeys(std::initializer_list<std::string_view> known) const {
    for (const std::string& k : Keys()) {
        bool ok = false;
        for (std::string_view n : known) ok = ok || n == k;
        if (!ok) {
            std::string list;
            for (std::string_view n : known) {
                if (!list.empty()) list += ", ";
                list += n;
            }
            Fail("unknown field \"" + k + "\" (known: " + list + ")");
        }
    }
}

size_t DataNode::size() const {
    if (!value_->is_array()) Fail(std::string("expected a list, got ") + KindName());
    return value_->size();
}

DataNode DataNode::At(size_t index) const {
    // size() also rejects a value that is not a list. Both checks must come before the subscript,
    // which does no bounds check on a const JSON value.
    if (index >= size()) Fail("has no item " + std::to_string(index));
    return Child(&(*value_)[index], index);
}

std::vector<DataNode> DataNode::Items() const {
    std::vector<DataNode> out;
    const size_t n = size();
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) out.push_back(Child(&(*value_)[i], i));
    return out;
}

std::string DataNode::Text() const {
    if (!value_->is_string()) Fail(std::string("expected a text, got ") + KindName());
    return value_->get<std::string>();
}

std::string DataNode::NonEmptyText() const {
    std::string t = Text();
    if (t.empty()) Fail("must not be empty");
    return t;
}

bool DataNode::Bool() const {
    if (!value_->is_boolean()) Fail(std::string("expected true or false, got ") + KindName());
    return value_->get<bool>();
}

// Both bounds are inclusive. A number written as 2.0 is refused even though it is whole, because
// the JSON parser stores it as a fraction.
int32_t DataNode::Int(int32_t min, int32_t max) const {
    if (!value_->is_number_integer()) Fail(std::string("expected an integer, got ") + KindName());
    // An unsigned number above the signed range would wrap when read as signed.
    const bool fits = value_->is_number_unsigned() ? value_->get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX)
                                                  : (value_->get<int64_t>() >= INT32_MIN && value_->get<int64_t>() <= INT32_MAX);
    if (!fits) Fail("out of the 32-bit range");
    // Reading as signed is exact here, even for a number stored as unsigned, since the value is
    // known to fit in 32 bits.
    const auto v = static_cast<int32_t>(value_->get<int64_t>());
    if (v < min || v > max) Fail("must be between " + std::to_string(min) + " and " + std::to_string(max) + ", got " +
                                 std::to_string(v));
    return v;
}

double DataNode::Double(double min, double max) const {
    if (!value_->is_number()) Fail(std::string("expected a number, got ") + KindName());
    const double v = value_->get<double>();
    // This has to precede the range test: a NaN compares false with both bounds and would pass it.
    if (!std::isfinite(v)) Fail("must be a finite number");
    if (v < min || v > max) {
        std::ostringstream m;
        m << "must be between " << min << " and " << max << ", got " << v;
        Fail(m.str());
    }
    return v;
}

float DataNode::Float(float min, float max) const {
    // The range is tested in double precision, before the value is rounded to a float.
    const double v = Double(min, max);
    // A double above the float range would become infinity.
    if (std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) Fail("out of the float range");
    return static_cast<float>(v);
}

std::string DataNode::TextOr(std::string_view key, std::string fallback) const {
    auto n = Optional(key);
    // The fallback is returned as it is. In IntOr and FloatOr it is not tested against min and max
    // either, so it may lie outside them on purpose, for example to mark "not set".
    return n ? n->Text() : std::move(fallback);
}
bool DataNode::BoolOr(std::string_view key, bool fallback) const {
    auto n = Optional(key);
    return n ? n->Bool() : fallback;
}
int32_t DataNode::IntOr(std::string_view key, int32_t fallback, int32_t min, int32_t max) const {
    auto n = Optional(key);
    return n ? n->Int(min, max) : fallback;
}
float DataNode::FloatOr(std::string_view key, float fallback, float min, float max) const {
    auto n = Optional(key);
    return n ? n->Float(min, max) : fallback;
}

// Returns a copy of the node whose errors also quote the entry's name, which is easier to find in
// a file than an index. If the key is absent or not a text, the copy keeps the name it had, and no
// error is raised.
DataNode DataNode::Named(std::string_view nameKey) const {
    DataNode n = *this;
    if (value_->is_object())
        if (auto it = value_->find(nameKey); it != value_->end() && it->is_string()) n.entryName_ = it->get<std::string>();
    return n;
}

// [SECTION] Folder and start-up checks

namespace {
struct Check {
    std::string name;
    std::function<void()> run;
};
// A local static is built on first use, so checks can be added from static initialisers in any
// order. The list has no lock: AddCheck must not run while CheckAll does.
std::vector<Check>& Checks() {
    static std::vector<Check> checks;
    return checks;
}
}  // namespace

std::string DesignData::Folder() { return Settings::Global().AssetsDir(); }

std::string DesignData::PathOf(std::string_view fileName) { return Folder() + "/" + std::string(fileName); }

DataFile DesignData::Open(std::string_view fileName) { return DataFile::Load(PathOf(fileName)); }

void DesignData::AddCheck(std::string name, std::function<void()> check) {
    for (Check& c : Checks())
        if (c.name == name) {
            // A check added again under the same name replaces the old one but keeps its position,
            // and with it its place in the list of failures.
            c.run = std::move(check);
            return;
        }
    Checks().push_back({std::move(name), std::move(check)});
}

std::vector<std::string> DesignData::CheckAll() {
    // The checks only read their files, so they run side by side (the icons' alone
    // took most of the start's check); the failures come in the checks' order.
    const std::vector<Check>& checks = Checks();
    // One slot per check, written only by the thread that took its index. An empty slot means the
    // check passed.
    std::vector<std::optional<std::string>> failed(checks.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The atomic counter hands out each index once, so a thread that finishes a short check
        // goes straight on to the next.
        for (size_t i = next++; i < checks.size(); i = next++) {
            const Check& c = checks[i];
            try {
                StartupClock::Scope t("check " + c.name);
                c.run();
            } catch (const DesignDataError& e) {
                // This message already names the file and the place in it. The other two handlers
                // add the check's name, as their errors may not say where they came from.
                failed[i] = e.what();
            } catch (const std::exception& e) {
                failed[i] = c.name + ": " + e.what();
            } catch (...) {
                failed[i] = c.name + ": unknown failure";
            }
        }
    };
    std::vector<std::thread> helpers;
    // Counting the calling thread, at most 4 run: 3 checks start 2 helpers, and 0 or 1 start none.
    for (size_t t = 1; t < std::min<size_t>(checks.size(), 4); ++t) helpers.emplace_back(work);
    work();
    // The slots may be read only after every helper has ended.
    for (std::thread& t : helpers) t.join();
    std::vector<std::string> failures;
    for (auto& f : failed)
        if (f) failures.push_back(std::move(*f));
    return failures;
}

std::vector<std::string> DesignData::CheckNames() {
    std::vector<std::string> out;
    for (const Check& c : Checks()) out.push_back(c.name);
    return out;
}

}  // namespace eng
