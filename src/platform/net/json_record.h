#pragma once
// Fills a plain record's fields from a JSON object by exact (case-sensitive) key
// name. Keys without a field are ignored; a field whose key is missing keeps the
// value it had (zero, empty or false for a fresh record). Malformed JSON, a text
// that is not an object, or a value of the wrong kind for its field gives none.
//
// A record lists its fields once:
//   struct Score {
//       int points = 0; std::string name;
//       template <class V> void VisitFields(V&& v) { v("points", points); v("name", name); }
//   };
//   std::optional<Score> s = eng::FromJson<Score>(text);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// A parsed JSON object whose members are read by key. Reads leave the target
// untouched when the key is missing and answer false on a value of the wrong kind
// (an integer field accepts only a whole number in its range).
class JsonObjectReader {
public:
    JsonObjectReader();
    ~JsonObjectReader();
    JsonObjectReader(const JsonObjectReader&) = delete;
    JsonObjectReader& operator=(const JsonObjectReader&) = delete;

    // False when the text is not valid JSON or not an object; `error()` then says which.
    bool Parse(std::string_view text);
    // What Parse found wrong ("not valid JSON (at byte 12)", "not a JSON object"),
    // never the text itself; empty after a successful Parse.
    const std::string& error() const;

    bool Read(const char* key, int& out) const;
    bool Read(const char* key, int64_t& out) const;
    bool Read(const char* key, float& out) const;
    bool Read(const char* key, double& out) const;
    bool Read(const char* key, bool& out) const;
    bool Read(const char* key, std::string& out) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Builds a JSON object member by member, in the order written.
class JsonObjectWriter {
public:
    JsonObjectWriter();
    ~JsonObjectWriter();
    JsonObjectWriter(const JsonObjectWriter&) = delete;
    JsonObjectWriter& operator=(const JsonObjectWriter&) = delete;

    void Write(const char* key, int value);
    void Write(const char* key, int64_t value);
    void Write(const char* key, float value);
    void Write(const char* key, double value);
    void Write(const char* key, bool value);
    void Write(const char* key, const std::string& value);
    void Write(const char* key, const char* value) { Write(key, std::string(value)); }
    // Compact JSON text.
    std::string Text() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// What a field of this type takes, for the message of a wrong value.
inline const char* JsonKindName(const int&) { return "a whole number in range"; }
inline const char* JsonKindName(const int64_t&) { return "a whole number in range"; }
inline const char* JsonKindName(const float&) { return "a number in range"; }
inline const char* JsonKindName(const double&) { return "a number"; }
inline const char* JsonKindName(const bool&) { return "true or false"; }
inline const char* JsonKindName(const std::string&) { return "a text"; }

// As FromJson below; on none, `whyNot` says what was wrong (the first field of the
// wrong kind by name), never quoting the text.
template <class T>
std::optional<T> FromJson(std::string_view text, std::string& whyNot) {
    JsonObjectReader reader;
    if (!reader.Parse(text)) {
        whyNot = reader.error();
        return std::nullopt;
    }
    T record{};
    whyNot.clear();
    record.VisitFields([&](const char* key, auto& field) {
        if (!reader.Read(key, field) && whyNot.empty())
            whyNot = std::string("field '") + key + "' is not " + JsonKindName(field);
    });
    if (!whyNot.empty()) return std::nullopt;
    return record;
}

template <class T>
std::optional<T> FromJson(std::string_view text) {
    std::string ignored;
    return FromJson<T>(text, ignored);
}

// The record's fields as a JSON object, in field order.
template <class T>
std::string ToJson(T record) {
    JsonObjectWriter writer;
    record.VisitFields([&](const char* key, auto& field) { writer.Write(key, field); });
    return writer.Text();
}

}  // namespace eng
