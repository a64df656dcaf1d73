#pragma once
// One stored value of the game: its key, its default text and whether it is
// encrypted, with typed writes and text reads through the process's preference
// store (eng::PreferenceStore::Current()).
//
// Stored texts: bool "True"/"False"; int in decimal; float with at most 7
// significant digits (StringExtensions::ToText); arrays joined by "&".
#include <initializer_list>
#include <ranges>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "persistence/encryption.h"
#include "persistence/storage_common_keys.h"
#include "persistence/string_extensions.h"

// A stored value that cannot be read (for example one that fails to decrypt).
class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What an entry's readers parse its text as (the data file's "kind").
enum class StorageValueKind { Text, Int, Float, Bool, Array };
// "text", "int", "float", "bool", "array".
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

    // customKey if useCustomKey, else the common key's text; stored in `key`.
    // Throws std::invalid_argument "Unknown storage key" for a value outside the table.
    const std::string& Key();

    // A non-empty value is stored (the raw text is tested first, so an absent
    // encrypted value is never decrypted).
    bool Exists();
    // The stored text, decrypted if the entry is encrypted; the empty text when
    // absent. A value that fails to decrypt throws StorageError and stays stored.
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

    // Throws Vantorel::CommonTools::FormatError when `text` (a stored text, before
    // encryption) does not parse as the entry's kind with the conversion its readers
    // use, in the device number format. Texts and arrays take any text.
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
};
