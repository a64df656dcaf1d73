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

// The stored count cannot be read: counting the reward fails in the listener, and
// the game must still come back from the ad, sound and all, and show the next one.
TEST_F(AdEventsTest, ADamagedCountNeverLeavesTheGameFrozen) {
    SFXService* sound = &MakeSoundWithMusic();
    Ready();
    sound->Play("MenuMusic");
    int heard = 0;  // another listener of the SDK, subscribed after the entries
    provider->rewardedCallbacks.onAdReceivedReward.AddListener(
        this, [&](const std::string&, const eng::AdReward&, const eng::AdInfo&) { ++heard; });
    std::vector<RewardAdType> rewards;  // another listener of the entry, after AdEvents
    RewardedEntry().OnGetAdReward.AddListener(this, [&](RewardAdType t) { rewards.push_back(t); });
    Store().SetString("CK_RA", "not a number");

    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        ASSERT_TRUE(RewardedEntry().IsAdReady());
        Watch(AdShowStep::Watch(), RewardAdType::Regular);
        EXPECT_FALSE(provider->screen().has_value()) << "the ad closed";
        EXPECT_FLOAT_EQ(E().time().timeScale, 1.0f);
        EXPECT_FLOAT_EQ(sound->SFXVolume, 0.7f);
        EXPECT_FLOAT_EQ(sound->MusicVolume, 0.4f);
        EXPECT_FLOAT_EQ(sound->audioSources[0]->volume(), 0.4f);
        EXPECT_EQ(heard, showing);
        EXPECT_EQ(rewards, std::vector<RewardAdType>(static_cast<size_t>(showing), RewardAdType::Regular));
        EXPECT_EQ(RewardedEntry().rewardAdType, RewardAdType::None);
        Seconds(kLoadDelay + 0.1);
    }
    EXPECT_EQ(log.Count("The input string is not a valid integer."), 2);
    EXPECT_EQ(Store().GetString("CK_RA"), "not a number") << "the damaged value is left for a fix";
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
