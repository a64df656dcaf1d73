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

TEST_F(AdEventsTest, ARegularAdClosedEarlyToastsOthersDoNot) {
    Ready();
    Watch(AdShowStep::CloseEarly(), RewardAdType::Regular);
    EXPECT_EQ(Toasts(), std::vector<std::string>{kTooEarly});
    Seconds(1.0);
    Watch(AdShowStep::CloseEarly(), RewardAdType::PurchaseGems);
    Seconds(1.0);
    Watch(AdShowStep::Watch(), RewardAdType::Regular);
    EXPECT_EQ(Toasts().size(), 1u);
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
