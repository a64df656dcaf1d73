#pragma once
// One stored value of the game: its key, its default text and whether it is
// encrypted, with typed writes and text reads through the process's preference
// store (eng::PreferenceStore::Current()).
//
// Stored texts: bool "True"/"False"; int in decimal; float with at most 7
// significant digits (StringExtensions::ToText); arrays joined by "&".
#include <initializer_list>
#include <optional>
#include <ranges>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "persistence/encryption.h"
#include "persistence/storage_common_keys.h"
#include "persistence/string_extensions.h"

// A stored value that cannot be read (for example one that fails to decrypt).
class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What an entry's readers parse its text as (the data file's "kind"). A date is a
// date-time text of eng::DateTime, or empty for never.
enum class StorageValueKind { Text, Int, Float, Bool, Array, Date };
// "text", "int", "float", "bool", "array", "date".
std::string_view ToString(StorageValueKind kind);

class StorageData {
public:
    static constexpr std::string_view ArraySeparator = "&";

    bool useCustomKey = false;
    StorageCommonKeyType commonKey = StorageCommonKeyType::Name;
    std::string customKey;
    std::string key;  // the effective key, refreshed on every access of Key()
    std::string defaultValue;
    StorageValueKind kind = StorageValueKind::Text;
    bool isEncrypted = false;
    ::Encryption Encryption;
    // The longest stored text the entry takes (as stored, so encrypted: its Base64).
    size_t maxBytes = 65536;
    // Texts: at most this many characters (code points); 0: no limit.
    size_t maxChars = 0;
    // Arrays: every element is `elementInts` whole numbers joined by `elementSeparator`
    // ("3@1"); 0: the elements are free texts.
    int elementInts = 0;
    std::string elementSeparator;

    // customKey if useCustomKey, else the common key's text; stored in `key`.
    // Throws std::invalid_argument "Unknown storage key" for a value outside the table.
    const std::string& Key();

    // A non-empty value is stored (the raw text is tested first, so an absent
    // encrypted value is never decrypted).
    bool Exists();
    // The stored text, decrypted if the entry is encrypted. What holds no text to read
    // (absent, a damaged row, a number where a text belongs, longer than maxBytes)
    // reads as defaultValue, reported once. A value that fails to decrypt throws
    // StorageError and stays stored.
    std::string Read();
    // Read() split at every "&", empty pieces kept: the empty text gives one empty element.
    std::vector<std::string> ReadArray();

    void Write(bool value);
    void Write(int value);
    void Write(float value);
    void Write(std::string_view value);
    void Write(const char* value) { Write(std::string_view(value)); }
    // Arrays and lists: the elements' texts joined by "&"; an element holding "&"
    // is logged and written anyway. A braced single text, Write({"a"}), is not a list:
    // it picks Write(const char*); name the container for a one-element list.
    void Write(std::initializer_list<std::string_view> values);
    template <std::ranges::input_range R>
        requires(!std::is_convertible_v<const R&, std::string_view>)
    void Write(const R& values) {
        std::vector<std::string> texts;
        for (auto&& v : values) texts.push_back(ElementText(v));
        WriteJoined(texts);
    }
    // Stores defaultValue (encrypted if the entry is).
    void Reset();

    // [SECTION] Damage
    // What is wrong with the stored value, or none when it is there and reads as the
    // entry's kind (CheckText). Reads the store only; never writes.
    std::optional<std::string> Problem();
    // Logs that the stored value `what` ("is damaged (...)"), naming the key, once for
    // this entry: later reports of it stay quiet. Every damaged entry is said once.
    void Report(std::string_view what);
    // True when the entry's damage has not been said since its last whole write, and
    // marks it said: for readers that log the damage in their own words (StoredCounter).
    bool ReportOnce() { return !std::exchange(reported_, true); }
    // Checked reads: the stored number when it parses and lies in [min, max] (a float
    // also finite); otherwise the default, with the one report naming the key.
    int ReadInt(int min, int max);
    float ReadFloat(float min, float max);

    // Throws (Vantorel::CommonTools::FormatError for numbers and flags,
    // std::invalid_argument otherwise) when `text` (a stored text, before encryption)
    // is not of the entry's kind as its readers take it, in the device number format:
    // a finite float; a date; a text of valid UTF-8 without control characters and at
    // most maxChars characters; array elements of their whole numbers.
    void CheckText(std::string_view text) const;

    static std::string Join(const std::vector<std::string>& texts);
    static std::vector<std::string> Split(std::string_view text);

private:
    static std::string ElementText(bool v) { return Vantorel::CommonTools::StringExtensions::ToText(v); }
    static std::string ElementText(int v) { return Vantorel::CommonTools::StringExtensions::ToText(v); }
    static std::string ElementText(float v) { return Vantorel::CommonTools::StringExtensions::ToText(v); }
    static std::string ElementText(std::string_view v) { return std::string(v); }
    static std::string ElementText(const char* v) { return std::string(v); }
    void WriteJoined(const std::vector<std::string>& texts);
    void WriteText(std::string_view text);
    // The stored raw text, or none with `why` set when there is no text to read.
    std::optional<std::string> RawText(std::string& why);
    template <class T, class Parse>
    T ReadChecked(T min, T max, Parse parse);

    bool reported_ = false;
};
