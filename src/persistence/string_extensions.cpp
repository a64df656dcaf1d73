#include "persistence/string_extensions.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "platform/core/settings.h"

namespace Vantorel::CommonTools {

namespace {

constexpr const char* kIntError = "The input string is not a valid integer.";
constexpr const char* kFloatError = "The input string is not a valid float.";
constexpr std::string_view kInfinity = "Infinity";
constexpr std::string_view kNaN = "NaN";

std::optional<NumberFormat>& DeviceSlot() {
    static std::optional<NumberFormat> slot;
    return slot;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Consumes `token` at the front of `s` when it is there. An empty token never matches.
bool Eat(std::string_view& s, std::string_view token) {
    if (token.empty() || s.substr(0, token.size()) != token) return false;
    s.remove_prefix(token.size());
    return true;
}

// Length of the UTF-8 white space (or NUL) character at the front of `s`, 0 if none:
// ASCII white space, NEL, no-break space, ogham space, the U+2000 spaces, line and
// paragraph separators, narrow no-break space, medium mathematical space, ideographic space.
size_t UnicodeSpaceAt(std::string_view s) {
    if (s.empty()) return 0;
    auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    if (IsSpace(s[0]) || s[0] == '\0') return 1;
    if (s.size() >= 2 && b(0) == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
    if (s.size() >= 3) {
        if (b(0) == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;
        if (b(0) == 0xE2 && b(1) == 0x80 && (b(2) <= 0x8A || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF)) return 3;
        if (b(0) == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;
        if (b(0) == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;
    }
    return 0;
}

// Trims Unicode white space and NUL characters at both ends, as the bool parse does.
std::string_view TrimUnicode(std::string_view t) {
    while (size_t n = UnicodeSpaceAt(t)) t.remove_prefix(n);
    for (;;) {
        bool trimmed = false;
        for (size_t n : {size_t{1}, size_t{2}, size_t{3}}) {
            if (t.size() >= n && UnicodeSpaceAt(t.substr(t.size() - n)) == n) {
                t.remove_suffix(n);
                trimmed = true;
                break;
            }
        }
        if (!trimmed) return t;
    }
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Puts the device's symbols into an ASCII number text written by std::to_chars.
std::string Localise(std::string_view ascii, const NumberFormat& f) {
    std::string out;
    out.reserve(ascii.size() + 4);
    for (char c : ascii) {
        if (c == '-') out += f.negativeSign;
        else if (c == '+') out += f.positiveSign;
        else if (c == '.') out += f.decimalSeparator;
        else if (c == 'e') out += 'E';
        else out += c;
    }
    return out;
}

}  // namespace

NumberFormat NumberFormat::FromSettings() {
    const eng::Settings& s = eng::Settings::Global();
    NumberFormat f;
    f.decimalSeparator = s.GetString("locale.decimal_separator", f.decimalSeparator);
    f.groupSeparator = s.GetString("locale.group_separator", f.groupSeparator);
    f.negativeSign = s.GetString("locale.negative_sign", f.negativeSign);
    f.positiveSign = s.GetString("locale.positive_sign", f.positiveSign);
    if (f.decimalSeparator.empty() || f.negativeSign.empty() || f.positiveSign.empty())
        throw eng::SettingsError("settings locale.*: the decimal separator and the signs must not be empty");
    if (f.decimalSeparator == f.groupSeparator)
        throw eng::SettingsError("settings locale.*: the decimal and group separators must differ");
    return f;
}

const NumberFormat& NumberFormat::Device() {
    auto& slot = DeviceSlot();
    if (!slot) slot = FromSettings();
    return *slot;
}

void NumberFormat::SetDevice(NumberFormat format) { DeviceSlot() = std::move(format); }
void NumberFormat::ReloadDevice() { DeviceSlot().reset(); }

std::string_view StringExtensions::Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

int StringExtensions::ToInt(std::string_view text) { return ToInt(text, NumberFormat::Device()); }
float StringExtensions::ToFloat(std::string_view text) { return ToFloat(text, NumberFormat::Device()); }
std::string StringExtensions::ToText(int value) { return ToText(value, NumberFormat::Device()); }
std::string StringExtensions::ToText(float value) { return ToText(value, NumberFormat::Device()); }
std::string StringExtensions::ToText(bool value) { return value ? "True" : "False"; }

int StringExtensions::ToInt(std::string_view text, const NumberFormat& f) {
    std::string_view s = Trim(text);
    bool negative = Eat(s, f.negativeSign);
    if (!negative) Eat(s, f.positiveSign);
    if (s.empty()) throw FormatError(kIntError);
    // Accumulate the magnitude in 64 bits; the negative side has one more value.
    const int64_t limit = negative ? int64_t{1} << 31 : (int64_t{1} << 31) - 1;
    int64_t magnitude = 0;
    for (char c : s) {
        if (!IsDigit(c)) throw FormatError(kIntError);
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit) throw FormatError(kIntError);
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

float StringExtensions::ToFloat(std::string_view text, const NumberFormat& f) {
    std::string_view s = Trim(text);
    if (EqualsIgnoreCase(s, kNaN)) return std::numeric_limits<float>::quiet_NaN();
    bool negative = Eat(s, f.negativeSign);
    if (!negative) Eat(s, f.positiveSign);
    if (EqualsIgnoreCase(s, kInfinity))
        return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();

    // Normalise to the ASCII form std::from_chars reads: [-]digits[.digits][e[-]digits].
    std::string ascii;
    ascii.reserve(s.size() + 1);
    if (negative) ascii += '-';
    int digits = 0;
    // Group separators only where grouping puts them: after a first group of one to
    // three digits (not starting with 0), then before every three digits. Anything
    // else ("0,5" read as 5, "1,0,00") is a typing slip, not a number.
    int groupDigits = 0;  // digits since the start or the last separator
    bool grouped = false;
    bool leadingZero = false;
    while (!s.empty()) {
        if (IsDigit(s.front())) {
            if (digits == 0 && s.front() == '0') leadingZero = true;
            ascii += s.front();
            s.remove_prefix(1);
            ++digits;
            if (++groupDigits > 3 && grouped) throw FormatError(kFloatError);
        } else if (digits > 0 && Eat(s, f.groupSeparator)) {
            if (grouped ? groupDigits != 3 : (groupDigits > 3 || leadingZero)) throw FormatError(kFloatError);
            grouped = true;
            groupDigits = 0;
        } else {
            break;
        }
    }
    if (grouped && groupDigits != 3) throw FormatError(kFloatError);
    if (Eat(s, f.decimalSeparator)) {
        ascii += '.';
        while (!s.empty() && IsDigit(s.front())) {
            ascii += s.front();
            s.remove_prefix(1);
            ++digits;
        }
    }
    if (digits == 0) throw FormatError(kFloatError);
    if (!s.empty() && (s.front() == 'e' || s.front() == 'E')) {
        s.remove_prefix(1);
        ascii += 'e';
        if (Eat(s, f.negativeSign) || Eat(s, "-")) ascii += '-';
        else if (!Eat(s, f.positiveSign)) Eat(s, "+");
        if (s.empty() || !IsDigit(s.front())) throw FormatError(kFloatError);
        while (!s.empty() && IsDigit(s.front())) {
            ascii += s.front();
            s.remove_prefix(1);
        }
    }
    if (!s.empty()) throw FormatError(kFloatError);

    const char* first = ascii.data();
    const char* last = ascii.data() + ascii.size();
    float value = 0.0f;
    auto [p, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec == std::errc() && p == last) return value;
    if (ec == std::errc::result_out_of_range) {
        // Beyond the float range: round as IEEE does (to infinity or towards zero).
        double wide = 0.0;
        auto [pw, ecw] = std::from_chars(first, last, wide, std::chars_format::general);
        if (ecw == std::errc() && pw == last) return static_cast<float>(wide);
    }
    throw FormatError(kFloatError);
}

std::string StringExtensions::ToText(int value, const NumberFormat& f) {
    char buf[16];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;  // 16 characters always hold a 32-bit int
    return Localise(std::string_view(buf, static_cast<size_t>(p - buf)), f);
}

std::string StringExtensions::ToText(float value, const NumberFormat& f) {
    if (std::isnan(value)) return std::string(kNaN);
    if (std::isinf(value)) return value < 0 ? f.negativeSign + std::string(kInfinity) : std::string(kInfinity);
    // std::to_chars in general form with precision 7 behaves as printf("%.7g"): at
    // most 7 significant digits, trailing zeros removed, scientific form when the
    // exponent is below -4 or at least 7, exponent of at least two digits; and it
    // never consults the C locale.
    char buf[32];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 7);
    (void)ec;  // 32 characters always hold 7 digits, sign, point and exponent
    return Localise(std::string_view(buf, static_cast<size_t>(p - buf)), f);
}

bool StringExtensions::ToBool(std::string_view text) {
    std::string_view t = TrimUnicode(text);
    if (EqualsIgnoreCase(t, "true")) return true;
    if (EqualsIgnoreCase(t, "false")) return false;
    throw FormatError("The input " + std::string(t) + " string is not a valid bool type.");
}

}  // namespace Vantorel::CommonTools
