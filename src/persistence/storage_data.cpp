#include "persistence/storage_data.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <type_traits>

#include "platform/core/date_time.h"
#include "platform/core/log.h"
#include "platform/storage/preference_store.h"

using Vantorel::CommonTools::StringExtensions;

// [SECTION] Kinds
// [SECTION] Reads and writes
// [SECTION] Damage

namespace {

constexpr const char* kTag = "<color=red>Storage Manager:</color> ";

// Code points of valid UTF-8 with no control character (C0, DEL, C1); none otherwise.
std::optional<size_t> PrintableCodePoints(std::string_view s) {
    size_t count = 0;
    for (size_t i = 0; i < s.size(); ++count) {
        const auto b = static_cast<unsigned char>(s[i]);
        int extra = 0;
        uint32_t cp = 0;
        if (b < 0x80) cp = b;
        else if ((b & 0xE0) == 0xC0) extra = 1, cp = b & 0x1Fu;
        else if ((b & 0xF0) == 0xE0) extra = 2, cp = b & 0x0Fu;
        else if ((b & 0xF8) == 0xF0) extra = 3, cp = b & 0x07u;
        else return std::nullopt;
        if (i + static_cast<size_t>(extra) >= s.size() && extra > 0) return std::nullopt;
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((c & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (c & 0x3Fu);
        }
        static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return std::nullopt;
        i += static_cast<size_t>(extra) + 1;
    }
    return count;
}

}  // namespace

// [SECTION] Kinds

std::string_view ToString(StorageValueKind kind) {
    switch (kind) {
        case StorageValueKind::Text: return "text";
        case StorageValueKind::Int: return "int";
        case StorageValueKind::Float: return "float";
        case StorageValueKind::Bool: return "bool";
        case StorageValueKind::Array: return "array";
        case StorageValueKind::Date: return "date";
    }
    return "text";
}

void StorageData::CheckText(std::string_view text) const {
    switch (kind) {
        case StorageValueKind::Int: StringExtensions::ToInt(text); return;
        case StorageValueKind::Float:
            // The game keeps no NaN or infinity: each would poison what reads it.
            if (!std::isfinite(StringExtensions::ToFloat(text))) throw std::invalid_argument("not a finite number");
            return;
        case StorageValueKind::Bool: StringExtensions::ToBool(text); return;
        case StorageValueKind::Date:
            if (!text.empty() && !eng::DateTime::Parse(text))
                throw std::invalid_argument("not a date and time such as 2024-07-05T22:15:30");
            return;
        case StorageValueKind::Text: {
            std::optional<size_t> chars = PrintableCodePoints(text);
            if (!chars) throw std::invalid_argument("not UTF-8 text without control characters");
            if (maxChars > 0 && *chars > maxChars)
                throw std::invalid_argument(fmt::format("{} characters, more than {}", *chars, maxChars));
            return;
        }
        case StorageValueKind::Array: {
            if (elementInts <= 0 || text.empty()) return;
            for (const std::string& element : Split(text)) {
                std::vector<std::string> fields;
                size_t start = 0;
                for (;;) {
                    size_t at = elementSeparator.empty() ? std::string::npos : element.find(elementSeparator, start);
                    fields.push_back(element.substr(start, at == std::string::npos ? std::string::npos : at - start));
                    if (at == std::string::npos) break;
                    start = at + elementSeparator.size();
                }
                bool ok = fields.size() == static_cast<size_t>(elementInts);
                for (size_t i = 0; ok && i < fields.size(); ++i) {
                    try {
                        StringExtensions::ToInt(fields[i]);
                    } catch (const std::exception&) {
                        ok = false;
                    }
                }
                if (!ok)
                    throw std::invalid_argument(fmt::format("the element \"{}\" is not {} whole number{}{}",
                                                            element.substr(0, 40), elementInts,
                                                            elementInts > 1 ? "s joined by " : "",
                                                            elementInts > 1 ? elementSeparator : ""));
            }
            return;
        }
    }
}

// [SECTION] Reads and writes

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

std::optional<std::string> StorageData::RawText(std::string& why) {
    const eng::PreferenceStore& store = eng::PreferenceStore::Current();
    const auto& damaged = store.DamagedRows();
    if (auto d = damaged.find(Key()); d != damaged.end()) {
        why = "is damaged (" + d->second + ")";
        return std::nullopt;
    }
    std::optional<eng::PreferenceStore::Value> value = store.Get(key);
    if (!value) {
        why = "is missing";
        return std::nullopt;
    }
    const std::string* raw = std::get_if<std::string>(&*value);
    if (!raw) {
        why = "is damaged (a number is stored where a text belongs)";
        return std::nullopt;
    }
    if (raw->size() > maxBytes) {
        why = fmt::format("is damaged ({} bytes, more than the {} it may hold)", raw->size(), maxBytes);
        return std::nullopt;
    }
    return *raw;
}

std::string StorageData::Read() {
    std::string why;
    std::optional<std::string> stored = RawText(why);
    if (!stored) {
        Report(why + "; it reads as its default \"" + defaultValue + "\" until it is written");
        return defaultValue;
    }
    const std::string& raw = *stored;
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
    reported_ = false;  // written whole: damage found later is new and said again
}

// [SECTION] Damage

std::optional<std::string> StorageData::Problem() {
    std::string why;
    std::optional<std::string> raw = RawText(why);
    if (!raw) return why;
    std::string text = *raw;
    if (isEncrypted) {
        try {
            text = Encryption.Decrypt(*raw);
        } catch (const std::exception& e) {
            return std::string("is damaged (it cannot be decrypted: ") + e.what() + ")";
        }
    }
    try {
        CheckText(text);
    } catch (const std::exception& e) {
        return std::string("is damaged (") + e.what() + ")";
    }
    return std::nullopt;
}

void StorageData::Report(std::string_view what) {
    if (reported_) return;
    reported_ = true;
    const std::string& k = Key();
    std::string name = useCustomKey ? std::string() : " (" + std::string(StorageCommonKeys::MemberName(commonKey)) + ")";
    eng::Log::Warningf("{}the stored '{}'{} {}", kTag, k, name, what);
}

template <class T, class Parse>
T StorageData::ReadChecked(T min, T max, Parse parse) {
    std::string why;
    try {
        const T v = parse(Read());
        if constexpr (std::is_floating_point_v<T>) {
            if (!std::isfinite(v)) throw std::invalid_argument("not a finite number");
        }
        if (v >= min && v <= max) return v;
        why = fmt::format("{} is outside {} to {}", v, min, max);
    } catch (const std::exception& e) {
        why = e.what();
    }
    T fallback = min;
    try {
        fallback = std::clamp(parse(defaultValue), min, max);
    } catch (const std::exception&) {
    }
    Report(fmt::format("is damaged ({}); it reads as {} until it is written", why, fallback));
    return fallback;
}

int StorageData::ReadInt(int min, int max) {
    return ReadChecked<int>(min, max, [](std::string_view t) { return StringExtensions::ToInt(t); });
}

float StorageData::ReadFloat(float min, float max) {
    return ReadChecked<float>(min, max, [](std::string_view t) { return StringExtensions::ToFloat(t); });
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
