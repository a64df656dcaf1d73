/*
 * Turns JSON text into typed values and typed values into JSON text with nlohmann::json, which
 * stays inside the two Impl structs so that users of the header need not include it. On the
 * reading side Parse comes first and keeps the tree and an error text; the Read overloads then
 * look keys up in that tree and convert under strict rules of kind and range. A missing key counts
 * as success and leaves the target alone. On the writing side the Write overloads collect members
 * in one object, and Text prints it.
 */
#include "platform/net/json_record.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace eng {

struct JsonObjectReader::Impl {
    nlohmann::json root;
    std::string error;
    // The pointer leads into `root`, so it is good until the next Parse. The library's find gives
    // end() on anything but an object, so before a Parse or after a failed one each key simply
    // counts as missing.
    const nlohmann::json* Find(const char* key) const {
        auto it = root.find(key);
        return it == root.end() ? nullptr : &*it;
    }
};

JsonObjectReader::JsonObjectReader() : impl_(std::make_unique<Impl>()) {}
JsonObjectReader::~JsonObjectReader() = default;

// Check the result: after a failure the Read overloads still answer true, since they find no keys.
bool JsonObjectReader::Parse(std::string_view text) {
    impl_->error.clear();
    try {
        impl_->root = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        // Only the place: the message of the library quotes the text.
        impl_->root = nullptr;
        impl_->error = "not valid JSON (at byte " + std::to_string(e.byte) + ")";
        return false;
    } catch (const nlohmann::json::exception&) {
        // A number past the range of a double ("1e999") is the library's out_of_range.
        impl_->root = nullptr;
        impl_->error = "not valid JSON (a number out of range)";
        return false;
    }
    if (!impl_->root.is_object()) {
        impl_->error = "not a JSON object";
        return false;
    }
    return true;
}

const std::string& JsonObjectReader::error() const { return impl_->error; }

namespace {
// Kind and range are checked before `out` is written, so a refused value leaves it as it was.
template <class I>
bool ReadInteger(const nlohmann::json* v, I& out) {
    if (!v) return true;
    if (v->is_number_integer()) {
        // The parser holds non-negative integers as unsigned. They are compared as unsigned, since
        // a value above 2^63-1 would turn negative as int64_t. For an int, 3000000000 is above
        // 2147483647 and is refused.
        if (v->is_number_unsigned()) {
            auto u = v->get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<I>::max())) return false;
            out = static_cast<I>(u);
            return true;
        }
        auto s = v->get<int64_t>();
        if (s < std::numeric_limits<I>::min() || s > std::numeric_limits<I>::max()) return false;
        out = static_cast<I>(s);
        return true;
    }
    if (v->is_number_float()) {
        double d = v->get<double>();
        // The lowest value is a power of two, exact as a double; the largest is not
        // (for 64 bits it rounds up to 2^63), so the bound above is min negated.
        const double lowest = static_cast<double>(std::numeric_limits<I>::min());
        // Tested before the cast, which is undefined out of range. For an int, 1e3 gives 1000, 2.5
        // is refused as not whole, and 2147483648.0 is refused because it equals -lowest.
        if (std::floor(d) != d || d < lowest || d >= -lowest) return false;
        out = static_cast<I>(d);
        return true;
    }
    return false;
}
}  // namespace

bool JsonObjectReader::Read(const char* key, int& out) const { return ReadInteger(impl_->Find(key), out); }
bool JsonObjectReader::Read(const char* key, int64_t& out) const { return ReadInteger(impl_->Find(key), out); }

bool JsonObjectReader::Read(const char* key, double& out) const {
    const nlohmann::json* v = impl_->Find(key);
    if (!v) return true;
    if (!v->is_number()) return false;
    out = v->get<double>();
    return true;
}

bool JsonObjectReader::Read(const char* key, float& out) const {
    // Starts from the current value, so a missing key writes the same float back.
    double d = out;
    if (!Read(key, d)) return false;
    // Out of the float range: refused rather than turned into an infinity.
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(d);
    return true;
}

bool JsonObjectReader::Read(const char* key, bool& out) const {
    const nlohmann::json* v = impl_->Find(key);
    if (!v) return true;
    if (!v->is_boolean()) return false;
    out = v->get<bool>();
    return true;
}

bool JsonObjectReader::Read(const char* key, std::string& out) const {
    const nlohmann::json* v = impl_->Find(key);
    if (!v || v->is_null()) return true;  // null leaves a text empty, as a missing key does
    if (!v->is_string()) return false;
    out = v->get<std::string>();
    return true;
}

struct JsonObjectWriter::Impl {
    // Starts as an object, so a record without fields prints "{}" and not "null".
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
};

JsonObjectWriter::JsonObjectWriter() : impl_(std::make_unique<Impl>()) {}
JsonObjectWriter::~JsonObjectWriter() = default;
void JsonObjectWriter::Write(const char* key, int value) { impl_->root[key] = value; }
void JsonObjectWriter::Write(const char* key, int64_t value) { impl_->root[key] = value; }
// Stored as a double, so 0.1f prints as 0.10000000149011612.
void JsonObjectWriter::Write(const char* key, float value) { impl_->root[key] = value; }
void JsonObjectWriter::Write(const char* key, double value) { impl_->root[key] = value; }
void JsonObjectWriter::Write(const char* key, bool value) { impl_->root[key] = value; }
void JsonObjectWriter::Write(const char* key, const std::string& value) { impl_->root[key] = value; }
// Indent -1 means one line. With `replace`, bytes that are not UTF-8 become U+FFFD; the default
// handler would throw.
std::string JsonObjectWriter::Text() const { return impl_->root.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

}  // namespace eng
