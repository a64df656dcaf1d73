#include "services/ad_events.h"

#include <gtest/gtest.h>

#include "services/ad_fixture.h"

using eng::AdShowStep;

namespace {

class AdEventsTest : public testing_support::AdLayerTest {
protected:
    // The manager, a loaded rewarded ad and an AdEvents with its listeners attached.
    AdEvents& Ready() {
        StartManager();
        AdEvents& e = E().CreateObject("AdEvents").AddComponent<AdEvents>();
        Seconds(0.2 + 0.4 + 0.1);
        return e;
    }
    void Watch(AdShowStep step, RewardAdType purpose) {
        provider->script().QueueShow(step);
        RewardedEntry().ShowRewardAd(purpose);
        Seconds(kDuration + 0.1);
    }
};

const char* const kTooEarly =
    "Ad Closed too Early! Keep watching the ad to earn your reward! Wait for the 'Reward Granted' message before "
    "closing.";

TEST_F(AdEventsTest, ListenersAreAttachedOnceAfterTheStartDelays) {
    AdEvents& e = Ready();
    AppLovinAdData& ad = RewardedEntry();
    EXPECT_EQ(ad.OnGetAdReward.ListenerCount(), 1u);
    EXPECT_EQ(ad.OnRewardAdDismissed.ListenerCount(), 1u);
    for (int i = 0; i < 2; ++i) {
        e.RegisterListeners();
        Seconds(0.5);
    }
    EXPECT_EQ(ad.OnGetAdReward.ListenerCount(), 1u);
    EXPECT_EQ(ad.OnRewardAdDismissed.ListenerCount(), 1u);
}

struct WatchCase {
    const char* name;
    AdShowStep step;
    RewardAdType purpose;
    int counted;      // change of the stored watched-ads count
    bool tooEarly;    // the closed-too-early toast
};

// A failing case is reported by its name, not by its bytes.
void PrintTo(const WatchCase& c, std::ostream* os) { *os << c.name; }


class AdEventsCases : public AdEventsTest, public testing::WithParamInterface<WatchCase> {};

TEST_P(AdEventsCases, OnlyRegularShowingsCountOrToast) {
    const WatchCase& c = GetParam();
    Ready();
    Watch(c.step, c.purpose);
    EXPECT_EQ(WatchedAds(), c.counted);
    EXPECT_EQ(Toasts(), c.tooEarly ? std::vector<std::string>{kTooEarly} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Showings, AdEventsCases,
    testing::Values(WatchCase{"RegularWatched", AdShowStep::Watch(), RewardAdType::Regular, 1, false},
                    WatchCase{"RegularClosedEarly", AdShowStep::CloseEarly(), RewardAdType::Regular, 0, true},
                    WatchCase{"SpinsWatched", AdShowStep::Watch(), RewardAdType::PurchaseSpins, 0, false},
                    WatchCase{"GemsClosedEarly", AdShowStep::CloseEarly(), RewardAdType::PurchaseGems, 0, false},
                    // The late reward carries None: the showing counts as closed early.
                    WatchCase{"RegularRewardAfterHidden", AdShowStep::RewardAfterHidden(), RewardAdType::Regular, 0,
                              true}),
    [](const testing::TestParamInfo<WatchCase>& i) { return std::string(i.param.name); });

TEST_F(AdEventsTest, EveryRegularRewardCounts) {
    Ready();
    for (int i = 0; i < 3; ++i) {
        Watch(AdShowStep::Watch(), RewardAdType::Regular);
        Seconds(kLoadDelay + 0.1);
    }
    EXPECT_EQ(WatchedAds(), 3);
    EXPECT_EQ(storage->GetData(StorageCommonKeyType::RewardAd)->Read(), "3");
}

TEST_F(AdEventsTest, RemovedWithItsSceneItNoLongerListens) {
    AdEvents& e = Ready();
    E().Destroy(e.gameObject());
    Frame();
    EXPECT_EQ(RewardedEntry().OnRewardAdDismissed.ListenerCount(), 0u);
    Watch(AdShowStep::CloseEarly(), RewardAdType::Regular);  // must not reach the removed object
    EXPECT_TRUE(Toasts().empty());
}

}  // namespace
