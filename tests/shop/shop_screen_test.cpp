// The outfit shop screen as the player uses it: buying with gems (and the gem
// dialog when short), items priced in watched ads, the preview of what is worn,
// the panels, and the gift skin that asks for the notification permission.
#include "shop/shop_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/object.h"
#include "platform/notifications/notification_service.h"
#include "platform/input/input_system.h"
#include "platform/ui/canvas.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "shop/progress_fixture.h"
#include "shop/shop_manager.h"
#include "support/temp_dir.h"
#include "shop/currency_ui.h"
#include "shop/currency_utils.h"
#include "shop/gifts.h"
#include "upgrades/upgrade_data_files.h"

namespace {

using Key = StorageCommonKeyType;
using P = OutfitItemPlacement;

// Puts the outfit shop on top of the stored entries, scripted ads and scene UI of the base
// fixture. Tests act through clicks by element name and then compare three places: the item's
// state, the stored values and what the screen shows.
class ShopScreenTest : public testing_support::ProgressTest {
protected:
    ShopScreenTest() {
        notifications = &E().AddSystem<eng::DesktopNotifications>(dir.path() + "/notifications.json");
        // Comes before the shop is built and runs a second of game time, so a rewarded ad is
        // loaded by the first click that asks for one.
        EnableAds();
        E().Build([&] {
            parts = BuildShopScreen(E(), ui, Catalogue(), UpgradeDataFiles::LoadUpgrades());
            CurrencyUI::Create(E());  // the menu's gem display, which the shop's counter is part of
        });
        // The frame has to run before the queue is cleared: the gift's toast must already be in
        // it, or it would turn up later among the toasts a test reads.
        Frame();
        ui.toasts->toastQueue.clear();  // the premium gift's toast of the first start
    }
    // Gives the first match in catalogue order. The reference points into the static catalogue, so
    // it stays valid for the whole test; with no match it throws, since there is nothing to refer
    // to.
    static const ShopItemDataObject& Item(P slot, UsedCurrencyType currency) {
        for (const ShopItemDataObject& i : Catalogue().items)
            if (i.placement == slot && !i.isDefaultItem && !i.isSpecial && i.UsedCurrency == currency) return i;
        throw std::runtime_error("no such item");
    }
    // Gives -1 for a slot without a default item, which then matches no real item's button.
    static int DefaultOf(P slot) {
        for (const ShopItemDataObject& i : Catalogue().items)
            if (i.placement == slot && i.isDefaultItem) return i.id;
        return -1;
    }
    std::string Label(int id, const char* path) {
        eng::Transform* t = E().Find("ShopItem" + std::to_string(id))->transform().Find(path);
        return t ? t->gameObject().GetComponent<eng::Text>()->text : "<none>";
    }
    // Counts on Find not returning hidden objects. A misspelt name also reads as not active, so a
    // false result means little unless the same name is seen active elsewhere.
    bool Active(const std::string& name) { return E().Find(name) != nullptr; }
    // Whether the part at `path` under item `id`'s button shows.
    bool Shows(int id, const char* path) {
        eng::Transform* t = E().Find("ShopItem" + std::to_string(id))->transform().Find(path);
        // A part can exist and still be hidden, itself or through a parent, so being found is not
        // enough.
        return t && t->gameObject().activeInHierarchy();
    }
    ShopItemState State(int id) { return parts.shop->GetShopItem(id)->state; }

