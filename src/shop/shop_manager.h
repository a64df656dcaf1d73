#pragma once
// The outfit shop of a scene: every item and its state, stored under `Shop` as one
// "id@state" text per item at the index of its id, joined by "&" (0@2&1@1&2@0).
//
// Start (done as soon as the shop exists, so the outfit pieces and gifts that start
// with it see its state): with nothing stored, the default items are given and worn
// (one group); then the stored state is read.
//
// Reading the stored state repairs it: a text that is not "id@state" with a known
// id and a state 0-2, a second text for one id, two worn items on one slot, an
// unowned default item or an empty slot that an owned default fits are reported in
// one error line and the state is stored again whole. Texts missing for items added
// to the catalogue since are not damage: those items start unowned (defaults owned).
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/weak_ref.h"
#include "shop/outfit_catalogue.h"
#include "shop/shop_item.h"

class StorageData;
class StorageService;
class ShopItemObjectHolder;
class ShopItemButtonUIData;

class ShopManager : public eng::Behaviour {
public:
    eng::WeakRef<StorageService> Memory;  // StorageService::Instance() at the start
    std::vector<ShopItem> DefaultShopItems;
    std::vector<ShopItem> ShopItems;  // item n at index n
    std::vector<eng::WeakRef<ShopItemObjectHolder>> shopItemObjectHolders;
    std::vector<eng::WeakRef<ShopItemButtonUIData>> shopItemButtons;

    // The item at index itemId when its id matches; otherwise (logged) the first item
    // with that id; nullptr when there is none.
    ShopItem* GetShopItem(int itemId);
    // The stored entry of `Shop` (nullptr when storage has none).
    StorageData* shopData();

    void SaveShopDataToMemory();
    // When a state is stored: sets every item's state from it, repairing it (above).
    void UpdateShopDataFromMemory();
    // Reloads the states; true when every worn item is a special skin (or none is worn).
    bool IsSpecialSelected();
    // Every default item owned and worn, then stored.
    void GetDefaultItems();
    // Refreshes the scene's gem counters.
    void UpdateGems();

    // The equip rule on `item`, which must be one of ShopItems; stores the state.
    void ApplyEquipRule(ShopItem& item);
    // "id@state" of every item, in order.
    std::vector<std::string> StoredTexts() const;

    // The shop's object, with the catalogue's items (the defaults in their order).
    static ShopManager& Create(eng::Engine& engine, const OutfitCatalogue& catalogue);

protected:
    void Awake() override;

private:
    friend struct ShopItem;
    StorageService* Storage();
    void Restore(const std::vector<ShopItemState>& states);
    std::vector<ShopItemState> States() const;
    bool loaded_ = false;
};
