#pragma once
// One outfit piece on a hero model: the scene objects that show one item, shown
// exactly while the item is worn. At its start the piece reads the stored shop
// state itself (so a scene without a shop, or before the shop, shows what is worn);
// UpdateAllOutfit refreshes every piece of a shop from the shop's items.
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"
#include "shop/shop_item_data_object.h"

namespace eng {
class Object;
}
class ShopManager;
class StorageService;

class ShopItemObjectHolder : public eng::Behaviour {
public:
    ShopItemDataObject ItemDataObj;
    int id = 0;  // the item id
    std::vector<eng::WeakRef<eng::Object>> outfitObj;
    eng::WeakRef<StorageService> storageService;

    // Activates or deactivates every object of outfitObj.
    void Show(bool shown);
    bool shown() const { return shown_; }

    static void UpdateAllOutfit(ShopManager& manager);

protected:
    void Start() override;

private:
    bool shown_ = false;
};
