/*
 * Turns typed values into stored text and back for one entry. Every write, Reset included, ends in
 * WriteText, which works out the key and encrypts if the entry asks for it; Read is the matching
 * way back, and ReadArray splits its result. Both go to whichever preference store is current at
 * the time of the call, so one must be installed before an entry is used.
 */
#include "persistence/storage_data.h"

#include "platform/core/log.h"
#include "platform/storage/preference_store.h"

using Vantorel::CommonTools::StringExtensions;

// ParseKind in the storage service compares the data file's "kind" with these texts, so changing
// one changes what the file must say.
std::string_view ToString(StorageValueKind kind) {
    switch (kind) {
        case StorageValueKind::Text: return "text";
        case StorageValueKind::Int: return "int";
        case StorageValueKind::Float: return "float";
        case StorageValueKind::Bool: return "bool";
        case StorageValueKind::Array: return "array";
    }
    return "text";
}

// The converted values are dropped; only the exception of a failed conversion matters.
void StorageData::CheckText(std::string_view text) const {
    switch (kind) {
        case StorageValueKind::Int: StringExtensions::ToInt(text); return;
        case StorageValueKind::Float: StringExtensions::ToFloat(text); return;
        case StorageValueKind::Bool: StringExtensions::ToBool(text); return;
        case StorageValueKind::Text:
        case StorageValueKind::Array: return;
    }
}

// The text is rebuilt on each call, so a change to customKey, commonKey or useCustomKey takes
// effect at once. The returned reference is to the member `key`, which the next call overwrites.
const std::string& StorageData::Key() {
    if (useCustomKey) key = customKey;
    else key = std::string(StorageCommonKeys::GetStorageKey(commonKey));
    return key;
}

bool StorageData::Exists() {
    if (eng::PreferenceStore::Current().GetString(Key()).empty()) return false;
    // A value that decrypts to the empty text counts as not existing, and one that fails to
    // decrypt throws StorageError here.
    return !Read().empty();
}

std::string StorageData::Read() {
    std::string raw = eng::PreferenceStore::Current().GetString(Key());
    if (!isEncrypted) return raw;
    try {
        return Encryption.Decrypt(raw);
    } catch (const std::exception& e) {
        // The stored text is left as it is: a later fix (pass phrase, salt) can still read it.
        throw StorageError("The stored value of '" + key + "' cannot be decrypted: " + e.what());
    }
}

std::vector<std::string> StorageData::ReadArray() { return Split(Read()); }

void StorageData::Write(bool value) { WriteText(StringExtensions::ToText(value)); }
void StorageData::Write(int value) { WriteText(StringExtensions::ToText(value)); }
void StorageData::Write(float value) { WriteText(StringExtensions::ToText(value)); }
void StorageData::Write(std::string_view value) { WriteText(value); }

void StorageData::Write(std::initializer_list<std::string_view> values) {
    std::vector<std::string> texts(values.begin(), values.end());
    WriteJoined(texts);
}

void StorageData::Reset() { WriteText(defaultValue); }

void StorageData::WriteJoined(const std::vector<std::string>& texts) {
    // One message is enough for the whole array, hence the break. The elements {"a&b", "c"} are
    // stored as "a&b&c" and read back as three.
    for (const std::string& t : texts)
        if (t.find(ArraySeparator) != std::string::npos) {
            eng::Log::Info("<color=red>Storage Manager:</color> Value contains prohibited character: &");
            break;
        }
    WriteText(Join(texts));
}

void StorageData::WriteText(std::string_view text) {
    const std::string& k = Key();
    if (isEncrypted) eng::PreferenceStore::Current().SetString(k, Encryption.Encrypt(text));
    else eng::PreferenceStore::Current().SetString(k, text);
}

// An empty list and a list with one empty element both give the empty text, which Split returns as
// one empty element.
std::string StorageData::Join(const std::vector<std::string>& texts) {
    std::string out;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += ArraySeparator;
        out += texts[i];
    }
    return out;
}

std::vector<std::string> StorageData::Split(std::string_view text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        // For "a&&b" the separators are found at 1 and 2, giving "a", "" and "b". After a trailing
        // "&" start equals the text's length, which substr accepts, so the last piece is empty.
        size_t at = text.find(ArraySeparator, start);
        if (at == std::string_view::npos) {
            out.emplace_back(text.substr(start));
            return out;
        }
        out.emplace_back(text.substr(start, at - start));
        start = at + ArraySeparator.size();
    }
}
