#pragma once
// The strict number texts of the command line, settings overrides, scripts and the
// game's own stored forms: ASCII digits with an optional leading minus sign, and for
// a decimal one '.' and an optional exponent. No white space, no '+', no group
// separators, no decimal comma, no hex, no "inf"/"nan". std::from_chars underneath,
// so the process's C locale never changes what a text means.
#include <optional>
#include <string_view>

namespace eng {

// A whole number in the 64-bit range; none for anything else.
std::optional<long long> ReadWholeNumber(std::string_view text);
// A finite decimal number ("0.25", "-3", ".5", "1e-3"); none for anything else.
std::optional<double> ReadDecimal(std::string_view text);

}  // namespace eng
