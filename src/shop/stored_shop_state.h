#pragma once
// Reading the stored outfit shop texts ("id@state"), shared by the shop and by the
// outfit pieces of scenes without a shop (the level's hero).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shop/shop_item_state.h"

namespace StoredShopState {

inline constexpr char kSeparator = '@';
inline constexpr const char* kMismatchedId = "<color=red>SHOP MANAGER ERROR:</color> MISMATCHED ITEM ID";
inline constexpr const char* kNoRegister = "<color=red>SHOP MANAGER ERROR:</color> DATA REGISTER NOT EXIST";

struct Text {
    int id = 0;
    ShopItemState state = ShopItemState::UnPurchased;
};

// "id@state" with whole numbers, exactly one separator and a state 0-2; none otherwise.
std::optional<Text> Parse(std::string_view text);
// "id@state".
std::string Format(int id, ShopItemState state);
// The state stored for `id`: the text at index `id` when it names `id`, else (with the
// mismatch logged when `logMismatch`) the first readable text that does; none when
// no readable text names it.
std::optional<ShopItemState> Find(const std::vector<std::string>& texts, int id, bool logMismatch);

}  // namespace StoredShopState
