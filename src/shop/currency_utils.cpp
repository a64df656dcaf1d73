#include "shop/currency_utils.h"

#include <cstdint>

#include "persistence/string_extensions.h"

std::string CurrencyUtils::FormatPrice(int price) {
    using Vantorel::CommonTools::NumberFormat;
    const NumberFormat& format = NumberFormat::Device();
    // Widened first: the magnitude of the smallest int does not fit an int.
    const int64_t magnitude = price < 0 ? -static_cast<int64_t>(price) : price;
    const std::string digits = std::to_string(magnitude);
    std::string out = price < 0 ? format.negativeSign : "";
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += format.groupSeparator;
        out += digits[i];
    }
    return out;
}
