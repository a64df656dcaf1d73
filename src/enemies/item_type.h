#pragma once
// What a pickup gives. Stored as its number in saved data and design data by name.
#include <cstdint>
#include <optional>
#include <string_view>

enum class ItemType : int32_t { Coin = 0, Shield = 1, Health = 2, Gem = 3 };

// The member name ("Coin", "Shield", "Health", "Gem").
std::string_view ItemTypeName(ItemType type);
// The member of that exact name, or none.
std::optional<ItemType> ItemTypeFromName(std::string_view name);
