#pragma once
// The design data of one outfit item (data/outfits.json): what it covers, what it
// costs and how it looks on the hero. Item ids equal their positions in the list.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/vector3.h"
#include "platform/render/visual.h"
#include "platform/ui/color.h"
#include "shop/outfit_item_placement.h"
#include "shop/used_currency_type.h"

// One coloured primitive of an item, placed on the hero figure (feet at the origin,
// facing +z, about 1.8 m tall).
struct OutfitPart {
    eng::VisualShape shape = eng::VisualShape::Box;
    eng::Vector3 offset{};
    eng::Vector3 scale{1.0f, 1.0f, 1.0f};
    eng::Vector3 euler{};  // degrees
    eng::Color color = eng::Color::white();
    float emission = 0.0f;
};

// How a worn item looks: the colour it gives the shirt (torso and arms) and the
// trousers, and its own parts (a hat, a helmet, a cape).
struct OutfitLook {
    std::optional<eng::Color> shirt;
    std::optional<eng::Color> pants;
    std::vector<OutfitPart> parts;
    // The colour that stands for the item in lists and the 2D preview.
    eng::Color Swatch() const;
};

struct ShopItemDataObject {
    int32_t id = 0;
    std::string name;
    OutfitItemPlacement placement = OutfitItemPlacement::Nothing;
    bool isDefaultItem = false;
    UsedCurrencyType UsedCurrency = UsedCurrencyType::MainGameCurrency;
    int32_t price = 0;  // gems, or advertisements watched
    bool isSpecial = false;  // obtained by a gift, never bought
    // A special item's price label and the toast its button pushes.
    std::string specialItemMsg;
    std::string specialItemMsgToast;
    OutfitLook look;
};
