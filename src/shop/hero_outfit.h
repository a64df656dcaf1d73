#pragma once
// The worn outfit on a hero figure (an object with a Visual of shape Hero): one
// piece per catalogue item, an inactive object under the figure with the item's
// parts as Visuals, shown by a ShopItemObjectHolder while the item is worn. The
// figure's own colours follow the shown pieces: the shirt colour of the worn shirt
// (or skin) on torso and arms, the trousers colour on the legs, and the figure's
// built colours where nothing worn gives one.
//
//   Body (Visual Hero, HeroOutfitLook)
//     Outfit (a ShopItemObjectHolder per item)
//       Outfit0 (OutfitPiece; inactive unless worn) / Part0, Part1 ... (Visual)
#include <optional>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/weak_ref.h"
#include "platform/ui/color.h"
#include "shop/outfit_catalogue.h"

namespace eng {
class Visual;
}
class ShopItemObjectHolder;
class HeroOutfitLook;

// One item's piece: the colours it gives the figure while it is shown.
class OutfitPiece : public eng::Behaviour {
public:
    std::optional<eng::Color> shirt;
    std::optional<eng::Color> pants;
    eng::WeakRef<HeroOutfitLook> look;
    bool shown() const { return shown_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool shown_ = false;
};

// Colours the figure from its shown pieces (worked out again whenever one is shown
// or hidden, so the order in which pieces change does not matter).
class HeroOutfitLook : public eng::Behaviour {
public:
    eng::WeakRef<eng::Visual> figure;
    eng::Color baseShirt;
    eng::Color basePants;
    std::vector<eng::WeakRef<OutfitPiece>> pieces;

    void Refresh();
};

struct HeroOutfit {
    HeroOutfitLook* look = nullptr;
    std::vector<ShopItemObjectHolder*> holders;  // in catalogue order
};

// Builds the pieces of every catalogue item under `figure` (inside a scene build).
HeroOutfit BuildHeroOutfit(eng::Engine& engine, eng::Object& figure, const OutfitCatalogue& catalogue);

// The level's hero in the outfit worn in the shop: a shop (which settles the stored
// state: the defaults on a first start, repairs) and the pieces under `figure`.
HeroOutfit DressHero(eng::Engine& engine, eng::Object& figure, const OutfitCatalogue& catalogue);
