// The gun shop on the between-waves screen of the real level scene: the cards buy,
// equip and upgrade guns with the run's coins through the loadout, and show its
// state; the two ad offers pay once per opening and only for their own ad.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/ads/ad_script.h"
#include "platform/ui/image.h"
#include "player/gun_content.h"
#include "run/level_scene_fixture.h"
#include "shop/gun_card.h"
#include "shop/gun_shop_rewards.h"
#include "shop/gun_shop_screen.h"
#include "ui/affordability.h"

namespace {

class GunShopTest : public testing_support::LevelSceneTest {
protected:
    // A one-second first wave, then two long ones: the shop opens after a second.
    void OpenShop() {
        Launch({{1, 1.0f}, {60, 1.0f}, {60, 1.0f}});
        ToTheShop();
    }
    GunCard& Card(const std::string& gun) {
        eng::Object* o = E().Find(GunCardName(gun));
        if (!o) throw std::logic_error("no card for " + gun);
        return *o->GetComponent<GunCard>();
    }
    // Which view of the card is shown ("BuyView", "EquipView", "UpgradeView"; "" for none, "+" for several).
    std::string ViewOf(const std::string& gun) {
        std::string shown;
        for (const char* v : {"BuyView", "EquipView", "UpgradeView"})
            if (ShownAt(GunCardName(gun) + "/" + v)) shown = shown.empty() ? v : "+";
        return shown;
    }
    std::string PriceOf(const std::string& gun) {
        const std::string card = GunCardName(gun);
        if (ShownAt(card + "/MaxLevel")) return ShownAt(card + "/GunPriceText") ? "max and price" : "MAX";
        if (!ShownAt(card + "/GunPriceText")) return "";
        return (ShownAt(card + "/GunCoinIcon") ? "coin " : "") + TextAt(card + "/GunPriceText");
    }
};

TEST_F(GunShopTest, CardsBuyEquipAndUpgradeWithTheRunsCoins) {
    OpenShop();
    EXPECT_EQ(E().time().timeScale, 0.0f) << "the shop freezes the game";
    ASSERT_EQ(Events("gun_shop_opened").size(), 1u);
    EXPECT_EQ(Events("gun_shop_opened")[0]["wave"], 0);
    // One card per gun of the game.
    EXPECT_EQ(E().FindObjectsOfType<GunCard>().size(), GunContent::Shared().Registry().size());

    EXPECT_EQ(ViewOf("Pistol"), "UpgradeView");
    EXPECT_EQ(TextAt("GunCard_Pistol/UpgradeView/HandText"), "LEFT HAND");
    EXPECT_EQ(PriceOf("Pistol"), "coin 400");
    EXPECT_EQ(ViewOf("SMG"), "BuyView");
    EXPECT_EQ(PriceOf("SMG"), "coin 2,500");
    EXPECT_FLOAT_EQ(Card("SMG").FillStars->fillAmount(), 0.0f);
    const GunRef smg = GunContent::Shared().FindGun("SMG");
    EXPECT_EQ(TextAt("GunCard_SMG/DPSText"), fmt::format("{:.2f}", smg->GunLevels[0]->GetGunDPS()));

    // Too few coins: the loadout's refusal, nothing bought.
    Click("GunCard_SMG");
    EXPECT_EQ(Toasts().back(), "Not Enough Coins!");
    EXPECT_EQ(ViewOf("SMG"), "BuyView");

    run->Coins = 10000;
    Click("GunCard_SMG");
    EXPECT_EQ(run->Coins, 7500);
    EXPECT_EQ(TextAt("ShopCoinText"), "7500") << "the shop's counter follows the coins";
    EXPECT_EQ(ViewOf("SMG"), "UpgradeView");
    EXPECT_EQ(TextAt("GunCard_SMG/UpgradeView/HandText"), "RIGHT HAND");
    EXPECT_EQ(PriceOf("SMG"), "coin 1,800");
    EXPECT_FLOAT_EQ(Card("SMG").FillStars->fillAmount(), 0.2f);

    // Both hands full: the third gun takes the hand named by the loadout (the left).
    Click("GunCard_TwinPistol");
    EXPECT_EQ(run->Coins, 6000);
    EXPECT_EQ(ViewOf("TwinPistol"), "UpgradeView");
    EXPECT_EQ(ViewOf("Pistol"), "EquipView");
    EXPECT_EQ(PriceOf("Pistol"), "") << "an owned gun out of hand shows no price";
    EXPECT_EQ(TextAt("GunCard_Pistol/GunPriceText"), GunCard::kTapToEquip);
    // Equipping costs nothing and takes the other hand.
    Click("GunCard_Pistol");
    EXPECT_EQ(run->Coins, 6000);
    EXPECT_EQ(TextAt("GunCard_Pistol/UpgradeView/HandText"), "RIGHT HAND");
    EXPECT_EQ(ViewOf("SMG"), "EquipView");

    // Upgrades up to the last level, then the max label only and no more coins taken.
    for (int price : {400, 900, 1600}) {
        const int before = run->Coins;
        Click("GunCard_Pistol");
        EXPECT_EQ(run->Coins, before - price);
    }
    EXPECT_EQ(guns->GetGunLevel(GunContent::Shared().FindGun("Pistol")), 3);
    EXPECT_EQ(PriceOf("Pistol"), "MAX");
    EXPECT_FLOAT_EQ(Card("Pistol").FillStars->fillAmount(), 0.8f);
    Click("GunCard_Pistol");
    EXPECT_EQ(run->Coins, 3100);
    EXPECT_EQ(Toasts().back(), "This Item is Max Upgraded!");

    EXPECT_EQ(Events("gun_bought").size(), 2u);
    EXPECT_EQ(Events("gun_upgraded").size(), 3u);
    Click("NextWaveButton");
    EXPECT_FALSE(Shown("GunShop"));
    EXPECT_EQ(E().time().timeScale, 1.0f);
    ASSERT_EQ(Events("gun_shop_closed").size(), 1u);
    EXPECT_EQ(Events("gun_shop_closed")[0]["wave"], 0) << "the wave the shop followed";
    EXPECT_EQ(Events("gun_shop_closed")[0]["coins"], 3100);
}

TEST_F(GunShopTest, PricesTheCoinsCoverAreBrightTheRestRedOnADimmedPlate) {
    OpenShop();
    auto plate = [&](const std::string& path) { return Under(path)->GetComponent<eng::Image>()->color; };
    auto price = [&](const std::string& gun) { return Under(GunCardName(gun) + "/GunPriceText")->GetComponent<eng::Text>()->color; };
    // 600 coins: the Pistol's 400 upgrade is payable, the SMG's 2,500 is not.
    run->Coins = 600;
    run->onCoinCollected.Invoke(run->Coins);
    EXPECT_EQ(price("Pistol"), affordability::kPayable);
    EXPECT_EQ(plate("GunCard_Pistol/UpgradeView"), Card("Pistol").PricePlateColor) << "an affordable UPGRADE is bright";
    EXPECT_EQ(price("SMG"), affordability::kShort);
    EXPECT_EQ(plate("GunCard_SMG/BuyView"), affordability::For(false, Card("SMG").PricePlateColor).plate);
    EXPECT_EQ(plate("GunCard_SMG/EquipView"), (eng::Color{0.3f, 0.7f, 0.4f, 1.0f})) << "only the shown view is dimmed";
    // The coins grow while the shop is open (the coin offer): the SMG's price lights up.
    run->Coins = 2500;
    run->onCoinCollected.Invoke(run->Coins);
    EXPECT_EQ(price("SMG"), affordability::kPayable);
    EXPECT_EQ(plate("GunCard_SMG/BuyView"), Card("SMG").PricePlateColor);
}

TEST_F(GunShopTest, StarsFillAFifthPerLevelAndTheBarIsFullFromTheFifth) {
    OpenShop();
    const GunRef shotgun = GunContent::Shared().FindGun("Shotgun");
    ASSERT_EQ(shotgun->GunLevels.size(), 5u);
    GunCard& card = Card("Shotgun");
    card.UpdateCardData();
    EXPECT_EQ(card.CurrentGunLevel, 0);
    EXPECT_FLOAT_EQ(card.FillStars->fillAmount(), 0.0f);
    guns->Purchased.emplace_back(0, shotgun);
    struct Row {
        int level, stars;
        float fill;
    };
    for (Row r : {Row{0, 1, 0.2f}, Row{2, 3, 0.6f}, Row{4, 5, 1.0f}}) {
        guns->GetPurchasedGun(shotgun)->Level = r.level;
        card.UpdateCardData();
        EXPECT_EQ(card.CurrentGunLevel, r.stars) << "level " << r.level;
        EXPECT_FLOAT_EQ(card.FillStars->fillAmount(), r.fill) << "level " << r.level;
    }
    // A bar that would overflow stays full.
    card.SpaceNeededForOneStarFill = 0.3f;
    card.UpdateCardData();
    EXPECT_FLOAT_EQ(card.CurrentStarFillAmount, 1.0f);
}

TEST_F(GunShopTest, TwoViewsForOneStateAreReported) {
    OpenShop();
    GunCard& card = Card("Rifle");
    eng::Object& extra = E().CreateObject("ExtraView", &card.gameObject());
    eng::Object& cardObject = E().CreateObject("SpareCard", E().Find("GunShop"));
    auto& spare = cardObject.AddComponent<GunCard>();
    spare.Gun = card.Gun;
    spare.GunCardUITransforms = {{GunState::NotPurchased, &extra}, {GunState::NotPurchased, &extra}};
    Frame();
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, GunCard::kDuplicateViews));
    EXPECT_EQ(log.Count(GunCard::kDuplicateViews), 1) << "the shop's own cards have one view per state";
}

