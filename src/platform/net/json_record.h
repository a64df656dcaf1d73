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

    // False when the text is not valid JSON or not an object.
    bool Parse(std::string_view text);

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

template <class T>
std::optional<T> FromJson(std::string_view text) {
    JsonObjectReader reader;
    if (!reader.Parse(text)) return std::nullopt;
    T record{};
    bool ok = true;
    record.VisitFields([&](const char* key, auto& field) { ok = reader.Read(key, field) && ok; });
    if (!ok) return std::nullopt;
    return record;
}

// The record's fields as a JSON object, in field order.
template <class T>
std::string ToJson(T record) {
    JsonObjectWriter writer;
    record.VisitFields([&](const char* key, auto& field) { writer.Write(key, field); });
    return writer.Text();
}

}  // namespace eng
