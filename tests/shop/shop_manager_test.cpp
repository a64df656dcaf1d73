// The outfit shop: the catalogue and its checks, the first start, buying and
// wearing (one item per slot, defaults back on empty slots), the stored state and
// its repair.
#include "shop/shop_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/design_data.h"
#include "shop/progress_fixture.h"
#include "shop/shop_item.h"

namespace {

using Key = StorageCommonKeyType;
using P = OutfitItemPlacement;

// [SECTION] The catalogue

TEST(OutfitCatalogueTest, TheGamesCatalogueDressesEverySlotAndNamesItsGifts) {
    const OutfitCatalogue c = OutfitCatalogue::Load();
    // Adding a bool counts the matches. Each single slot needs exactly one default to fall back
    // on; Everything has none, because a default item may cover one slot only.
    for (P slot : {P::Hat, P::Shirt, P::Pants, P::Everything}) {
        int count = 0, defaults = 0;
        for (const ShopItemDataObject& i : c.items) {
            count += i.placement == slot;
            defaults += i.placement == slot && i.isDefaultItem;
        }
        EXPECT_GE(count, 5) << "slot " << Bits(slot);
        EXPECT_EQ(defaults, slot == P::Everything ? 0 : 1) << "slot " << Bits(slot);
    }
    // A gift must be a special whole-body skin. The ASSERT comes first because the next two lines
    // dereference what Find returned.
    for (int gift : {c.gifts.firstDay, c.gifts.lastDay, c.gifts.notification, c.gifts.premium}) {
        ASSERT_NE(c.Find(gift), nullptr);
        EXPECT_TRUE(c.Find(gift)->isSpecial);
        EXPECT_EQ(c.Find(gift)->placement, P::Everything);
    }
    EXPECT_EQ(c.gifts.firstWeekStart, (eng::DateTime{2024, 7, 1}));
    EXPECT_EQ(c.gifts.firstWeekDays, 7);
}

TEST(OutfitCatalogueTest, BadDataNamesTheFileTheEntryAndTheField) {
    // These four items are valid together: their ids 0 to 3 match their places in the list, and
    // the first three supply a default for each slot. The cases below swap in or leave out pieces
    // to break a rule.
    const std::string hat = R"({"id": 0, "name": "Band", "placement": "Hat", "isDefaultItem": true,
        "look": {"parts": [{"shape": "Box", "offset": [0, 1.8, 0], "scale": [0.5, 0.1, 0.5], "color": "#FF0000"}]}})";
    const std::string shirt = R"({"id": 1, "name": "Tee", "placement": "Shirt", "isDefaultItem": true, "look": {"shirt": "#0000FF"}})";
    const std::string pants = R"({"id": 2, "name": "Jeans", "placement": "Pants", "isDefaultItem": true, "look": {"pants": "#333333"}})";
    const std::string skin = R"({"id": 3, "name": "Gift", "placement": "Everything", "isSpecial": true, "look": {"shirt": "#111111", "pants": "#222222"}})";
    const std::string gifts = R"("gifts": {"firstDay": 3, "lastDay": 3, "notification": 3, "premium": 3})";
    // Joins the items with commas, with no comma before the first, and puts the gifts block after
    // the list.
    auto file = [&](std::vector<std::string> items, std::string g) {
        std::string list;
        for (auto& i : items) list += (list.empty() ? "" : ",") + i;
        return "{\"items\": [" + list + "], " + g + "}";
    };
    struct Case {
        const char* name;
        std::string text;
        const char* fragment;
    };
    // Used with four items, ids 0 to 3: firstDay names the valid skin 3, so the first gift to fail
    // is lastDay, whose id 4 is one past the end.
    const std::string oneGift = R"("gifts": {"firstDay": 3, "lastDay": 4, "notification": 5, "premium": 6})";
    // Some texts break several rules at once, so the fragment also fixes which check speaks first.
    // The lone shirt has id 1 at position 0 and leaves the hat and trousers slots without
    // defaults, yet the id is what must be reported.
    const Case cases[] = {
        {"a gift twice", file({hat, shirt, pants, skin}, gifts), "gifts.lastDay: names \"Gift\", which another gift names"},
        {"an id out of place", file({shirt}, gifts), "items[0].id: must equal the item's position in the list (0)"},
        {"no default hat", file({R"({"id": 0, "name": "Tee", "placement": "Shirt", "isDefaultItem": true, "look": {"shirt": "#0000FF"}})",
                                 R"({"id": 1, "name": "Jeans", "placement": "Pants", "isDefaultItem": true, "look": {"pants": "#333333"}})"},
                                gifts),
         "no default item covers the Hat slot"},
        {"a shirt without its colour", file({hat, R"({"id": 1, "name": "Tee", "placement": "Shirt", "look": {}})"}, gifts),
         "items[1].look: an item that covers the shirt gives its colour"},
        {"a hat with a shirt colour",
         file({R"({"id": 0, "name": "Band", "placement": "Hat", "look": {"shirt": "#FFFFFF", "parts": []}})"}, gifts),
         "only an item that covers the shirt"},
        {"a bad colour", file({R"({"id": 0, "name": "Tee", "placement": "Shirt", "look": {"shirt": "blue"}})"}, gifts),
         "items[0].look.shirt: expected a colour"},
        {"an unknown placement", file({R"({"id": 0, "name": "Cape", "placement": "Back", "look": {}})"}, gifts),
         "items[0].placement: unknown member \"Back\""},
        {"a default skin", file({R"({"id": 0, "name": "Suit", "placement": "Everything", "isDefaultItem": true, "look": {"shirt": "#111111", "pants": "#111111"}})"}, gifts),
         "items[0].placement: a default item covers one slot"},
        {"a typo", file({R"({"id": 0, "name": "Tee", "placement": "Shirt", "prize": 3, "look": {"shirt": "#0000FF"}})"}, gifts),
         "prize"},
        {"a gift that is for sale",
         file({hat, shirt, pants, R"({"id": 3, "name": "Suit", "placement": "Everything", "price": 5, "look": {"shirt": "#111111", "pants": "#111111"}})"},
              gifts),
         "gifts.firstDay: names \"Suit\", which is not a special item"},
        {"a gift past the list", file({hat, shirt, pants, skin}, oneGift), "gifts.lastDay: names no item"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Data that is accepted falls through to ADD_FAILURE. An exception of another type is
            // not caught here and fails the test as well.
            OutfitCatalogue::Read(eng::DataFile::Parse(c.text, "outfits.json"));
            ADD_FAILURE() << "accepted";
        } catch (const eng::DesignDataError& e) {
            EXPECT_NE(std::string(e.what()).find("outfits.json"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
    }
}

// [SECTION] The shop

class ShopManagerTest : public testing_support::ProgressTest {
protected:
    using ProgressTest::ProgressTest;

    // The shop takes up the state stored at this moment, so a test that needs a particular start
    // stores it before calling this.
    ShopManager& Make() { return ShopManager::Create(E(), Catalogue()); }
    // The catalogue's first item of a slot that is neither default nor special, and so on.
    static int Find(P slot, bool isDefault, bool special = false, UsedCurrencyType currency = UsedCurrencyType::MainGameCurrency) {
        // The currency is compared only for items that are neither default nor special; for those
        // two kinds the argument has no effect.
        for (const ShopItemDataObject& i : Catalogue().items)
            if (i.placement == slot && i.isDefaultItem == isDefault && i.isSpecial == special &&
                (isDefault || special || i.UsedCurrency == currency))
                return i.id;
        // The failure is recorded but does not stop the test, which goes on with item 0.
        ADD_FAILURE() << "no such item in the catalogue";
        return 0;
    }
    // Ids come out in the order the shop holds its items, and the tests compare whole lists, so an
    // expected list must follow that order too.
    static std::vector<int> Worn(const ShopManager& shop) {
        std::vector<int> out;
        for (const ShopItem& i : shop.ShopItems)
            if (i.state == ShopItemState::Equipped) out.push_back(i.id);
        return out;
    }
    // Hat, shirt, trousers: this order is relied on by tests that index the list and by those that
    // compare it with Worn.
    static std::vector<int> Defaults() {
        return {Find(P::Hat, true), Find(P::Shirt, true), Find(P::Pants, true)};
    }
    // The stored text with `states` for the listed ids and 0 for the rest.
    static std::string StoredWith(std::vector<std::pair<int, int>> states) {
        // Every catalogue item gets an id@state text, listed or not. With {{0, 2}} the result
        // begins 0@2&1@0. If an id is listed twice, the last state wins.
        std::vector<std::string> texts;
        for (const ShopItemDataObject& i : Catalogue().items) {
            int s = 0;
            for (auto [id, state] : states)
                if (id == i.id) s = state;
            texts.push_back(std::to_string(i.id) + "@" + std::to_string(s));
        }
        return StorageData::Join(texts);
    }
    // Gives back just the message; whether the purchase went through is read from the item's state
    // and the stored amounts.
    std::string Buy(ShopManager& shop, int id) {
        std::string message;
        shop.GetShopItem(id)->Purchase(shop, message);
        return message;
    }
};

TEST_F(ShopManagerTest, TheFirstStartOwnsAndWearsEveryDefaultAndStoresEveryItem) {
    ShopManager& shop = Make();
    EXPECT_EQ(Worn(shop), Defaults());
    std::vector<std::pair<int, int>> worn;
    // State 2 means worn, which includes being owned; the other items are stored too, with state
    // 0.
    for (int id : Defaults()) worn.push_back({id, 2});
    EXPECT_EQ(Stored(Key::Shop), StoredWith(worn));
    // A first start must not be mistaken for a damaged store.
    EXPECT_TRUE(log.entries().empty() || !log.Contains("damaged"));
}

TEST_F(ShopManagerTest, WearingKeepsOneItemPerSlotAndPutsDefaultsBackOnEmptySlots) {
    const int hat = Find(P::Hat, false), shirt = Find(P::Shirt, false), skin = Find(P::Everything, false);
    const auto [defHat, defShirt, defPants] = std::tuple{Defaults()[0], Defaults()[1], Defaults()[2]};
    ShopManager& shop = Make();
    // The state is set directly, so the three items are owned without paying. The defaults are
    // owned already from the first start.
    for (int id : {hat, shirt, skin}) shop.GetShopItem(id)->state = ShopItemState::Purchased;
    std::string message;

    shop.GetShopItem(shirt)->Equip(shop, message);
    EXPECT_EQ(message, "Item Equipped!");
    EXPECT_EQ(Worn(shop), (std::vector<int>{defHat, shirt, defPants})) << "only the shirt slot changes";

    shop.GetShopItem(skin)->Equip(shop, message);
    EXPECT_EQ(Worn(shop), (std::vector<int>{skin})) << "a whole-body skin takes off hat, shirt and trousers";

    // A hat (2 of 14) takes the skin off; the shirt and trousers slots get owned defaults.
    shop.GetShopItem(hat)->Equip(shop, message);
    // Worked in slot bits: taking off 14 and putting on 2 leaves 12 uncovered, which is the shirt
    // and trousers, and the defaults fill exactly those.
    EXPECT_EQ(Worn(shop), (std::vector<int>{hat, defShirt, defPants}));
    EXPECT_EQ(shop.GetShopItem(shirt)->state, ShopItemState::Purchased) << "defaults fill empty slots, not last worn";

    shop.GetShopItem(hat)->Equip(shop, message);
    EXPECT_EQ(message, "Item is Already Equipped!");
    // These trousers were never bought, so Equip refuses them and returns false.
    EXPECT_FALSE(shop.GetShopItem(Find(P::Pants, false))->Equip(shop, message));
    EXPECT_EQ(message, "Item can not be equipped!");
    // The refused calls left no trace: worn items are stored as 2, owned ones as 1, and the
    // default hat stays owned although another hat replaced it.
    EXPECT_EQ(Stored(Key::Shop), StoredWith({{hat, 2}, {shirt, 1}, {skin, 1}, {defHat, 1}, {defShirt, 2}, {defPants, 2}}));
}

TEST_F(ShopManagerTest, BuyingPaysInTheItemsCurrencyAndWearsIt) {
    const int hat = Find(P::Hat, false);
    const int adPants = Find(P::Pants, false, false, UsedCurrencyType::RewardAds);
    ShopManager& shop = Make();
    const int price = shop.GetShopItem(hat)->Data.price;
    // One gem short is the nearest amount that must be refused, and the refusal may change neither
    // the item nor the gems.
    Store(Key::Currency, price - 1);
    EXPECT_EQ(Buy(shop, hat), "Not Enough Gems!");
    EXPECT_EQ(shop.GetShopItem(hat)->state, ShopItemState::UnPurchased);
    EXPECT_EQ(StoredInt(Key::Currency), price - 1);

    // Exactly the price is enough and leaves 0.
    Store(Key::Currency, price);
    EXPECT_EQ(Buy(shop, hat), "Item Purchased and Equipped!");
    EXPECT_EQ(StoredInt(Key::Currency), 0);
    EXPECT_EQ(shop.GetShopItem(hat)->state, ShopItemState::Equipped);
    // Wearing the new hat moves the default one from worn to owned; it is not lost.
    EXPECT_EQ(shop.GetShopItem(Defaults()[0])->state, ShopItemState::Purchased);
    // The gems are topped up again so that a second payment would be possible and would show in
    // the balance.
    Store(Key::Currency, price);
    EXPECT_EQ(Buy(shop, hat), "Item is Already Purchased and Equipped!");
    EXPECT_EQ(StoredInt(Key::Currency), price) << "nothing is paid twice";
    // An item that is owned but not worn gets its own message.
    EXPECT_EQ(Buy(shop, Defaults()[0]), "Item is Already Purchased!");

    // Priced in ads: the watched count pays, the gems stay.
    const int ads = shop.GetShopItem(adPants)->Data.price;
    Store(Key::Currency, 1000);
    // One ad more than the price, so the remaining 1 shows that exactly the price was taken, while
    // the 1000 gems show that the other currency was not touched.
    Store(Key::RewardAd, ads + 1);
    EXPECT_EQ(Buy(shop, adPants), "Item Purchased and Equipped!");
    EXPECT_EQ(StoredInt(Key::RewardAd), 1);
    EXPECT_EQ(StoredInt(Key::Currency), 1000);

    // With the gems entry gone there is no balance to compare with the price. That is an error and
    // throws, unlike too few gems, which only gives a message. The shirt found here is priced in
    // gems by Find's default argument.
    eng::PreferenceStore::Current().DeleteKey(StorageCommonKeys::CurrencyKey);
    std::string message;
    EXPECT_THROW(shop.GetShopItem(Find(P::Shirt, false))->Purchase(shop, message), ShopError);
}

// The same shop on a store whose writes of one chosen key can be made to fail.
class ShopWriteFailureTest : public ShopManagerTest {
protected:
    ShopWriteFailureTest() : ShopManagerTest(/*failingStore=*/true) {}
};

TEST_F(ShopWriteFailureTest, AnItemThatCannotBeStoredIsNotPaidForNorWorn) {
    const int hat = Find(P::Hat, false);
    ShopManager& shop = Make();
    // Far more gems than needed, so the failed write is what stops the purchase and not the price.
    Store(Key::Currency, 100000);
    // Set only after the shop has stored its first start and the gems are in place, since from
    // here on each write of the shop's key throws.
    failing->failKey = std::string(StorageCommonKeys::ShopKey);
    std::string message;
    EXPECT_ANY_THROW(shop.GetShopItem(hat)->Purchase(shop, message));
    // Writing the gems does not fail by itself, so an unchanged balance shows that payment and
    // item are kept together or not at all.
    EXPECT_EQ(StoredInt(Key::Currency), 100000);
    EXPECT_EQ(Worn(shop), Defaults()) << "the shop's items are as they were";
}

TEST_F(ShopManagerTest, ADamagedStoreIsReportedOnceAndRepairedKeepingWhatIsOwned) {
    const int hat = Find(P::Hat, false), shirt = Find(P::Shirt, false), skin = Find(P::Everything, false);
    const std::vector<int> d = Defaults();
    // The sound state that several cases damage: defaults worn and one more hat owned.
    const std::string good = StoredWith({{d[0], 2}, {d[1], 2}, {d[2], 2}, {hat, 1}});
    // Here worn is the full list expected after the repair, owned names items that must end up
    // owned but not worn, and reported tells whether the log must mention damage.
    struct Case {
        const char* name;
        std::string stored;
        std::vector<int> worn;
        std::vector<int> owned;
        bool reported;
    };
    // What the repair settles on: with two hats worn the default stays on and the other becomes
    // owned; a default that is not owned is given back while the worn hat stays on; with nothing
    // worn the defaults go on. An entry with a bad text or an unknown id leaves the other items as
    // stored.
    const Case cases[] = {
        {"a text that is no id@state", "x&" + good.substr(good.find('&') + 1), d, {hat}, true},
        {"a state past 2", StoredWith({{d[0], 2}, {d[1], 2}, {d[2], 2}, {hat, 7}}), d, {}, true},
        {"an id of no item", good + "&99@2", d, {hat}, true},
        {"two hats worn", StoredWith({{d[0], 2}, {d[1], 2}, {d[2], 2}, {hat, 2}}), d, {hat}, true},
        {"a default not owned", StoredWith({{d[1], 2}, {d[2], 2}, {hat, 2}}), {hat, d[1], d[2]}, {d[0]}, true},
        {"nothing worn", StoredWith({{d[0], 1}, {d[1], 1}, {d[2], 1}, {skin, 1}}), d, {skin}, true},
        // Items added since the state was stored: not damage.
        {"a shorter list", good.substr(0, good.rfind('&')), d, {hat}, false},
        {"the texts in another order", StoredWith({{d[0], 2}, {d[1], 2}, {d[2], 2}, {shirt, 1}}), d, {shirt}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string stored = c.stored;
        // Swaps the first and sixth texts, which needs a catalogue of at least six items. Each
        // text must then be matched by the id it carries and not by its position.
        if (std::string(c.name) == "the texts in another order") {
            auto texts = StorageData::Split(stored);
            std::swap(texts[0], texts[5]);
            stored = StorageData::Join(texts);
        }
        // The cases share one log, so it is emptied for the count below to cover this case alone.
        log.Clear();
        // Must come before Make, which reads and repairs what is stored.
        Store(Key::Shop, stored);
        ShopManager& shop = Make();
        EXPECT_EQ(Worn(shop), c.worn);
        for (int id : c.owned) EXPECT_EQ(shop.GetShopItem(id)->state, ShopItemState::Purchased) << id;
        EXPECT_EQ(log.Count("were damaged"), c.reported ? 1 : 0);
        // Holds for the unreported cases too: a short or reordered list is also written back
        // complete.
        EXPECT_EQ(StorageData::Split(Stored(Key::Shop)), shop.StoredTexts()) << "stored again whole, in id order";
        // Reads the store a second time. It now holds the repaired text, so the count must not
        // rise.
        shop.UpdateShopDataFromMemory();
        EXPECT_EQ(log.Count("were damaged"), c.reported ? 1 : 0) << "reported once";
    }
}

TEST_F(ShopManagerTest, OnlySpecialSkinsWornMeansTheSpecialPanel) {
    const int gift = Catalogue().gifts.premium;
    ShopManager& shop = Make();
    // The defaults are worn at this point and none of them is special.
    EXPECT_FALSE(shop.IsSpecialSelected());
    shop.GetShopItem(gift)->state = ShopItemState::Purchased;
    std::string message;
    // The gift covers the whole body, so equipping it takes every default off and leaves a special
    // skin as the only item worn.
    shop.GetShopItem(gift)->Equip(shop, message);
    EXPECT_TRUE(shop.IsSpecialSelected());
}

}  // namespace
