#include "shop/currency_utils.h"

#include <cstdint>

#include "persistence/string_extensions.h"

std::string CurrencyUtils::FormatPrice(int price) {
    using Vantorel::CommonTools::NumberFormat;
    const NumberFormat& format = NumberFormat::Device();
    // Widened first: the magnitude of INT_MIN does not fit an int.
    const int64_t value = price;
    std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += format.groupSeparator;
        out += digits[i];
    }
    return value < 0 ? format.negativeSign + out : out;
}