    testing_support::TempDir dir;
    eng::DesktopNotifications* notifications = nullptr;
    ShopScreenParts parts;
};

TEST_F(ShopScreenTest, GemsBuyAndWearAnItemAndTooFewOpenTheGemDialog) {
    const ShopItemDataObject& hat = Item(P::Hat, UsedCurrencyType::MainGameCurrency);
    const std::string button = "ShopItem" + std::to_string(hat.id);
    ASSERT_TRUE(OpenShop());
    EXPECT_TRUE(Active("CommonSkinsPanel"));
    EXPECT_EQ(Label(hat.id, "PurchaseUI/Price"), CurrencyUtils::FormatPrice(hat.price));
    EXPECT_TRUE(Active("Preview" + std::to_string(DefaultOf(P::Hat))));

    // One gem short is the closest refusal: the price itself would already be enough.
    Store(Key::Currency, hat.price - 1);
    Click(button);
    EXPECT_EQ(LastToast(), "Not Enough Gems!");
    EXPECT_TRUE(Active("BuyGemsScreen"));
    Click("BuyGemsCloseButton");
    EXPECT_FALSE(Active("BuyGemsScreen"));
    EXPECT_EQ(State(hat.id), ShopItemState::UnPurchased);

    // The 5 gems over the price must remain, which tells a subtraction of the price from a balance
    // merely set to zero.
    Store(Key::Currency, hat.price + 5);
    Click(button);
    EXPECT_EQ(LastToast(), "Item Purchased and Equipped!");
    EXPECT_EQ(StoredInt(Key::Currency), 5);
    EXPECT_EQ(State(hat.id), ShopItemState::Equipped);
    EXPECT_TRUE(Shows(hat.id, "EquippedUI"));
    EXPECT_TRUE(Active("Preview" + std::to_string(hat.id)));
    EXPECT_FALSE(Active("Preview" + std::to_string(DefaultOf(P::Hat))));
    // Wearing the new hat frees the default one, which is offered for wearing again: a slot holds
    // one item.
    EXPECT_TRUE(Shows(DefaultOf(P::Hat), "EquipUI"));
    // The two labels below are read only after a frame, so they may follow the purchase that late;
    // the states above must be right at once.
    Frame();
    EXPECT_NE(E().Find("WornText")->GetComponent<eng::Text>()->text.find(hat.name), std::string::npos);
    EXPECT_EQ(E().Find("ShopGemsText")->GetComponent<eng::Text>()->text, "5");

    Click("ShopItem" + std::to_string(DefaultOf(P::Hat)));
    EXPECT_EQ(LastToast(), "Item Equipped!");
    // Taking the hat off leaves it owned: it goes back to Purchased, not to UnPurchased.
    EXPECT_EQ(State(hat.id), ShopItemState::Purchased);
    Click("ShopCloseButton");
    EXPECT_FALSE(Active("ShopScreen"));
}

TEST_F(ShopScreenTest, AnItemPricedInAdsOffersAnAdUntilEnoughAreWatched) {
    const ShopItemDataObject& hat = Item(P::Hat, UsedCurrencyType::RewardAds);
    // The stored 2 and the label texts below are written for a price of 3, so any other price ends
    // the test here.
    ASSERT_EQ(hat.price, 3) << "the catalogue's party hat costs three ads";
    const std::string button = "ShopItem" + std::to_string(hat.id);
    Store(Key::RewardAd, 2);
    OpenShop();
    EXPECT_EQ(Label(hat.id, "PurchaseUI/Price"), "ADS 2/3");
    EXPECT_TRUE(Shows(hat.id, "PurchaseUI/AdIcon"));
    EXPECT_FALSE(Shows(hat.id, "PurchaseUI/GemIcon"));

    Click(button);
    ASSERT_TRUE(provider->screen().has_value()) << "too few watched: an ad is offered";
    // Runs 3.0 + 1.5 = 4.5 seconds, past the ad's end, so the watched count has gone from 2 to 3.
    FinishAd();
    EXPECT_EQ(Label(hat.id, "PurchaseUI/Price"), "ADS 3/3");
    // Reaching the price does not buy the item by itself; it takes another click.
    EXPECT_EQ(State(hat.id), ShopItemState::UnPurchased);

    Click(button);
    EXPECT_EQ(LastToast(), "Item Purchased and Equipped!");
    EXPECT_EQ(StoredInt(Key::RewardAd), 0) << "the count goes back by the price";
    EXPECT_EQ(State(hat.id), ShopItemState::Equipped);
}

TEST_F(ShopScreenTest, ThePanelsSwitchAndTheOutfitsComeFirst) {
    OpenShop();
    EXPECT_TRUE(Active("CommonSkinsPanel"));
    EXPECT_FALSE(Active("CommonSkinsButton")) << "shown only away from the outfits";
    Click("UpgradePanelButton");
    EXPECT_TRUE(Active("UpgradePanel"));
    EXPECT_TRUE(Active("Upgrade0"));
    EXPECT_FALSE(Active("CommonSkinsPanel"));
    Click("ShopCloseButton");
    EXPECT_FALSE(Active("UpgradePanel"));
}

// At UI scale 2 in an 800 × 600 window the upgrade panel keeps to the screen and
// its cards scroll: the last one is out of reach until drags bring it up (the panel
// is lower than a card there, so only part of it shows).
TEST_F(ShopScreenTest, AtALargeUIScaleTheUpgradeCardsScrollIntoReach) {
    // The UI scale is static and would carry over into later tests. The destructor puts it back
    // even when a failed ASSERT leaves the test early.
    struct ScaleBack {
        ~ScaleBack() { eng::Canvas::SetUIScale(1.0f); }
    } scaleBack;
    eng::InputSystem& in = *E().GetSystem<eng::InputSystem>();
    OpenShop();
    Click("UpgradePanelButton");
    in.SetScreenSize(800, 600);
    eng::Canvas::SetUIScale(2.0f);
    // The size and scale change while the shop is open, so the layout gets frames to follow before
    // anything is measured.
    Frames(2);
    const eng::Rect panel = E().Find("UpgradePanel")->GetComponent<eng::RectTransform>()->worldRect();
    EXPECT_GE(panel.y, -0.5f) << "the panel ends on the screen";
    auto* list = E().Find("UpgradeList")->GetComponent<eng::ScrollRect>();
    // Without a scroll range the drag loop would not run and the checks after it would prove
    // nothing.
    ASSERT_GT(list->maxScroll(), 0.0f);
    const std::string last = "Upgrade" + std::to_string(UpgradeDataFiles::LoadUpgrades().back().id);
    // The card's middle, or the middle of what of it shows in the list.
    auto hitsLast = [&] {
        eng::Object& card = *E().Find(last);
        const eng::Rect r = card.GetComponent<eng::RectTransform>()->worldRect();
        // Only the part of the card inside the list can be hit. With no overlap the aim is the
        // card's own middle, outside the list.
        const eng::Rect shown = eng::Intersect(r, eng::EnsureRect(list->gameObject()).worldRect());
        eng::Graphic* g = E().GetSystem<eng::UISystem>()->Raycast(shown.height > 0 ? shown.center() : r.center());
        // The ray may meet a label or icon on the card instead of the card itself, so its
        // descendants count too.
        return g && (&g->gameObject() == &card || g->transform().IsChildOf(card.transform()));
    };
    EXPECT_FALSE(hitsLast());
    const eng::Vector2 at = eng::EnsureRect(list->gameObject()).worldRect().center();
    // Each turn is one 30-pixel upward drag, with a frame each for press, move and release. The
    // limit of 200 turns makes a list that does not move fail the checks below instead of looping
    // forever.
    for (int i = 0; i < 200 && list->scroll() < list->maxScroll(); ++i) {
        in.PointerPress(at);
        Frame();
        in.PointerMove(at + eng::Vector2{0, 30});
        Frame();
        in.PointerRelease(at + eng::Vector2{0, 30});
        Frame();
    }
    EXPECT_FLOAT_EQ(list->scroll(), list->maxScroll());
    EXPECT_TRUE(hitsLast());
}

TEST_F(ShopScreenTest, WearingOnlyAGiftSkinOpensTheGiftPanel) {
    const int premium = Catalogue().gifts.premium;
    ASSERT_EQ(State(premium), ShopItemState::Purchased) << "given to every player at the first start";
    std::string message;
    // Equips the item directly, before the shop opens, because what is worn at opening decides the
    // first panel.
    parts.shop->GetShopItem(premium)->Equip(*parts.shop, message);
    OpenShop();
    EXPECT_TRUE(Active("SpecialSkinsPanel"));
    EXPECT_TRUE(Active("CommonSkinsButton"));
    Click("CommonSkinsButton");
    EXPECT_TRUE(Active("CommonSkinsPanel"));
    Click("ShopCloseButton");
    // The gift skin is still worn here, yet a panel asked for by name wins over that choice.
    OpenShop(ShopUiManager::Panel::Upgrades);
    EXPECT_TRUE(Active("UpgradePanel"));
}

TEST_F(ShopScreenTest, TheNotificationSkinAsksForThePermissionAndComesWithIt) {
    const int gift = Catalogue().gifts.notification;
    const ShopItemDataObject& data = *Catalogue().Find(gift);
    bool asked = false;
    // Answers within the call, so the permission is granted before the click returns. It refers to
    // a local variable and must not be called after this test body.
    notifications->permissionPrompt = [&](std::function<void(eng::NotificationPermission)> answer) {
        asked = true;
        answer(eng::NotificationPermission::Granted);
    };
    OpenShop(ShopUiManager::Panel::SpecialSkins);
    EXPECT_EQ(Label(gift, "PurchaseUI/Price"), data.specialItemMsg);
    // The first-week gift only tells how it is earned.
    Click("ShopItem" + std::to_string(Catalogue().gifts.firstDay));
    EXPECT_EQ(LastToast(), Catalogue().Find(Catalogue().gifts.firstDay)->specialItemMsgToast);
    EXPECT_FALSE(asked);

    Click("ShopItem" + std::to_string(gift));
    EXPECT_TRUE(asked);
    // The gift is owned but not put on, unlike an item bought with gems.
    EXPECT_EQ(State(gift), ShopItemState::Purchased);
    auto toasts = Toasts();
    // Guards the index below: with fewer than two toasts, size() - 2 would wrap round to a huge
    // unsigned number.
    ASSERT_GE(toasts.size(), 2u);
    // The order matters: the item's own message comes first, then the toast for the gift received.
    EXPECT_EQ(toasts[toasts.size() - 2], data.specialItemMsgToast);
    EXPECT_EQ(toasts.back(), SpacialOccasionGifts::kNotificationToast);
    EXPECT_TRUE(Shows(gift, "EquipUI"));
}

}  // namespace
