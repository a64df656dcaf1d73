/*
 * Drives a single ad entry through loading, retrying, showing and closing on the scripted
 * provider, and checks what the rest of the game sees: events, toasts, log lines, time scale and
 * sound volumes. A test queues load and show steps, starts the manager, and advances frames so
 * that the provider's callbacks reach the entry. Steps are consumed in order, so a load step must
 * be queued before the load it is meant for begins. The first load begins inside StartManager,
 * later ones after a hidden ad, a display failure or a retry delay.
 */
#include "services/app_lovin_ad_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/sfx_service.h"
#include "persistence/string_extensions.h"
#include "platform/audio/audio_source.h"
#include "services/ad_fixture.h"

using eng::AdLoadStep;
using eng::AdShowStep;
using Strings = std::vector<std::string>;

namespace {

class AdEntryTest : public testing_support::AdLayerTest {
protected:
    // A manager with the one rewarded entry, loaded and ready.
    AppLovinAdData& ReadyRewarded(bool debug = false) {
        // StartManager runs just two frames, far less than the 0.5 s load delay, so the recorder
        // is attached before the ad becomes ready and no showing can be missed.
        StartManager({Rewarded(debug)});
        AppLovinAdData& ad = RewardedEntry();
        RecordEvents(ad);
        Seconds(kLoadDelay + 0.05);
        EXPECT_TRUE(ad.IsAdReady());
        return ad;
    }
    // Shows for `purpose` and runs until the scripted showing is over.
    void ShowAndFinish(AppLovinAdData& ad, RewardAdType purpose) {
        ad.ShowRewardAd(purpose);
        // The 0.1 s margin gets past the close but stays below the 0.5 s load delay. On return the
        // next ad is therefore still loading, and callers that need it wait kLoadDelay + 0.05
        // more.
        Seconds(kDuration + 0.1);
    }
};

// The retry chain: each failure waits 2^min(6, n) s, a success starts again at 2.
TEST_F(AdEntryTest, LoadFailuresBackOffAndASuccessResetsTheChain) {
    // Four failures give delays of 2, 4, 8 and 16 s, the fill ends the chain, and the last failure
    // is kept for the load that follows the showing.
    provider->script().QueueLoads({AdLoadStep::Fail(), AdLoadStep::Fail(), AdLoadStep::Fail(), AdLoadStep::Fail(),
                                   AdLoadStep::Fill(), AdLoadStep::Fail()});
    StartManager({Rewarded()});
    AppLovinAdData& ad = RewardedEntry();

    // A toast appears when a load fails, so the gap between two toasts is one retry delay plus one
    // load: 2 + 0.5 = 2.5 s for the first pair. Times are sampled per frame, hence the tolerance
    // of one and a half frames.
    std::vector<double> at;
    for (size_t n = 1; n <= 4; ++n) at.push_back(RunUntilToasts(n));
    EXPECT_EQ(Toasts(), (Strings{"Ad failed to load. Retrying in 2 seconds...", "Ad failed to load. Retrying in 4 seconds...",
                                 "Ad failed to load. Retrying in 8 seconds...",
                                 "Ad failed to load. Retrying in 16 seconds..."}));
    // The next load starts only once the delay is over, then takes the load delay.
    const double frame = kFrame * 1.5;
    EXPECT_NEAR(at[1] - at[0], 2 + kLoadDelay, frame);
    EXPECT_NEAR(at[2] - at[1], 4 + kLoadDelay, frame);
    EXPECT_NEAR(at[3] - at[2], 8 + kLoadDelay, frame);
    EXPECT_EQ(ad.retryAttempt, 4);

    // Waits out the fourth delay and the load after it, which takes the queued fill.
    Seconds(16 + kLoadDelay + 0.1);
    EXPECT_TRUE(ad.IsAdReady());
    EXPECT_EQ(ad.retryAttempt, 0);
    ShowAndFinish(ad, RewardAdType::Regular);  // hidden loads the next ad at once: it fails
    RunUntilToasts(5, 5.0);
    // RunUntilToasts also returns when its limit runs out, so the count has to be checked before
    // the last toast is taken for the new one.
    ASSERT_EQ(Toasts().size(), 5u);
    EXPECT_EQ(Toasts().back(), "Ad failed to load. Retrying in 2 seconds...");
}

TEST_F(AdEntryTest, FromTheSixthFailureOnEveryRetryWaits64Seconds) {
    for (int i = 0; i < 8; ++i) provider->script().QueueLoad(AdLoadStep::Fail(eng::AdErrorCode::NetworkError));
    StartManager({Rewarded()});
    double sixth = 0.0;
    for (size_t n = 1; n <= 8; ++n) {
        double t = RunUntilToasts(n);
        if (n == 6) sixth = t;
        // The sixth failure is the first to reach the cap, 2^6 = 64. The seventh toast comes 64.5
        // s later, and an uncapped eighth would announce 256 s.
        if (n == 7) {
            EXPECT_NEAR(t - sixth, 64 + kLoadDelay, kFrame * 1.5);
        }
    }
    Strings expected;
    for (int s : {2, 4, 8, 16, 32, 64, 64, 64})
        expected.push_back("Ad failed to load. Retrying in " + std::to_string(s) + " seconds...");
    EXPECT_EQ(Toasts(), expected);
    // A huge attempt number is capped before the power is taken: min(6, 1000) = 6 gives 64.
    EXPECT_EQ(AppLovinAdData::RetryDelaySeconds(1000), 64);
}

struct ShowCase {
    const char* name;
    AdShowStep step;
    RewardAdType purpose;
    // Expected recorder lines in the order they are raised; the order matters when a reward
    // arrives after the dismissal.
    Strings events;
    bool grantedAfter = false;  // a late reward is left granted until the next showing
};

// A failing case is reported by its name, not by its bytes.
void PrintTo(const ShowCase& c, std::ostream* os) { *os << c.name; }


class RewardedShowings : public AdEntryTest, public testing::WithParamInterface<ShowCase> {};

TEST_P(RewardedShowings, RaiseOneEventWithThePurposeAndClearIt) {
    const ShowCase& c = GetParam();
    AppLovinAdData& ad = ReadyRewarded();
    provider->script().QueueShow(c.step);
    ShowAndFinish(ad, c.purpose);
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(ad.rewardAdType, RewardAdType::None);
    EXPECT_EQ(ad.RewardGranted, c.grantedAfter);
    EXPECT_FLOAT_EQ(E().time().timeScale, 1.0f);
    // No AdEvents component exists in this fixture, so even an early close pushes no toast: the
    // entry itself just raises the event.
    EXPECT_TRUE(Toasts().empty());
    Seconds(kLoadDelay + 0.05);
    EXPECT_TRUE(ad.IsAdReady()) << "the next ad is loaded when the last one is hidden";
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, RewardedShowings,
    testing::Values(
        ShowCase{"Watched", AdShowStep::Watch(), RewardAdType::PurchaseGems, {"reward PurchaseGems"}},
        ShowCase{"ClosedEarly", AdShowStep::CloseEarly(), RewardAdType::Regular, {"dismissed Regular"}},
        // The late reward finds the purpose already cleared: no listener acts on None.
        ShowCase{"RewardAfterHidden", AdShowStep::RewardAfterHidden(), RewardAdType::PurchaseLevel,
                 {"dismissed PurchaseLevel", "reward None"}, true}),
    [](const testing::TestParamInfo<ShowCase>& i) { return std::string(i.param.name); });

TEST_F(AdEntryTest, TheGameIsFrozenWhileTheAdShowsEvenIfItWasPausedBefore) {
    AppLovinAdData& ad = ReadyRewarded();
    // With the scale already 0, the showing can finish only if it runs on unscaled time.
    E().SetTimeScale(0.0f);  // paused between waves
    ad.ShowRewardAd(RewardAdType::Regular);
    EXPECT_FLOAT_EQ(E().time().timeScale, 0.0f);
    double scaledBefore = E().time().time;
    Seconds(kDuration * 0.5);
    EXPECT_FLOAT_EQ(E().time().timeScale, 0.0f);
    EXPECT_DOUBLE_EQ(E().time().time, scaledBefore) << "scaled time stands still";
    Seconds(kDuration * 0.5 + 0.1);
    EXPECT_EQ(events, Strings{"reward Regular"});
    EXPECT_FLOAT_EQ(E().time().timeScale, 1.0f) << "resuming always sets 1";
}

TEST_F(AdEntryTest, SoundIsSilentWhileTheAdShowsAndTheStoredVolumesReturn) {
    // Created before ReadyRewarded, whose frames start the service; Play needs it started.
    SFXService* sound = &MakeSoundWithMusic();
    AppLovinAdData& ad = ReadyRewarded();
    sound->Play("MenuMusic");
    eng::AudioSource& musicSource = *sound->audioSources[0];
    ASSERT_TRUE(musicSource.isPlaying());
    EXPECT_FLOAT_EQ(musicSource.volume(), 0.4f) << "the stored music volume applies from the start";

    ad.ShowRewardAd(RewardAdType::Regular);
    EXPECT_FLOAT_EQ(sound->SFXVolume, 0.0f);
    EXPECT_FLOAT_EQ(sound->MusicVolume, 0.0f);
    EXPECT_FLOAT_EQ(musicSource.volume(), 0.0f) << "the music already playing is silenced too";
    // Storage now differs from the 0.7 in use before the ad, so 0.9 afterwards proves that
    // resuming reads storage again instead of restoring a remembered value.
    storage->GetData(StorageCommonKeyType::SoundSFXSettings)->Write(0.9f);  // what storage says wins
    Seconds(kDuration + 0.1);
    EXPECT_FLOAT_EQ(sound->SFXVolume, 0.9f);
    EXPECT_FLOAT_EQ(sound->MusicVolume, 0.4f);
    EXPECT_FLOAT_EQ(musicSource.volume(), 0.4f);
}

TEST_F(AdEntryTest, UnreadableStoredVolumesDoNotKeepTheGameFrozen) {
    E().Build([&] { E().CreateObject("SFXService").AddComponent<SFXService>(); });
    AppLovinAdData& ad = ReadyRewarded();
    // Written once the service is running, so the bad text is first met when the ad closes and the
    // volumes are read back. The reward event and the next load must still follow.
    storage->GetData(StorageCommonKeyType::SoundMusicSettings)->Write("loud");
    ShowAndFinish(ad, RewardAdType::PurchaseGems);
    EXPECT_FLOAT_EQ(E().time().timeScale, 1.0f);
    // The unreadable volume plays at its default, named once.
    EXPECT_FLOAT_EQ(SFXService::Instance()->MusicVolume,
                    Vantorel::CommonTools::StringExtensions::ToFloat(
                        storage->GetData(StorageCommonKeyType::SoundMusicSettings)->defaultValue));
    EXPECT_EQ(log.Count("'CK_SM'"), 1);
    EXPECT_EQ(events, Strings{"reward PurchaseGems"});
    Seconds(kLoadDelay + 0.05);
    EXPECT_TRUE(ad.IsAdReady());
}

TEST_F(AdEntryTest, ShowWithNothingLoadedDoesNothing) {
    // This entry is never registered or initialized, so it has no loaded ad to show and must leave
    // the time scale alone.
    auto early = Rewarded();  // asked before the SDK has started
    EXPECT_FALSE(early->IsAdReady());
    early->ShowRewardAd(RewardAdType::Regular);
    EXPECT_FLOAT_EQ(E().time().timeScale, 1.0f);

    StartManager({Rewarded()});
    AppLovinAdData& ad = RewardedEntry();
    RecordEvents(ad);
    ASSERT_FALSE(ad.IsAdReady());  // still loading
    ad.ShowRewardAd(RewardAdType::PurchaseSpins);
    EXPECT_FLOAT_EQ(E().time().timeScale, 1.0f);
    // Long enough for the pending load to finish and a whole showing to pass, so a request that
    // was merely postponed would show up here.
    Seconds(kDuration + 1.0);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(Toasts().empty());
    EXPECT_FLOAT_EQ(E().time().timeScale, 1.0f);
    EXPECT_FALSE(provider->screen().has_value());
    // ShowRewardAd stores the purpose even when no ad is ready, and with no showing there is no
    // close to clear it.
    EXPECT_EQ(ad.rewardAdType, RewardAdType::PurchaseSpins) << "the purpose stays until the next showing";
}

TEST_F(AdEntryTest, DisplayFailureResumesReloadsAndToastsWithoutAnEvent) {
    AppLovinAdData& ad = ReadyRewarded(/*debug=*/true);
    provider->script().QueueShow(AdShowStep::DisplayFail(eng::AdErrorCode::InternalError));
    ad.ShowRewardAd(RewardAdType::Regular);
    EXPECT_FLOAT_EQ(E().time().timeScale, 0.0f);
    // The game freezes as soon as the showing is requested; the failure is reported in the next
    // frame and lifts the freeze.
    Frame();
    EXPECT_FLOAT_EQ(E().time().timeScale, 1.0f);
    EXPECT_EQ(Toasts(), Strings{"Ad Failed To Display"});
    EXPECT_TRUE(log.Contains(" Ad failed to display with error code: InternalError"));
    // Unlike a normal close, a display failure leaves the purpose set.
    EXPECT_EQ(ad.rewardAdType, RewardAdType::Regular);
    Seconds(kLoadDelay + 0.05);
    EXPECT_TRUE(ad.IsAdReady());
    EXPECT_TRUE(events.empty());
}

TEST_F(AdEntryTest, DebugLinesCarryTheEntrysInfoBlockOnlyWhenDebugIsSet) {
    ReadyRewarded(/*debug=*/true);
    const std::string loaded =
        "<color= yellow>Ad Manager Debug:  </color>ad loaded"
        "\n<color=green>Name:</color>   Rewarded"
        "\n<color=green>Ad Type:</color>   Rewarded"
        "\n<color=green>Ad Occasion:</color>   Rewarded"
        "\n<color=green>OS Type:</color>   Android"
        "\n<color=green>Ad Unit Id:</color>   unit-r";
    // Compares whole entries, so the order and spacing of the info block count; a substring search
    // would let extra text through.
    bool found = false;
    for (const eng::LogEntry& e : log.entries()) found |= e.text == loaded;
    EXPECT_TRUE(found);

    AppLovinAdData& ad = RewardedEntry();
    provider->script().QueueShow(AdShowStep::CloseEarly());
    // The first load is already done, so this step goes to the reload after the close. It fails
    // 0.5 s later, after ShowAndFinish has returned, hence the further wait below.
    provider->script().QueueLoad(AdLoadStep::Fail(eng::AdErrorCode::Timeout));  // the load after hidden
    ShowAndFinish(ad, RewardAdType::Regular);
    for (const char* line : {"ad displayed", "Ad dismissed"}) EXPECT_EQ(log.Count(line), 1) << line;
    Seconds(kLoadDelay + 0.05);
    EXPECT_TRUE(log.Contains("Ad failed to load with error code: Timeout"));
}

TEST_F(AdEntryTest, NoDebugLinesWithoutDebugAd) {
    AppLovinAdData& ad = ReadyRewarded(false);
    ShowAndFinish(ad, RewardAdType::Regular);
    EXPECT_FALSE(log.Contains("Ad Manager Debug"));
}

TEST_F(AdEntryTest, MisusesFailWithTheirErrors) {
    AppLovinManager& m = StartManager();
    AppLovinAdData& inter = m.GetAd(AdType::Interstitial, AdOccasion::InterstitialOnDeath);
    // Caught by hand because the message matters too; EXPECT_THROW checks the type alone.
    try {
        inter.ShowRewardAd(RewardAdType::Regular);
        ADD_FAILURE() << "an interstitial showed a rewarded ad";
    } catch (const AdNotSupportedError& e) {
        EXPECT_STREQ(e.what(), "Interstitial Ads don't support rewards");
    }
    EXPECT_THROW(inter.OnAdReceivedRewardEvent("u", {}, {}), AdNotSupportedError);
    // Both refusals come before the game is frozen, so a misuse cannot leave it paused.
    EXPECT_FLOAT_EQ(E().time().timeScale, 1.0f);

    try {
        // Both values occur among the registered entries but not together; GetAd matches the pair.
        m.GetAd(AdType::Rewarded, AdOccasion::InterstitialOnDeath);
        ADD_FAILURE() << "found an entry that is not registered";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Ad not found");
    }

    // The cast yields a type that neither InitializeAd nor IsAdReady handles. The entry is called
    // directly, without being registered with the manager.
    auto odd = std::make_shared<AppLovinAdData>("odd", static_cast<AdType>(7), AdOccasion::Rewarded, "u");
    EXPECT_THROW(odd->InitializeAd(E().GetSystem<eng::Advertising>()->sdkHandle()), AdNotImplementedError);
    EXPECT_THROW(odd->IsAdReady(), AdNotImplementedError);
}

}  // namespace