TEST_F(GunShopTest, TheCoinOfferDoublesTheCoinsOncePerOpening) {
    StartAds();
    OpenShop();
    run->Coins = 350;
    Click("DoubleCoinsButton");
    ASSERT_TRUE(provider->screen().has_value()) << "the ad is on screen";
    ASSERT_TRUE(Until([&] { return !Events("gun_shop_offer_taken").empty(); }, kAdDuration + 1.0));
    EXPECT_EQ(run->Coins, 700);
    EXPECT_EQ(UIManager::Instance()->coinText[0]->text, "700") << "the HUD heard the doubled coins";
    EXPECT_EQ(TextAt("ShopCoinText"), "700");
    EXPECT_EQ(Events("gun_shop_offer_taken")[0]["offer"], "coin");
    EXPECT_EQ(Toasts().back(), GunShopRewards::kCoinsDoubled);
    ASSERT_TRUE(Until([&] { return !provider->screen().has_value(); }, 2.0));
    Frame();
    EXPECT_EQ(E().time().timeScale, 0.0f) << "the closing ad does not unfreeze the shop";

    Seconds(kAdLoadDelay + 0.2);  // the next ad is loaded
    Click("DoubleCoinsButton");
    EXPECT_FALSE(provider->screen().has_value());
    EXPECT_EQ(Toasts().back(), GunShopRewards::kAlreadyReceived);
    EXPECT_EQ(run->Coins, 700);

    // The next wave's end opens the screen again, and the offer with it.
    Click("NextWaveButton");
    run->CurrentWaveTimer = 1;
    ASSERT_TRUE(Until([&] { return Shown("GunShop"); }, 3.0));
    Click("DoubleCoinsButton");
    EXPECT_TRUE(provider->screen().has_value());
}

