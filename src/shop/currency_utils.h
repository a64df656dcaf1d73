#pragma once
// The one price format of the game: a whole number with group separators and no
// decimals (30000 -> "30,000"), the separator and the minus sign taken from the
// device number format. Gem balances on screen are shown as stored, without it.
#include <string>

class CurrencyUtils {
public:
    static std::string FormatPrice(int price);
};
