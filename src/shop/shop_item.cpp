/*
 * Buys and wears an item through the shop's own record, found by id, so the calling object may be
 * an outdated copy. Both operations take a snapshot of all states, let ShopManager apply and store
 * the equip rule, and put the snapshot back if anything throws. On success the new state is copied
 * to the caller.
 */
#include "shop/shop_item.h"

#include <fmt/format.h>

#include "persistence/storage_data.h"
#include "persistence/storage_service.h"
#include "persistence/stored_counter.h"
#include "shop/shop_manager.h"
#include "shop/stored_balance.h"

namespace {

// The shop's own record of `item` (the item itself when it is one).
ShopItem& Resolve(ShopManager& manager, const ShopItem& item) {
    ShopItem* own = manager.GetShopItem(item.id);
    if (!own) throw ShopError(fmt::format("the shop has no item {}", item.id));
    return *own;
}

}  // namespace

bool ShopItem::Purchase(ShopManager& manager, std::string& message) {
    ShopItem& item = Resolve(manager, *this);
    StoredCounter counter(manager.Storage(), StoredBalance::KeyOf(Data.UsedCurrency));
    if (!counter.IsStored()) throw ShopError("Storage Registry not exist");
    const int balance = counter.Read();
    // A balance equal to the price is enough: 300 gems pay for an item of 300 and leave 0. This
    // test precedes the ownership test, so a short balance decides the message first.
    if (balance < Data.price) {
        message = kNotEnoughGems;
        return false;
    }
    if (item.state != ShopItemState::UnPurchased) {
        message = item.state == ShopItemState::Equipped ? kAlreadyPurchasedAndEquipped : kAlreadyPurchased;
        state = item.state;
        return false;
    }
    // The payment and the item (worn, with what the rule takes off) land together.
    const std::vector<ShopItemState> before = manager.States();
    try {
        StorageService::WriteGroup([&] {
            // The price is widened before it is negated, so the negation cannot overflow. A
            // balance of 500 and a price of 200 are passed as 500 and -200.
            counter.Write(StoredCounter::Saturate(balance, -static_cast<long long>(Data.price)));
            item.state = ShopItemState::Purchased;
            manager.ApplyEquipRule(item);
        });
    } catch (...) {
        // The write group concerns storage; the states in memory have to be put back by hand
        // before the exception goes on.
        manager.Restore(before);
        throw;
    }
    state = item.state;
    manager.UpdateGems();
    message = kPurchasedAndEquipped;
    return true;
}

bool ShopItem::Equip(ShopManager& manager, std::string& message) {
    ShopItem& item = Resolve(manager, *this);
    switch (item.state) {
        case ShopItemState::UnPurchased: message = kCannotEquip; return false;
        case ShopItemState::Purchased: message = kEquipped; break;
        case ShopItemState::Equipped: message = kAlreadyEquipped; break;
    }
    const std::vector<ShopItemState> before = manager.States();
    try {
        // Also runs for an item already worn: it is taken off and put on again, empty slots are
        // filled and the state is stored once more.
        manager.ApplyEquipRule(item);
    } catch (...) {
        manager.Restore(before);
        throw;
    }
    state = item.state;
    return true;
}
