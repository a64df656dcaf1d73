/*
 * Tests how the manager owns and finds its ad entries and starts them once the advertising SDK is
 * up. Entries come from a list given to StartManager or from settings through AddGameEntries, and
 * GetAd then looks them up by type and occasion. The scripted provider answers loads in the order
 * they are asked for, which lets a test tell from the results which entry asked first. The last
 * fixture runs the same manager on an engine without the ad layer's set-up.
 */
#include "services/app_lovin_manager.h"

#include <gtest/gtest.h>

#include "services/ad_fixture.h"

using eng::AdLoadStep;

namespace {

// Adds nothing of its own; it gives these tests the scripted provider and the manager helpers
// under a separate suite name.
class AdManagerTest : public testing_support::AdLayerTest {};

TEST_F(AdManagerTest, InitialisesTheEntriesInListOrderOnceTheSdkIsUp) {
    // Loads are answered in the order asked for: the entry listed first fails.
    provider->script().QueueLoads({AdLoadStep::Fail(), AdLoadStep::Fill()});
    auto inter = std::make_shared<AppLovinAdData>("i", AdType::Interstitial, AdOccasion::InterstitialOnDeath, "unit-i");
    AppLovinManager& m = StartManager({Rewarded(), inter});
    EXPECT_EQ(log.Count("MAX SDK Initialized"), 1);
    Seconds(kLoadDelay + 0.05);
    // One failed load means the rewarded entry took the first queued answer. With the order
    // reversed, the interstitial would have failed and the next check would break.
    EXPECT_EQ(m.GetAd(AdType::Rewarded, AdOccasion::Rewarded).retryAttempt, 1);
    EXPECT_TRUE(inter->IsAdReady());
    EXPECT_EQ(m.GetAd(AdType::Rewarded, AdOccasion::Rewarded).iosAdRegister.GetOsType(), OSType::IOS);
}

// Both interstitial entries hear every interstitial callback, whichever unit it names.
TEST_F(AdManagerTest, EntriesOfOneFormatShareItsCallbacks) {
    // The rewarded entry takes the first fill. One interstitial unit then fails and the other
    // fills, so the shared callbacks bring both interstitial entries a failure followed by a
    // success.
    provider->script().QueueLoads({AdLoadStep::Fill(), AdLoadStep::Fail(), AdLoadStep::Fill()});
    AppLovinManager& m = StartManager();
    AppLovinAdData& death = m.GetAd(AdType::Interstitial, AdOccasion::InterstitialOnDeath);
    AppLovinAdData& waves = m.GetAd(AdType::Interstitial, AdOccasion::InterstitialBetweenWaves);
    Seconds(kLoadDelay + 0.05);
    EXPECT_EQ(Toasts().size(), 2u) << "the one failure is handled by both entries";
    EXPECT_EQ(death.retryAttempt, 0) << "the other unit's load reset both";
    EXPECT_EQ(m.GetAd(AdType::Rewarded, AdOccasion::Rewarded).GetCurrentAdID(), "desktop-rewarded");

    // The shared failure was number 1 for both entries, so their retries come after 2 s; the load
    // delay on top lets those loads finish.
    Seconds(2.0 + kLoadDelay);
    ASSERT_TRUE(death.IsAdReady());
    death.ShowAd();
    EXPECT_FLOAT_EQ(E().time().timeScale, 0.0f);
    Seconds(kDuration + 0.1);
    EXPECT_FLOAT_EQ(E().time().timeScale, 1.0f);
    Seconds(kLoadDelay + 0.05);
    // Closing the ad reloads both entries, though just one of them was shown.
    EXPECT_TRUE(death.IsAdReady());
    EXPECT_TRUE(waves.IsAdReady());
}

TEST_F(AdManagerTest, GameEntriesTakeTheirUnitIdsAndDebugFlagFromSettings) {
    eng::Settings s;
    s.Set("ads.unit.rewarded", "r-1");
    s.Set("ads.unit.interstitial_on_death", "d-1");
    s.Set("ads.unit.interstitial_between_waves", "w-1");
    s.Set("ads.debug", "true");
    AppLovinManager& m = E().CreateObject("m").AddComponent<AppLovinManager>();
    // Called without running a frame, so unit ids and the debug flag must be in place as soon as
    // the entries are added.
    m.AddGameEntries(s);
    EXPECT_EQ(m.GetAd(AdType::Rewarded, AdOccasion::Rewarded).GetCurrentAdID(), "r-1");
    EXPECT_EQ(m.GetAd(AdType::Interstitial, AdOccasion::InterstitialOnDeath).GetCurrentAdID(), "d-1");
    EXPECT_EQ(m.GetAd(AdType::Interstitial, AdOccasion::InterstitialBetweenWaves).GetCurrentAdID(), "w-1");
    // The single debug setting reaches each registered entry, not just the rewarded one.
    for (auto& ad : m.AppLovinRegisteredAds) EXPECT_TRUE(ad->DebugAd);
}

TEST_F(AdManagerTest, FirstInstanceWinsAndSurvivesSceneLoads) {
    E().RegisterScene(0, "a", [](eng::Engine&) {});
    E().RegisterScene(1, "b", [](eng::Engine&) {});
    // The manager has to be created inside a loaded scene, or the later change of scene would
    // prove nothing about its survival.
    E().LoadSceneNow(0);
    AppLovinManager& first = StartManager();
    E().CreateObject("second").AddComponent<AppLovinManager>();
    Frames(2);
    EXPECT_EQ(AppLovinManager::Instance(), &first);
    EXPECT_EQ(E().FindObjectsOfType<AppLovinManager>().size(), 1u);
    // Still one line after two managers were added: the duplicate did not initialise the SDK a
    // second time.
    EXPECT_EQ(log.Count("MAX SDK Initialized"), 1);
    E().LoadScene(1);
    // The load requested above is carried out during the next frame, so the instance is checked
    // after it.
    Frame();
    EXPECT_EQ(AppLovinManager::Instance(), &first);
}

TEST_F(AdManagerTest, FirstMatchWinsWhenEntriesRepeat) {
    auto a = Rewarded();
    auto b = Rewarded();
    AppLovinManager& m = StartManager({a, b});
    // Compares addresses, because the two entries are equal in type and occasion and cannot be
    // told apart by value.
    EXPECT_EQ(&m.GetAd(AdType::Rewarded, AdOccasion::Rewarded), a.get());
}

// Built on the plain engine fixture, so the scripted provider is absent.
class NoAdFacility : public testing_support::EngineTest {};

TEST_F(NoAdFacility, TheLayerStaysOffAndNothingIsReady) {
    AppLovinManager& m = E().CreateObject("m").AddComponent<AppLovinManager>();
    m.AddGameEntries(eng::Settings{});
    Frames(3);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "no advertising SDK"));
    EXPECT_FALSE(log.Contains("MAX SDK Initialized"));
    // Entries are still registered and can be looked up, so callers need no special case when
    // there is no SDK.
    AppLovinAdData& ad = m.GetAd(AdType::Rewarded, AdOccasion::Rewarded);
    EXPECT_FALSE(ad.IsAdReady());
    ad.ShowRewardAd(RewardAdType::Regular);  // nothing to show: the game is not frozen
    EXPECT_FLOAT_EQ(E().time().timeScale, 1.0f);
}

}  // namespace
