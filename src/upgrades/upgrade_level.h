#pragma once
// One level of an upgrade or a card: its price and the effects it adds.
#include <cstdint>
#include <vector>

#include "shop/used_currency_type.h"
#include "upgrades/card_rarity_level.h"
#include "upgrades/effect.h"

struct UpgradeLevel {
    // What `price` is paid in (permanent upgrades only).
    UsedCurrencyType UsedCurrency = UsedCurrencyType::MainGameCurrency;
    int32_t price = 0;
    std::vector<Effect> effects;
    CardRarityLevel cardRarityLevel = CardRarityLevel::Common;
};
