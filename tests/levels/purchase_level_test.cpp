// Unlocking the first locked day early: three watched rewarded ads or 1500 gems.
// With no day locked nothing is spent: no ad shown, no watched ad used, no gem taken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "levels/level_buttons_menu.h"
#include "levels/menu_fixture.h"
#include "levels/purchase_level.h"
#include "services/app_lovin_ad_data.h"
#include "ui/reward_ad_subscription.h"

namespace {

using testing_support::MenuTest;

// Clicks the two unlock buttons and follows the effect through level states, toasts, the stored
// balance and the scripted ad provider. BuildMenu has to come before LockFromDayTen, which uses
// the menu it creates and whose locks would otherwise be exposed to the manager's start-up
// reading. The test with every day open leaves the locking out.
class PurchaseLevelTest : public MenuTest {
protected:
    // Days 1-9 open, 10 onwards locked (the calendar rule of the event month).
    void LockFromDayTen() {
        // Index 9 is day 10. The locks are set in memory only, without saving.
        for (size_t i = 9; i < levels->levelStates.size(); ++i) levels->levelStates[i] = LevelState::Lock;
        menu->levelSelection->UpdateButtons();
    }
    // Presses the ad button and watches the ad to its reward and close.
    void WatchOne() {
        Click("UnlockByAdsButton");
        // Waiting for the screen to clear is not enough: the next ad must also have loaded, or a
        // following press would find none. The limit is 1.0 + 0.5 + 1.0 = 2.5 seconds.
        ASSERT_TRUE(Until([&] { return !provider->screen().has_value() && ReadyAgain(); }, kAdDuration + kAdLoadDelay + 1.0));
    }
    bool ReadyAgain() {
        AppLovinAdData* ad = RewardAdSubscription::RewardedEntry();
        return ad && ad->IsAdReady();
    }
    PurchaseLevel& ByAds() { return *menu->unlockByAds; }
};

TEST_F(PurchaseLevelTest, ThreeWatchedAdsOpenTheFirstLockedDay) {
    BuildMenu();
    LockFromDayTen();
    EXPECT_EQ(TextOf("AdsWatchedText"), "0 OF 3");
    for (int i = 1; i <= 3; ++i) {
        WatchOne();
        EXPECT_EQ(ByAds().currentWatchedAds, i);
    }
    EXPECT_EQ(TextOf("AdsWatchedText"), "3 OF 3");
    EXPECT_EQ(ColourOf("UnlockByAdsButton"), (eng::Color{0, 1, 0, 1})) << "green once earned";
    EXPECT_EQ(levels->levelStates[9], LevelState::Lock) << "watching alone opens nothing";

    // With three ads counted, this fourth press spends them on the unlock, and the counter falls
    // back to 0.
    Click("UnlockByAdsButton");
    EXPECT_NE(levels->levelStates[9], LevelState::Lock);
    EXPECT_EQ(Toasts(), std::vector<std::string>{"Level 10 Is Now Unlocked!"});
    EXPECT_EQ(TextOf("AdsWatchedText"), "0 OF 3");
    EXPECT_EQ(ColourOf("UnlockByAdsButton"), eng::Color::white());
    // The stored list is split into one entry per day, so index 9 is day 10 again, and "2" is the
    // open, not yet won state.
    EXPECT_EQ(StorageData::Split(Data(StorageCommonKeyType::Levels).Read())[9], "2") << "stored";
}

TEST_F(PurchaseLevelTest, OnlyItsOwnAdsCountAndAnAdClosedEarlyIsTold) {
    BuildMenu();
    LockFromDayTen();
    AppLovinAdData* ad = RewardAdSubscription::RewardedEntry();
    ASSERT_NE(ad, nullptr);
    // Rewards of other types arrive through the same ad's event, so the unlock has to tell them
    // apart by the type passed.
    for (RewardAdType other : {RewardAdType::Regular, RewardAdType::PurchaseSpins, RewardAdType::PurchaseGems})
        ad->OnGetAdReward.Invoke(other);
    EXPECT_EQ(ByAds().currentWatchedAds, 0);

    provider->script().QueueShow(eng::AdShowStep::CloseEarly());
    Click("UnlockByAdsButton");
    ASSERT_TRUE(Until([&] { return !provider->screen().has_value(); }, kAdDuration + 1.0));
    Frame();
    EXPECT_EQ(ByAds().currentWatchedAds, 0);
    EXPECT_EQ(Toasts(), std::vector<std::string>{PurchaseLevel::kClosedEarlyToast});
}

TEST_F(PurchaseLevelTest, GemsPayForTheFirstLockedDayOnlyWhenTheBalanceHoldsThePrice) {
    // One gem below the price, to pin the boundary: 1499 must be refused and left untouched, while
    // exactly 1500 is accepted and leaves 0.
    Put(StorageCommonKeyType::Currency, 1499);
    BuildMenu();
    LockFromDayTen();
    EXPECT_EQ(TextOf("PriceText"), "1,500");
    Click("UnlockByGemsButton");
    EXPECT_EQ(levels->levelStates[9], LevelState::Lock);
    EXPECT_EQ(StoredInt(StorageCommonKeyType::Currency), 1499);
    EXPECT_EQ(Toasts(), std::vector<std::string>{PurchaseLevel::kNotEnoughGemsToast});

    Put(StorageCommonKeyType::Currency, 1500);
    Click("UnlockByGemsButton");
    EXPECT_NE(levels->levelStates[9], LevelState::Lock);
    EXPECT_EQ(StoredInt(StorageCommonKeyType::Currency), 0);
    EXPECT_EQ(TextOf("GemText"), "0");
    // Only the newest toast is compared, since the refusal's toast may still be on screen.
    EXPECT_EQ(Toasts().back(), "Level 10 Is Now Unlocked!");
}

TEST_F(PurchaseLevelTest, WithEveryDayOpenNothingIsSpent) {
    Put(StorageCommonKeyType::Currency, 4000);
    BuildMenu();
    // Set directly, so the press takes the path of an earned unlock rather than that of showing an
    // ad. The zero further down covers the other path.
    ByAds().currentWatchedAds = 3;  // an unlock already earned
    Click("UnlockByAdsButton");
    Click("UnlockByGemsButton");
    EXPECT_EQ(Toasts(), (std::vector<std::string>{PurchaseLevel::kAllUnlockedToast, PurchaseLevel::kAllUnlockedToast}));
    EXPECT_EQ(ByAds().currentWatchedAds, 3) << "the watched ads are kept for a later unlock";
    EXPECT_EQ(StoredInt(StorageCommonKeyType::Currency), 4000);

    ByAds().currentWatchedAds = 0;
    Click("UnlockByAdsButton");
    Frames(3);
    EXPECT_FALSE(provider->screen().has_value()) << "no ad is shown for nothing";
}

TEST_F(PurchaseLevelTest, WithNoAdReadyThePlayerIsTold) {
    // Queued ahead of BuildMenu, during which the first ad would otherwise load. The assertion on
    // ReadyAgain confirms that no ad is available before the press.
    provider->script().QueueLoads({eng::AdLoadStep::Fail(), eng::AdLoadStep::Fail(), eng::AdLoadStep::Fail()});
    BuildMenu();
    LockFromDayTen();
    ASSERT_FALSE(ReadyAgain());
    Click("UnlockByAdsButton");
    // Asserted rather than expected, because calling back() on an empty vector is undefined.
    ASSERT_FALSE(Toasts().empty());
    EXPECT_EQ(Toasts().back(), PurchaseLevel::kNoAdToast);
    EXPECT_FALSE(provider->screen().has_value());
}

}  // namespace
