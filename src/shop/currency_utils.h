#pragma once
// The one price format of the game: a whole number with group separators and no
// decimals ("N0"): 30000 gives "30,000" with the device's group separator
// (`locale.group_separator`, a comma by default).
#include <string>

class CurrencyUtils {
public:
    static std::string FormatPrice(int price);
};
