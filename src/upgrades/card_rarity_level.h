#pragma once
// The rarity label of an upgrade level. A label only: no draw depends on it.
#include <cstdint>
#include <string_view>

enum class CardRarityLevel : int32_t {
    Common = 0,
    Rare = 1,
    Epic = 2,
    Legendry = 3,
};

// The member's name ("Common", "Rare", "Epic", "Legendry"); empty for other values.
constexpr std::string_view CardRarityLevelName(CardRarityLevel level) {
    switch (level) {
        case CardRarityLevel::Common: return "Common";
        case CardRarityLevel::Rare: return "Rare";
        case CardRarityLevel::Epic: return "Epic";
        case CardRarityLevel::Legendry: return "Legendry";
    }
    return {};
}
