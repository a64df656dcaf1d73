#pragma once
// One outfit item of the shop with its state, and the rules of buying and wearing.
// The operations act on the shop's own record of the item (ShopManager::ShopItems)
// and copy the resulting state back when called on a copy.
//
// The equip rule (an owned item is put on):
//   1. every worn item that shares a slot with it is taken off (it too, if worn);
//   2. it is worn;
//   3. every slot left empty gets the first owned default item that fits it;
//   4. the shop's state is stored.
// So after the rule each slot holds at most one worn item, and a slot is empty only
// when no owned default fits it.
#include <stdexcept>
#include <string>

#include "shop/shop_item_data_object.h"
#include "shop/shop_item_state.h"

class ShopManager;

// A shop operation on an item the shop does not hold, or whose currency has no
// stored entry ("Storage Registry not exist").
class ShopError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ShopItem {
    static constexpr const char* kSomethingWentWrong = "Something went wrong!";
    static constexpr const char* kAlreadyPurchased = "Item is Already Purchased!";
    static constexpr const char* kAlreadyPurchasedAndEquipped = "Item is Already Purchased and Equipped!";
    static constexpr const char* kPurchasedAndEquipped = "Item Purchased and Equipped!";
    static constexpr const char* kNotEnoughGems = "Not Enough Gems!";
    static constexpr const char* kCannotEquip = "Item can not be equipped!";
    static constexpr const char* kEquipped = "Item Equipped!";
    static constexpr const char* kAlreadyEquipped = "Item is Already Equipped!";

    int id = 0;
    ShopItemDataObject Data;
    ShopItemState state = ShopItemState::UnPurchased;

    bool IsOwned() const { return state != ShopItemState::UnPurchased; }

    // Pays Data.price from the item's currency and wears the item: the balance and the
    // shop's state are stored in one group. False (with the message) when the balance
    // is short or the item is already owned. Throws ShopError when the currency has no
    // stored entry; a damaged balance or a failed write is passed on, nothing changed.
    bool Purchase(ShopManager& manager, std::string& message);
    // Puts an owned item on (the equip rule); false for an item not owned.
    bool Equip(ShopManager& manager, std::string& message);
};
