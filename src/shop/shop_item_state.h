#pragma once
// The state of one outfit item, stored as its number: keep the values.
#include <cstdint>
#include <optional>

enum class ShopItemState : int32_t {
    UnPurchased = 0,
    Purchased = 1,  // owned, not worn
    Equipped = 2,   // owned and worn
};

// The state a stored number names, or none.
constexpr std::optional<ShopItemState> ShopItemStateFromNumber(int value) {
    if (value < 0 || value > 2) return std::nullopt;
    return static_cast<ShopItemState>(value);
}
