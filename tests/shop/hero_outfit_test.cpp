// The hero in his outfit: one piece per item under the figure, shown while worn, and
// the figure's shirt and trousers colours following what is worn.
#include "shop/hero_outfit.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/object.h"
#include "platform/render/visual.h"
#include "shop/progress_fixture.h"
#include "shop/shop_item_object_holder.h"
#include "shop/shop_manager.h"

namespace {

using Key = StorageCommonKeyType;
using P = OutfitItemPlacement;

// Each test builds a bare figure, dresses it through DressHero and reads the result back from the
// figure's Visual, where color stands for the shirt and accent for the trousers.
class HeroOutfitTest : public testing_support::ProgressTest {
protected:
    eng::Visual& Figure() {
        eng::Object& o = E().CreateObject("Body");
        auto& v = o.AddComponent<eng::Visual>();
        v.shape = eng::VisualShape::Hero;
        v.color = kBuiltShirt;
        v.accent = kBuiltPants;
        return v;
    }
    // Skips special items, so a gift skin is never picked. The reference points into the fixture's
    // static catalogue and stays valid for the whole run; a slot with no match throws and fails
    // the test.
    static const ShopItemDataObject& First(P slot, bool isDefault) {
        for (const auto& i : Catalogue().items)
            if (i.placement == slot && i.isDefaultItem == isDefault && !i.isSpecial) return i;
        throw std::runtime_error("no such item");
    }
    // The path is looked up below the figure. A piece that was never made and one that is hidden
    // both give false.
    bool Shown(const eng::Visual& figure, int id) {
        eng::Transform* t = figure.transform().Find("Outfit/Outfit" + std::to_string(id));
        return t && t->gameObject().activeInHierarchy();
    }
    static constexpr eng::Color kBuiltShirt{0.1f, 0.2f, 0.3f, 1};
    static constexpr eng::Color kBuiltPants{0.4f, 0.5f, 0.6f, 1};
};

TEST_F(HeroOutfitTest, TheFirstStartDressesTheHeroInTheDefaults) {
    eng::Visual* figure = nullptr;
    E().Build([&] {
        figure = &Figure();
        DressHero(E(), figure->gameObject(), Catalogue());
    });
    Frame();
    const auto &hat = First(P::Hat, true), &shirt = First(P::Shirt, true), &pants = First(P::Pants, true);
    EXPECT_TRUE(Shown(*figure, hat.id));
    EXPECT_FALSE(Shown(*figure, First(P::Hat, false).id));
    // The optional colour can be dereferenced because the catalogue rejects an item that covers
    // the shirt without giving its colour.
    EXPECT_EQ(figure->color, *shirt.look.shirt);
    EXPECT_EQ(figure->accent, *pants.look.pants);
    // The hat's parts are drawn as coloured primitives on the figure.
    eng::Transform* part = figure->transform().Find("Outfit/Outfit" + std::to_string(hat.id) + "/Part0");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->gameObject().GetComponent<eng::Visual>()->color, hat.look.parts[0].color);
}

TEST_F(HeroOutfitTest, TheFigureFollowsWhatIsWornWhicheverPieceChangesFirst) {
    const auto& skin = First(P::Everything, false);
    const auto& hat = First(P::Hat, false);
    std::vector<std::string> texts;
    for (const auto& i : Catalogue().items) {
        // The skin is worn (2), the defaults and the chosen hat are owned (1), and the rest are
        // not owned (0). The hat must be owned here, or the later Equip would refuse it.
        int s = 0;
        if (i.id == skin.id) s = 2;
        if (i.isDefaultItem || i.id == hat.id) s = 1;
        texts.push_back(std::to_string(i.id) + "@" + std::to_string(s));
    }
    // Stored before the figure is dressed, so the shop starts from these states and not from a
    // first start in the defaults.
    Store(Key::Shop, StorageData::Join(texts));
    eng::Visual* figure = nullptr;
    HeroOutfit outfit;
    E().Build([&] {
        figure = &Figure();
        outfit = DressHero(E(), figure->gameObject(), Catalogue());
    });
    Frame();
    EXPECT_TRUE(Shown(*figure, skin.id));
    EXPECT_EQ(figure->color, *skin.look.shirt);
    EXPECT_EQ(figure->accent, *skin.look.pants);

    // The skin comes off after the defaults went on (the order UpdateAllOutfit walks).
    ShopManager* shop = E().FindObjectOfType<ShopManager>();
    std::string message;
    // The hat shares a slot with the whole-body skin, so equipping it takes the skin off and puts
    // the owned default shirt and trousers on.
    shop->GetShopItem(hat.id)->Equip(*shop, message);
    ShopItemObjectHolder::UpdateAllOutfit(*shop);
    EXPECT_FALSE(Shown(*figure, skin.id));
    EXPECT_TRUE(Shown(*figure, hat.id));
    // If hiding the skin put the built colours back after the defaults had set theirs, these two
    // checks would see kBuiltShirt and kBuiltPants.
    EXPECT_EQ(figure->color, *First(P::Shirt, true).look.shirt);
    EXPECT_EQ(figure->accent, *First(P::Pants, true).look.pants);

    // Nothing worn that gives a colour: the figure's own colours.
    for (ShopItemObjectHolder* h : outfit.holders) h->Show(false);
    EXPECT_EQ(figure->color, kBuiltShirt);
    EXPECT_EQ(figure->accent, kBuiltPants);
}

}  // namespace
