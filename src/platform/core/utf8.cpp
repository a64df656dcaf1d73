#include "platform/core/utf8.h"

#include <utf8.h>

#include <iterator>

namespace eng {

namespace {

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }
// Bytes that begin a sequence of two to four (0xC0, 0xC1 and 0xF5..0xF7 only ever
// begin a malformed one, which still takes its continuation bytes along).
bool IsLead(unsigned char b) { return b >= 0xC0 && b <= 0xF7; }

bool IsScalarValue(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

}  // namespace

std::vector<Utf8Char> DecodeUtf8Chars(std::string_view s) {
    std::vector<Utf8Char> out;
    out.reserve(s.size());
    const char* const begin = s.data();
    const char* const end = begin + s.size();
    const char* it = begin;
    while (it != end) {
        // utfcpp validates the stretch once; inside it the unchecked reader is exact.
        const char* bad = utf8::find_invalid(it, end);
        while (it != bad) {
            const char* start = it;
            char32_t cp = utf8::unchecked::next(it);
            out.push_back({cp, static_cast<size_t>(start - begin), static_cast<size_t>(it - start)});
        }
        if (bad == end) break;
        const char* start = it++;
        if (IsLead(static_cast<unsigned char>(*start)))
            while (it != end && IsContinuation(static_cast<unsigned char>(*it))) ++it;
        out.push_back({kReplacementCharacter, static_cast<size_t>(start - begin), static_cast<size_t>(it - start)});
    }
    return out;
}

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    for (const Utf8Char& c : DecodeUtf8Chars(s)) out.push_back(c.codePoint);
    return out;
}

std::optional<std::u32string> DecodeUtf8Strict(std::string_view s) {
    if (!IsValidUtf8(s)) return std::nullopt;
    std::u32string out;
    out.reserve(s.size());
    utf8::unchecked::utf8to32(s.begin(), s.end(), std::back_inserter(out));
    return out;
}

bool IsValidUtf8(std::string_view s) { return utf8::is_valid(s.begin(), s.end()); }

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    auto sink = std::back_inserter(out);
    for (char32_t c : text) sink = utf8::unchecked::append(IsScalarValue(c) ? c : kReplacementCharacter, sink);
    return out;
}

}  // namespace eng
