#pragma once
// The one UTF-8 reader and writer of the game (text layout, text fields, names,
// stored texts), over utfcpp, so every feature agrees on what a character is.
//
// A malformed sequence is a byte that cannot start one (a stray continuation byte,
// 0xF8..0xFF), or a lead byte whose sequence is cut short, overlong, a surrogate
// half (U+D800..U+DFFF) or past U+10FFFF. The lenient reads turn each one into a
// single U+FFFD: a bad lead byte takes the continuation bytes after it along, a byte
// that cannot lead stands alone (utfcpp's replace_invalid does the same).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// One decoded character and the bytes of the source it came from.
struct Utf8Char {
    char32_t codePoint = 0;
    size_t offset = 0;  // first byte in the source
    size_t length = 0;  // bytes taken (a malformed sequence: all of its bytes)
};

// Every character of `utf8` with its bytes; malformed sequences as U+FFFD.
std::vector<Utf8Char> DecodeUtf8Chars(std::string_view utf8);
// The code points of `utf8`; malformed sequences as U+FFFD.
std::u32string DecodeUtf8(std::string_view utf8);
// The code points, or none when any sequence is malformed: for text that must be
// exactly what was typed (names), where a replacement mark would change it.
std::optional<std::u32string> DecodeUtf8Strict(std::string_view utf8);
bool IsValidUtf8(std::string_view utf8);
// Encodes code points; a value that is no Unicode scalar value (a surrogate half,
// past U+10FFFF) is written as U+FFFD, so the result is always valid UTF-8.
std::string EncodeUtf8(std::u32string_view text);

}  // namespace eng