TEST_F(GunShopTest, AnEarlyCloseOrAnotherOffersAdPaysNothing) {
    StartAds();
    OpenShop();
    run->Coins = 350;
    provider->script().QueueShow(eng::AdShowStep::CloseEarly());
    Click("DoubleCoinsButton");
    ASSERT_TRUE(Until([&] { return !provider->screen().has_value(); }, kAdDuration + 1.0));
    Frame();
    EXPECT_EQ(Toasts().back(), GunShopRewards::kClosedEarly);
    EXPECT_EQ(run->Coins, 350);
    EXPECT_TRUE(Events("gun_shop_offer_taken").empty());

    // The health ad's reward heals and leaves the coin offer as it was.
    Seconds(kAdLoadDelay + 0.2);
    run->HP = 20.0f;
    Click("RestoreHealthButton");
    ASSERT_TRUE(Until([&] { return !Events("gun_shop_offer_taken").empty(); }, kAdDuration + 1.0));
    EXPECT_FLOAT_EQ(run->HP, run->MaxHP.finalValue);
    EXPECT_EQ(run->Coins, 350);
    ASSERT_EQ(Events("gun_shop_offer_taken").size(), 1u);
    EXPECT_EQ(Events("gun_shop_offer_taken")[0]["offer"], "health");
    EXPECT_EQ(Toasts().back(), GunShopRewards::kHealthRestored);
    ASSERT_TRUE(Until([&] { return !provider->screen().has_value(); }, 2.0));
    Seconds(kAdLoadDelay + 0.2);
    Click("DoubleCoinsButton");
    EXPECT_TRUE(provider->screen().has_value()) << "the coin offer is still open";
}

}  // namespace
