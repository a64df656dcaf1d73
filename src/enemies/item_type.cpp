/*
 * Converts item types to names and back through one shared table, so a new type needs just one row
 * here.
 */
#include "enemies/item_type.h"

#include <array>
#include <utility>

namespace {
constexpr std::array<std::pair<ItemType, std::string_view>, 4> kNames{{
    {ItemType::Coin, "Coin"},
    {ItemType::Shield, "Shield"},
    {ItemType::Health, "Health"},
    {ItemType::Gem, "Gem"},
}};
}  // namespace

std::string_view ItemTypeName(ItemType type) {
    for (auto& [t, n] : kNames)
        if (t == type) return n;
    // Reached by a value without a row, such as 7 cast to ItemType.
    return "Unknown";
}

std::optional<ItemType> ItemTypeFromName(std::string_view name) {
    for (auto& [t, n] : kNames)
        if (n == name) return t;
    return std::nullopt;
}
