// Stored numbers and flags (StringExtensions), in the invariant form and in a
// device form with multi-byte separators: a text is a value or FormatError; an
// integer's stored text reads back as the same integer, a float's as a float
// whose text is read again without fault.
#include <optional>

#include "fuzz_input.h"
#include "persistence/string_extensions.h"

using Vantorel::CommonTools::FormatError;
using Vantorel::CommonTools::NumberFormat;
using Vantorel::CommonTools::StringExtensions;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const NumberFormat invariant = NumberFormat::Invariant();
    static const NumberFormat device{",", "\xE2\x80\xAF", "\xE2\x88\x92", "+"};  // narrow no-break space, minus sign
    const NumberFormat& format = data[0] & 1 ? device : invariant;
    const std::string_view text = fuzz::Text(data + 1, size - 1);
    // A value read once is stored and read again with no FormatError.
    auto read = [&](auto parse) -> std::optional<decltype(parse(text))> {
        try {
            return parse(text);
        } catch (const FormatError&) {
            return std::nullopt;
        }
    };
    if (const auto v = read([&](std::string_view t) { return StringExtensions::ToInt(t, format); }))
        if (StringExtensions::ToInt(StringExtensions::ToText(*v, format), format) != *v) std::abort();
    if (const auto f = read([&](std::string_view t) { return StringExtensions::ToFloat(t, format); }))
        (void)StringExtensions::ToFloat(StringExtensions::ToText(*f, format), format);
    if (const auto b = read([](std::string_view t) { return StringExtensions::ToBool(t); }))
        if (StringExtensions::ToBool(StringExtensions::ToText(*b)) != *b) std::abort();
    return 0;
}
