#pragma once
// The outfit catalogue: every item of the outfit shop (data/outfits.json) and the
// items the gifts hand out. Validated at load; a bad file names the file, the entry
// and the field:
//   - ids equal positions; a placement is Hat, Shirt, Pants or Everything;
//   - each of Hat, Shirt and Pants has a default item covering exactly that slot,
//     free and not special (the equip rule puts defaults back on empty slots);
//   - an item that covers the shirt or the trousers gives that colour, a hat has parts;
//   - each gift names a distinct special item.
#include <string>
#include <vector>

#include "platform/core/date_time.h"
#include "shop/shop_item_data_object.h"

namespace eng {
class DataFile;
}

struct OutfitGifts {
    int firstDay = -1;      // for installing in the first week of the event month
    int lastDay = -1;       // for completing the last daily level
    int notification = -1;  // for allowing notifications
    int premium = -1;       // handed to every player once
    eng::DateTime firstWeekStart{2024, 7, 1};  // first day of the event month
    int firstWeekDays = 7;  // days after it that still count as the first week
};

struct OutfitCatalogue {
    std::vector<ShopItemDataObject> items;  // item n at index n
    OutfitGifts gifts;

    // The item with that id, or nullptr.
    const ShopItemDataObject* Find(int id) const;
    // The default items, in catalogue order.
    std::vector<ShopItemDataObject> Defaults() const;

    static std::string Path();  // <assets>/outfits.json
    // Throws eng::DesignDataError naming the file, the entry and the field.
    static OutfitCatalogue Load(const std::string& path = Path());
    static OutfitCatalogue Read(const eng::DataFile& file);
};
