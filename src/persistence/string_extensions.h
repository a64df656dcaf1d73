#pragma once
// The text forms of stored values and their conversions back. Stored progress must
// read back the same on every machine, so nothing here looks at the process's C
// locale: separators come from the device number format, which is a setting
// (default: the invariant form, '.' decimal separator, ',' group separator).
#include <stdexcept>
#include <string>
#include <string_view>

namespace Vantorel::CommonTools {

// A conversion of a text that does not hold a value of the wanted kind.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The device's number symbols. Separators are texts, since some locales use
// multi-byte ones (a narrow no-break space as group separator).
struct NumberFormat {
    std::string decimalSeparator = ".";
    std::string groupSeparator = ",";
    std::string negativeSign = "-";
    std::string positiveSign = "+";

    static NumberFormat Invariant() { return {}; }
    // From the settings "locale.decimal_separator", "locale.group_separator",
    // "locale.negative_sign", "locale.positive_sign" (each defaults to the invariant form).
    static NumberFormat FromSettings();

    // The format in use: read from the settings on first use; tests may replace it.
    static const NumberFormat& Device();
    static void SetDevice(NumberFormat format);
    // Forgets the cached format so that the next Device() reads the settings again.
    static void ReloadDevice();
};

class StringExtensions {
public:
    // Optional white space around, an optional sign, decimal digits; fails outside
    // the 32-bit range. Error: "The input string is not a valid integer.".
    static int ToInt(std::string_view text);
    // Optional white space around, an optional sign, digits with group separators in
    // the integer part (only in groups of three: "1,234,567.5"; never "0,5" or
    // "1,0,00"), an optional decimal separator and fraction, an optional exponent;
    // also "Infinity", "-Infinity" and "NaN" (the texts ToText writes).
    // Error: "The input string is not a valid float.".
    static float ToFloat(std::string_view text);
    // "true"/"false" in any case, white space around allowed (Unicode white space too).
    // Error: "The input <trimmed text> string is not a valid bool type.".
    static bool ToBool(std::string_view text);

    // The stored forms: "True"/"False"; decimal digits with a leading minus sign;
    // a float with at most 7 significant digits, no trailing zeros, and the
    // scientific form (mantissa, 'E', signed exponent of at least two digits) for
    // magnitudes of 10 million and above or below 0.0001.
    static std::string ToText(bool value);
    static std::string ToText(int value);
    static std::string ToText(float value);
    // A text literal would otherwise turn into the bool form.
    static std::string ToText(const char*) = delete;

    // Overloads for callers that hold a specific format.
    static int ToInt(std::string_view text, const NumberFormat& format);
    static float ToFloat(std::string_view text, const NumberFormat& format);
    static std::string ToText(int value, const NumberFormat& format);
    static std::string ToText(float value, const NumberFormat& format);

    // Trims the white space characters the conversions allow (space, tab, CR, LF, VT, FF).
    static std::string_view Trim(std::string_view text);
};

}  // namespace Vantorel::CommonTools
