#include "platform/core/number_text.h"

#include <charconv>
#include <cmath>

namespace eng {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Only the characters of the strict forms: from_chars alone would also take
// "inf", "nan" and "infinity".
bool OnlyNumberCharacters(std::string_view t, bool decimal) {
    if (t.empty()) return false;
    for (char c : t)
        if (!IsDigit(c) && c != '-' && !(decimal && (c == '.' || c == 'e' || c == 'E' || c == '+'))) return false;
    return true;
}

}  // namespace

std::optional<long long> ReadWholeNumber(std::string_view text) {
    if (!OnlyNumberCharacters(text, false)) return std::nullopt;
    long long value = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<double> ReadDecimal(std::string_view text) {
    // A '+' only as the exponent's sign.
    if (!OnlyNumberCharacters(text, true) || text.front() == '+') return std::nullopt;
    double value = 0.0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace eng
