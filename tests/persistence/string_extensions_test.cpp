/*
 * Pins how ints, floats and bools turn into text and back. Parsing failures raise FormatError, and
 * ErrorOf turns that into its message so that the exact wording can be compared. Calls without a
 * format argument use a shared device format, which the fixture sets to the invariant one before
 * each test and reloads afterwards; other tests pass a format or change the shared one.
 */
#include "persistence/string_extensions.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "platform/core/settings.h"

using Vantorel::CommonTools::FormatError;
using Vantorel::CommonTools::NumberFormat;
using Vantorel::CommonTools::StringExtensions;

namespace {

// The message of the FormatError `fn` raises, or "" when it raises none.
template <class F>
std::string ErrorOf(F&& fn) {
    // Only FormatError is caught; an exception of another type passes through and fails the test.
    try {
        fn();
    } catch (const FormatError& e) {
        return e.what();
    }
    return "";
}

// Comma and point swap their roles against the invariant format, so code that mixes up the two
// separators is found out.
NumberFormat German() {
    NumberFormat f;
    f.decimalSeparator = ",";
    f.groupSeparator = ".";
    return f;
}

class StringExtensionsTest : public ::testing::Test {
protected:
    void SetUp() override { NumberFormat::SetDevice(NumberFormat::Invariant()); }
    void TearDown() override { NumberFormat::ReloadDevice(); }
};

TEST_F(StringExtensionsTest, ToIntAcceptsSignsAndSurroundingSpaceOnly) {
    struct Case {
        const char* text;
        int value;
    };
    // Leading zeros do not mean octal: 007 is 7. The smallest int is written as a subtraction
    // because 2147483648 does not fit an int before the minus is applied.
    for (Case c : {Case{"0", 0}, {"-5", -5}, {"+12", 12}, {" \t42\r\n", 42}, {"007", 7},
                   {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}}) {
        EXPECT_EQ(StringExtensions::ToInt(c.text), c.value) << c.text;
    }
    // One step beyond either end of the range fails like malformed text, with no wrapping or
    // clamping. Group separators are refused here, although ToFloat takes them.
    for (const char* bad : {"", "   ", "-", "+", "1.0", "1,000", "2147483648", "-2147483649", "12a", "1 2", "--1",
                            "0x10", "99999999999999999999"}) {
        EXPECT_EQ(ErrorOf([&] { StringExtensions::ToInt(bad); }), "The input string is not a valid integer.")
            << "'" << bad << "'";
    }
}

TEST_F(StringExtensionsTest, ToFloatReadsDecimalGroupedAndScientificForms) {
    struct Case {
        const char* text;
        float value;
    };
    for (Case c : {Case{"0.25", 0.25f}, {"-5", -5.0f}, {" 1,234.5 ", 1234.5f}, {".5", 0.5f}, {"5.", 5.0f},
                   {"1E+07", 1e7f}, {"1.5e-05", 1.5e-5f}, {"+3", 3.0f}, {"0.3333333", 0.3333333f}}) {
        EXPECT_EQ(StringExtensions::ToFloat(c.text), c.value) << c.text;
    }
    // Overflow is no error for floats: 1e39 lies above the largest float, about 3.4e38, and
    // becomes infinity, whereas ToInt throws.
    EXPECT_TRUE(std::isinf(StringExtensions::ToFloat("1e39")));
    EXPECT_EQ(StringExtensions::ToFloat("-Infinity"), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(StringExtensions::ToFloat("NaN")));
    // A group separator needs a digit before it, so ,5 fails while .5 passes. An exponent needs
    // digits, and hexadecimal floats, which strtof would take, are refused.
    for (const char* bad : {"", " ", ".", "-", ",5", "1e", "1e+", "1.2.3", "abc", "1 5", "0x1p3", "1e5x"}) {
        EXPECT_EQ(ErrorOf([&] { StringExtensions::ToFloat(bad); }), "The input string is not a valid float.")
            << "'" << bad << "'";
    }
}

TEST_F(StringExtensionsTest, FloatTextHasSevenSignificantDigitsAndScientificOutsideTheFixedRange) {
    struct Case {
        float value;
        const char* text;
    };
    // Fixed notation covers 0.0001 up to 9999999; 10000000 turns into 1E+07 and 0.00001 into
    // 1E-05. Digits past the seventh are rounded, so 123456789 gives 1.234568E+08. 1e-40 is
    // subnormal and has fewer bits, which is why its seven digits look off.
    for (Case c : {Case{0.5f, "0.5"}, {100.0f, "100"}, {1.0f / 3.0f, "0.3333333"}, {0.25f, "0.25"}, {-5.0f, "-5"},
                   {0.0f, "0"}, {9999999.0f, "9999999"}, {10000000.0f, "1E+07"}, {123456789.0f, "1.234568E+08"},
                   {0.0001f, "0.0001"}, {0.00001f, "1E-05"}, {-0.000012345f, "-1.2345E-05"}, {3.4e38f, "3.4E+38"},
                   {1e-40f, "9.999946E-41"}, {2.0f / 3.0f, "0.6666667"}}) {
        EXPECT_EQ(StringExtensions::ToText(c.value), c.text);
    }
    EXPECT_EQ(StringExtensions::ToText(std::numeric_limits<float>::infinity()), "Infinity");
    EXPECT_EQ(StringExtensions::ToText(-std::numeric_limits<float>::infinity()), "-Infinity");
    EXPECT_EQ(StringExtensions::ToText(std::numeric_limits<float>::quiet_NaN()), "NaN");
}

// Seven digits do not identify every float: 1.2345678e9 is written as 1.234568E+09 and reads back
// slightly different. What holds is that the text is stable after one round trip and the value
// stays within a millionth.
TEST_F(StringExtensionsTest, FloatTextReadsBackToTheSevenDigitValue) {
    for (float v : {0.1f, 1.0f / 3.0f, 123456.7f, 1.2345678e9f, -7.654321e-7f, 65535.5f}) {
        std::string t = StringExtensions::ToText(v);
        float back = StringExtensions::ToFloat(t);
        EXPECT_EQ(StringExtensions::ToText(back), t);
        EXPECT_NEAR(back, v, std::fabs(v) * 1e-6f) << t;
    }
}

TEST_F(StringExtensionsTest, IntTextIsPlainDecimal) {
    EXPECT_EQ(StringExtensions::ToText(-5), "-5");
    // No group separators are written, since ToInt would refuse them on the way back.
    EXPECT_EQ(StringExtensions::ToText(1234567), "1234567");
    EXPECT_EQ(StringExtensions::ToText(-2147483647 - 1), "-2147483648");
}

TEST_F(StringExtensionsTest, ToBoolIgnoresCaseAndSurroundingSpace) {
    EXPECT_TRUE(StringExtensions::ToBool("True"));
    EXPECT_TRUE(StringExtensions::ToBool("true"));
    EXPECT_TRUE(StringExtensions::ToBool("tRUE"));
    EXPECT_FALSE(StringExtensions::ToBool("  FALSE \n"));
    EXPECT_TRUE(StringExtensions::ToBool("\xC2\xA0true\xE3\x80\x80"));  // no-break and ideographic spaces
    // Only the ends are trimmed; a space inside the word fails, and the message quotes the trimmed
    // text.
    EXPECT_EQ(ErrorOf([] { StringExtensions::ToBool("\xC2\xA0tr ue\xE2\x80\x89"); }),
              "The input tr ue string is not a valid bool type.");
    EXPECT_EQ(StringExtensions::ToText(true), "True");
    EXPECT_EQ(StringExtensions::ToText(false), "False");
    EXPECT_EQ(ErrorOf([] { StringExtensions::ToBool("1"); }), "The input 1 string is not a valid bool type.");
    EXPECT_EQ(ErrorOf([] { StringExtensions::ToBool("  yes "); }), "The input yes string is not a valid bool type.");
    // Nothing stands between the two spaces because the quoted input is empty.
    EXPECT_EQ(ErrorOf([] { StringExtensions::ToBool(""); }), "The input  string is not a valid bool type.");
}

TEST_F(StringExtensionsTest, DeviceFormatChangesSeparatorsBothWays) {
    NumberFormat de = German();
    EXPECT_EQ(StringExtensions::ToText(-1234.5f, de), "-1234,5");
    EXPECT_EQ(StringExtensions::ToText(1.5e-5f, de), "1,5E-05");
    EXPECT_EQ(StringExtensions::ToFloat("1.234,5", de), 1234.5f);
    EXPECT_EQ(ErrorOf([&] { StringExtensions::ToFloat("1,234.5", de); }), "The input string is not a valid float.");
    // Integers refuse grouping under this format as well, where the point is the group separator.
    EXPECT_EQ(ErrorOf([&] { StringExtensions::ToInt("1.000", de); }), "The input string is not a valid integer.");

    // So far the format was passed in; from here the calls without one must follow the device
    // format.
    NumberFormat::SetDevice(de);
    EXPECT_EQ(StringExtensions::ToText(0.25f), "0,25");
    EXPECT_EQ(StringExtensions::ToFloat("0,25"), 0.25f);
}

TEST_F(StringExtensionsTest, DeviceFormatComesFromSettings) {
    eng::Settings::Global().Set("locale.decimal_separator", ",");
    eng::Settings::Global().Set("locale.group_separator", "\xE2\x80\xAF");  // narrow no-break space
    NumberFormat::ReloadDevice();
    EXPECT_EQ(StringExtensions::ToText(2.5f), "2,5");
    // The literal is split because a hex escape takes in all hex digits that follow; joined, the
    // zeros would become part of it. The separator is three bytes long, so it has to be matched as
    // a whole.
    EXPECT_EQ(StringExtensions::ToFloat("1\xE2\x80\xAF" "000,5"), 1000.5f);
    // The decimal separator is still a comma, so now both are equal and a text such as 1,5 would
    // be ambiguous.
    eng::Settings::Global().Set("locale.group_separator", ",");
    NumberFormat::ReloadDevice();
    // The error comes from Device and not from ReloadDevice, so the settings are read when the
    // format is next asked for.
    EXPECT_THROW(NumberFormat::Device(), eng::SettingsError);
    // Must happen before TearDown reloads the format, or the clashing separators would reach later
    // tests.
    eng::Settings::Global().Clear();
}

TEST_F(StringExtensionsTest, ConversionsIgnoreTheProcessLocale) {
    // A C locale with a decimal comma must not leak into stored texts.
    std::string saved = std::setlocale(LC_ALL, nullptr);
    const char* comma = nullptr;
    // Names differ between systems. setlocale returns null and changes nothing for a locale that
    // is not installed, so the skip below has nothing to restore.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
        if (std::setlocale(LC_ALL, name)) {
            comma = name;
            break;
        }
    if (!comma) GTEST_SKIP() << "no C locale with a decimal comma is installed";
    EXPECT_EQ(StringExtensions::ToText(0.25f), "0.25");
    EXPECT_EQ(StringExtensions::ToFloat("0.25"), 0.25f);
    // The locale belongs to the whole process and has to be put back; EXPECT above lets a mismatch
    // still get here.
    std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
