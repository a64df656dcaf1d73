#pragma once
// What a price is paid in.
#include <cstdint>

enum class UsedCurrencyType : int32_t {
    MainGameCurrency = 0,  // gems
    RewardAds = 1,         // watched-advertisement tokens
};
