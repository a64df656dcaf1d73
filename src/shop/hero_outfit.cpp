/*
 * Dresses the hero: builds one hidden object per catalogue item with its parts, and recolours the
 * figure as pieces are shown and hidden. Each piece reports to the shared look when it is enabled
 * or disabled, and the look works out the shirt and pants colours again. The shop reaches the
 * pieces through holders, which DressHero registers with it.
 */
#include "shop/hero_outfit.h"

#include <string>

#include "platform/core/object.h"
#include "platform/core/quaternion.h"
#include "platform/render/visual.h"
#include "shop/shop_item_object_holder.h"
#include "shop/shop_manager.h"

// Set before the look asks: while OnDisable runs the object may still count as active.
void OutfitPiece::OnEnable() {
    shown_ = true;
    if (HeroOutfitLook* l = look.get()) l->Refresh();
}

void OutfitPiece::OnDisable() {
    shown_ = false;
    if (HeroOutfitLook* l = look.get()) l->Refresh();
}

void HeroOutfitLook::Refresh() {
    eng::Visual* v = figure.get();
    if (!v) return;
    // Starts from the base colours every time instead of undoing the last change, so hiding a
    // piece brings back what was under it. If two shown pieces both set a shirt, the later one in
    // the list wins; a piece without a colour leaves the earlier choice.
    eng::Color shirt = baseShirt, pants = basePants;
    for (const auto& ref : pieces) {
        OutfitPiece* p = ref.get();
        if (!p || !p->shown()) continue;
        if (p->shirt) shirt = *p->shirt;
        if (p->pants) pants = *p->pants;
    }
    v->color = shirt;
    v->accent = pants;
}

HeroOutfit BuildHeroOutfit(eng::Engine& engine, eng::Object& figure, const OutfitCatalogue& catalogue) {
    HeroOutfit out;
    eng::Visual* visual = figure.GetComponent<eng::Visual>();
    auto& look = figure.AddComponent<HeroOutfitLook>();
    look.figure = visual;
    if (visual) {
        // The figure's own colours are saved before any piece is shown; Refresh falls back to them
        // when no shown piece sets a colour.
        look.baseShirt = visual->color;
        look.basePants = visual->accent;
    }
    out.look = &look;
    eng::Object& container = engine.CreateObject("Outfit", &figure);
    for (const ShopItemDataObject& item : catalogue.items) {
        eng::Object& pieceObject = engine.CreateObject("Outfit" + std::to_string(item.id), &container);
        // Made inactive before the piece component is added, so the piece starts hidden and does
        // not ask for a refresh while it is still being filled in.
        pieceObject.SetActive(false);
        auto& piece = pieceObject.AddComponent<OutfitPiece>();
        piece.shirt = item.look.shirt;
        piece.pants = item.look.pants;
        piece.look = &look;
        // Pieces are added in catalogue order, and that order decides which colour wins in
        // Refresh.
        look.pieces.emplace_back(&piece);
        for (size_t k = 0; k < item.look.parts.size(); ++k) {
            const OutfitPart& part = item.look.parts[k];
            // Parts are children of the piece object, so they appear and vanish with it.
            eng::Object& partObject = engine.CreateObject("Part" + std::to_string(k), &pieceObject);
            auto& v = partObject.AddComponent<eng::Visual>();
            v.shape = part.shape;
            v.color = part.color;
            v.offset = part.offset;
            v.rotation = eng::Quaternion::Euler(part.euler);
            v.scale = part.scale;
            v.emission = part.emission;
            v.castShadow = false;
        }
        // The holders sit on the container, not on the piece they control, so hiding a piece does
        // not deactivate its holder.
        auto& holder = container.AddComponent<ShopItemObjectHolder>();
        holder.ItemDataObj = item;
        holder.id = item.id;
        holder.outfitObj = {eng::WeakRef<eng::Object>(&pieceObject)};
        out.holders.push_back(&holder);
    }
    return out;
}

HeroOutfit DressHero(eng::Engine& engine, eng::Object& figure, const OutfitCatalogue& catalogue) {
    ShopManager& shop = ShopManager::Create(engine, catalogue);
    HeroOutfit outfit = BuildHeroOutfit(engine, figure, catalogue);
    // Building the outfit does not touch the shop, so the holders are handed over here, once both
    // exist.
    for (ShopItemObjectHolder* h : outfit.holders) shop.shopItemObjectHolders.emplace_back(h);
    return outfit;
}
