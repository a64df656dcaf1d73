// The one UTF-8 reader: valid sequences of every length, and each kind of malformed
// sequence as one replacement mark (lenient) or a refusal (strict).
#include <gtest/gtest.h>

#include <utf8.h>

#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/utf8.h"

namespace {

// Checks the decoder, the strict decoder, the validity check and the encoder against one another
// and against a second library. A shared table pairs byte strings with the code points a lenient
// read must give, and each row goes through all the readers. Further tests pin down the byte range
// behind each character, what the encoder does with values that are not characters, and random
// input compared with utfcpp.
constexpr char32_t R = eng::kReplacementCharacter;

struct Case {
    const char* what;
    std::string bytes;
    std::u32string codePoints;  // lenient reading
    bool valid;
};

const std::vector<Case>& Cases() {
    // Some literals are split, as in "\xC1\xBF" "b", because a hex escape runs on through every
    // hex digit and would swallow the b. The number of marks matters as well: an overlong or
    // cut-off sequence gives one R, but two stray continuation bytes give two.
    static const std::vector<Case> cases = {
        {"empty", "", U"", true},
        {"ascii", "Hi!", U"Hi!", true},
        {"two bytes", "\xC3\xA9", {0xE9}, true},
        {"three bytes", "\xE2\x82\xAC", {0x20AC}, true},
        {"four bytes", "\xF0\x9F\x8E\x89", {0x1F389}, true},
        {"last scalar value", "\xF4\x8F\xBF\xBF", {0x10FFFF}, true},
        {"below the surrogates", "\xED\x9F\xBF", {0xD7FF}, true},
        {"overlong two bytes", "\xC0\xAF", {R}, false},
        {"overlong C1 lead", "a\xC1\xBF" "b", {'a', R, 'b'}, false},
        {"overlong three bytes", "\xE0\x80\xAF", {R}, false},
        {"overlong four bytes", "\xF0\x80\x80\xAF", {R}, false},
        {"high surrogate", "\xED\xA0\x80", {R}, false},
        {"low surrogate", "x\xED\xBF\xBFy", {'x', R, 'y'}, false},
        {"surrogate pair as two halves", "\xED\xA0\xBD\xED\xB8\x80", {R, R}, false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {R}, false},
        {"F5 lead", "\xF5\x80\x80\x80", {R}, false},
        {"truncated at the end", "a\xE2\x82", {'a', R}, false},
        {"truncated before ascii", "\xF0\x9F\x8E" "z", {R, 'z'}, false},
        {"lead without continuation", "\xC3" "A", {R, 'A'}, false},
        {"stray continuation bytes", "\x80\xBF", {R, R}, false},
        {"bytes that never lead", "\xF8\xFF", {R, R}, false},
        {"good after bad", "\xFF\xC3\xA9", {R, 0xE9}, false},
    };
    return cases;
}

TEST(Utf8, DecodesEveryCaseOfTheTable) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(eng::DecodeUtf8(c.bytes), c.codePoints);
        EXPECT_EQ(eng::IsValidUtf8(c.bytes), c.valid);
        std::optional<std::u32string> strict = eng::DecodeUtf8Strict(c.bytes);
        if (c.valid) {
            // Stops the test here, since reading an empty optional on the next line would be
            // undefined.
            ASSERT_TRUE(strict.has_value());
            EXPECT_EQ(*strict, c.codePoints);
            // Only valid rows can round-trip: a malformed sequence is encoded as the mark's own
            // bytes, not the ones it came from.
            EXPECT_EQ(eng::EncodeUtf8(c.codePoints), c.bytes) << "valid text round-trips";
        } else {
            EXPECT_FALSE(strict.has_value());
        }
    }
}

// Styles and name trimming cut the source by these bytes: a malformed sequence
// covers exactly the bytes it took.
TEST(Utf8, EachCharacterKnowsItsBytes) {
    // The overlong pair C0 AF takes bytes 1 and 2 as one mark, the euro sign 3 to 5, the stray 80
    // byte 6, and the cut-off four-byte sequence the last three bytes, 8 to 10.
    const std::string s = "a\xC0\xAF\xE2\x82\xAC\x80z\xF0\x9F\x8E";
    const std::vector<eng::Utf8Char> chars = eng::DecodeUtf8Chars(s);
    struct Want {
        char32_t cp;
        size_t offset, length;
    };
    const std::vector<Want> want = {{'a', 0, 1}, {R, 1, 2}, {0x20AC, 3, 3}, {R, 6, 1}, {'z', 7, 1}, {R, 8, 3}};
    // The loop indexes both lists by the same i, so unequal sizes must end the test first.
    ASSERT_EQ(chars.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(chars[i].codePoint, want[i].cp);
        EXPECT_EQ(chars[i].offset, want[i].offset);
        EXPECT_EQ(chars[i].length, want[i].length);
    }
}

TEST(Utf8, EncodingWritesNonScalarValuesAsTheMark) {
    // Both surrogates and the value just past 0x10FFFF each become EF BF BD, while the valid
    // neighbours are encoded as usual.
    EXPECT_EQ(eng::EncodeUtf8(std::u32string{'A', 0xD800, 0xDFFF, 0x110000, 0x1F389}),
              "A\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xF0\x9F\x8E\x89");
}

// An independent route: utfcpp's own replacing copy, over random byte soup rich in
// lead and continuation bytes.
TEST(Utf8, AgreesWithUtfcppReplaceInvalidOnRandomBytes) {
    // The fixed seed repeats the same strings on each run, so a failure can be reproduced.
    std::mt19937 rng(20270101);
    const unsigned char alphabet[] = {'a', 0x7F, 0x80, 0x8F, 0xA0, 0xBF, 0xC0, 0xC2, 0xDF, 0xE0, 0xED,
                                      0xEF, 0xF0, 0xF4, 0xF5, 0xF8, 0xFF, 0x9F, 0x90, 0xB8};
    // Both bounds are inclusive, hence the minus one; length 0 brings in the empty string too.
    std::uniform_int_distribution<size_t> pick(0, std::size(alphabet) - 1), length(0, 12);
    for (int n = 0; n < 3000; ++n) {
        std::string s;
        for (size_t i = length(rng); i > 0; --i) s.push_back(static_cast<char>(alphabet[pick(rng)]));
        std::string replaced;
        utf8::replace_invalid(s.begin(), s.end(), std::back_inserter(replaced));
        // Comparing the encoded text also checks how many marks each bad stretch yields, not just
        // where one appears.
        ASSERT_EQ(eng::EncodeUtf8(eng::DecodeUtf8(s)), replaced) << testing::PrintToString(s);
    }
}

}  // namespace
