// The revive offer on the lose screen: its countdown, the token, the rewarded ad,
// and the end of the run when nothing is chosen, over the real screens and run.
#include <gtest/gtest.h>

#include <string>

#include "platform/ads/ad_script.h"
#include "platform/ui/button.h"
#include "run/revive_manager.h"
#include "services/app_lovin_manager.h"
#include "ui/level_hud_fixture.h"

namespace {

// The tests call BuildLevel first, put stored values such as tokens or gems next, and call Die
// last, so the offer opens on the values they chose. Those that need an ad call StartAds before
// BuildLevel.
class ReviveTest : public testing_support::LevelHudTest {
protected:
    // A run whose hero dies at once; the lose screen with the offer is up.
    void Die() {
        // One hit far above the hero's vitals. The state is checked at once and the screen after
        // one more frame. A failed ASSERT leaves this helper but not the calling test.
        run->TakeDamage(10000.0f);
        ASSERT_EQ(run->reviveState, ReviveState::WaitForUser);
        Frame();
        ASSERT_TRUE(Shown("LoseScreen"));
    }
    int Tokens() { return StoredInt(StorageCommonKeyType::FreeRevive); }
    int Gems() { return StoredInt(StorageCommonKeyType::Currency); }
    // All three conditions also hold for a run that hasn't ended yet, so this says something about
    // a revive when asked after Die.
    bool Revived() const { return run->gameIsRunning && run->reviveState == ReviveState::NotStarted && !run->gameIsOver; }
};

TEST_F(ReviveTest, AnIgnoredOfferEndsTheRunAfterThreeSecondsAndCreditsGemsOnce) {
    BuildLevel();
    // 100 stored gems plus 5 reward and 7 loot gems make the 112 expected below.
    Put(StorageCommonKeyType::Currency, 100);
    run->RewardGems = 5;
    run->LootGems = 7;
    Die();
    EXPECT_EQ(TextOf("ReviveCounter"), "3");
    EXPECT_EQ(TextOf("ReviveKeyText"), "x0");
    EXPECT_TRUE(Shown("ReviveAdIcon"));
    // The steps fall between the counter's changes: 1.05 s is just past the first second, 1.05 +
    // 1.7 = 2.75 s is still inside the offer, and another 0.5 s gives 3.25 s, past its end.
    Seconds(1.05);
    EXPECT_EQ(TextOf("ReviveCounter"), "2");
    Seconds(1.7);
    EXPECT_FALSE(run->gameIsOver) << "still counting at 2.75 s";
    Seconds(0.5);
    EXPECT_TRUE(run->gameIsOver);
    EXPECT_EQ(E().FindObjectOfType<ReviveManager>(true)->counter, 0);
    EXPECT_FALSE(Shown("ReviveCounter")) << "the countdown goes with the offer";
    EXPECT_EQ(Gems(), 112);
    // The size is asserted first, because indexing an empty list on the next line would be
    // undefined.
    ASSERT_EQ(Events("revive_declined").size(), 1u);
    EXPECT_EQ(Events("revive_declined")[0]["reason"], "countdown");

    // The offer has gone from the screen; the way home is there instead.
    EXPECT_FALSE(Shown("ReviveButton"));
    EXPECT_TRUE(Shown("HomeButton"));
    Seconds(5.0);
    // Crediting a second time would show as 124.
    EXPECT_EQ(Gems(), 112) << "credited once";
}

TEST_F(ReviveTest, ATokenRevivesInTheNextFrameWithFullVitals) {
    BuildLevel();
    Put(StorageCommonKeyType::FreeRevive, 2);
    Die();
    EXPECT_EQ(TextOf("ReviveKeyText"), "x2");
    EXPECT_FALSE(Shown("ReviveAdIcon"));
    Click("ReviveButton");
    // The token is gone and the run is live again as soon as Click returns, with no further
    // waiting.
    EXPECT_EQ(Tokens(), 1);
    EXPECT_TRUE(Revived());
    // Compared with the maximums' final values, so a revive that gave back part of the health or
    // left the shield empty would fail.
    EXPECT_FLOAT_EQ(run->HP, run->MaxHP.finalValue);
    EXPECT_FLOAT_EQ(run->Shield, run->MaxShield.finalValue);
    EXPECT_TRUE(Shown("GameScreen"));
    EXPECT_FALSE(Shown("LoseScreen"));
    ASSERT_EQ(Events("revive_taken").size(), 1u);
    EXPECT_EQ(Events("revive_taken")[0]["by"], "token");

    // The countdown of the closed offer ends nothing.
    Seconds(4.0);
    // Four seconds is longer than the whole offer, so a countdown left running from it would have
    // ended the run by now.
    EXPECT_TRUE(Revived());
}

TEST_F(ReviveTest, ADoubleClickSpendsOneToken) {
    BuildLevel();
    Put(StorageCommonKeyType::FreeRevive, 2);
    Die();
    eng::Object* button = E().Find("ReviveButton");
    // The centre is taken while the button is still up, so the second press lands on the same spot
    // after the first has closed the offer.
    const eng::Vector2 at = button->GetComponent<eng::RectTransform>()->worldRect().center();
    input->PointerPress(at);
    input->PointerRelease(at);
    Frame();
    input->PointerPress(at);
    input->PointerRelease(at);
    Frame();
    // And a press that reaches the button while the revive is pending.
    run->reviveState = ReviveState::Revive;
    // Invoking the handler directly goes round the pointer and the hidden screen, so the handler
    // itself must turn down a click in the Revive state. The state is set by hand for this and put
    // back afterwards.
    button->GetComponent<eng::Button>()->onClick.Invoke();
    run->reviveState = ReviveState::NotStarted;
    // From two tokens, three attempts have spent one.
    EXPECT_EQ(Tokens(), 1);
    EXPECT_EQ(Events("revive_taken").size(), 1u);
}

TEST_F(ReviveTest, AnAdWatchedDuringTheFirstOfferRevives) {
    StartAds();
    BuildLevel();
    Die();
    Click("ReviveButton");
    // With no token stored, the same button goes to the ad. The run waits in this state until the
    // ad ends, and the limit below is the ad's length plus two seconds.
    EXPECT_EQ(run->reviveState, ReviveState::WaitForAdComplete);
    ASSERT_TRUE(provider->screen().has_value());
    ASSERT_TRUE(Until([&] { return Revived(); }, kAdDuration + 2.0));
    // The ad revives directly and leaves no token behind in the store.
    EXPECT_EQ(Tokens(), 0);
    ASSERT_EQ(Events("revive_taken").size(), 1u);
    EXPECT_EQ(Events("revive_taken")[0]["by"], "ad");
    EXPECT_TRUE(Shown("GameScreen"));
    Seconds(4.0);
    EXPECT_TRUE(Revived()) << "the countdown that went on after the ad ends nothing";
}

TEST_F(ReviveTest, ClosingTheAdEarlyEndsTheRun) {
    StartAds();
    BuildLevel();
    // The outcome is queued before the click, so the show that the click starts is the one closed
    // early.
    provider->script().QueueShow(eng::AdShowStep::CloseEarly());
    Die();
    Click("ReviveButton");
    ASSERT_TRUE(Until([&] { return run->gameIsOver; }, kAdDuration + 2.0));
    // Giving up the ad counts as declining, with its own reason, and the player doesn't return to
    // the offer.
    EXPECT_EQ(Events("revive_declined")[0]["reason"], "ad_closed");
    EXPECT_TRUE(Events("revive_taken").empty());
}

TEST_F(ReviveTest, AnAdThatFailsToShowLeavesTheOfferOpen) {
    StartAds();
    BuildLevel();
    provider->script().QueueShow(eng::AdShowStep::DisplayFail());
    Die();
    Click("ReviveButton");
    // A failed display has to leave the waiting state within a second. The next check tells a
    // return to the offer from the other ways out, a revive or the end of the run.
    ASSERT_TRUE(Until([&] { return run->reviveState != ReviveState::WaitForAdComplete; }, 1.0));
    EXPECT_EQ(run->reviveState, ReviveState::WaitForUser);
    // Left alone, the offer runs out as any other.
    ASSERT_TRUE(Until([&] { return run->gameIsOver; }, 4.0));
}

TEST_F(ReviveTest, WithNoAdReadyThePlayerIsToldAndTheOfferGoesOn) {
    BuildLevel();  // no ad manager
    Die();
    Click("ReviveButton");
    EXPECT_EQ(run->reviveState, ReviveState::WaitForUser);
    // The whole list is compared, so one click must give exactly one toast.
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"No ad is ready yet. Try again in a moment."}));
    // The click neither stops the countdown nor ends the run early by itself; the offer's three
    // seconds fit within the four allowed.
    ASSERT_TRUE(Until([&] { return run->gameIsOver; }, 4.0)) << "never stuck";
}

TEST_F(ReviveTest, DeclineEndsTheRunAtOnce) {
    BuildLevel();
    Put(StorageCommonKeyType::FreeRevive, 3);
    Die();
    Click("NoThanksButton");
    Frame();
    EXPECT_TRUE(run->gameIsOver);
    // Declining leaves the tokens as they were, even though a revive could have been paid for.
    EXPECT_EQ(Tokens(), 3);
    EXPECT_EQ(Events("revive_declined")[0]["reason"], "declined");
}

TEST_F(ReviveTest, ARegularAdRewardWhileAliveNeitherRevivesNorEnds) {
    StartAds();
    BuildLevel();
    // The ad is started directly, outside any offer, with the Regular reward type, so its reward
    // must not be taken for a revive.
    AppLovinManager::Instance()->GetAd(AdType::Rewarded, AdOccasion::Rewarded).ShowRewardAd(RewardAdType::Regular);
    ASSERT_TRUE(Until([&] { return !provider->screen().has_value(); }, kAdDuration + 2.0));
    // One more frame after the ad has closed gives a late reaction to the reward the chance to
    // show.
    Frame();
    EXPECT_EQ(run->reviveState, ReviveState::NotStarted);
    EXPECT_TRUE(run->gameIsRunning);
    EXPECT_FALSE(run->gameIsOver);
}

TEST_F(ReviveTest, DyingAgainOpensTheSameOffer) {
    BuildLevel();
    Put(StorageCommonKeyType::FreeRevive, 1);
    Die();
    Click("ReviveButton");
    ASSERT_TRUE(Revived());
    // Half an offer's length passes before the second death, so a countdown carried over from the
    // first offer would not stand at 3 below.
    Seconds(1.5);
    Die();
    EXPECT_EQ(TextOf("ReviveCounter"), "3");
    // The single token went on the first revive, so the second offer falls back to the ad.
    EXPECT_EQ(TextOf("ReviveKeyText"), "x0");
    EXPECT_TRUE(Shown("ReviveAdIcon"));
    EXPECT_TRUE(Shown("ReviveButton"));
    EXPECT_EQ(Events("revive_offered").size(), 2u);
    Seconds(3.2);
    EXPECT_TRUE(run->gameIsOver);
}

TEST_F(ReviveTest, ADamagedTokenCountIsReportedOnceAndCountsAsNone) {
    BuildLevel();
    // Written raw, because the text is no number and the usual way of storing a count couldn't
    // produce it.
    PutRaw(StorageCommonKeyType::FreeRevive, "###");
    Die();
    EXPECT_EQ(TextOf("ReviveKeyText"), "x0");
    Click("ReviveButton");  // no token: the ad, and no ad here
    EXPECT_EQ(run->reviveState, ReviveState::WaitForUser);
    // The unreadable text is still in the store: neither showing the offer nor clicking replaced
    // it with a zero.
    EXPECT_EQ(Store().GetString(StorageService::Instance()->GetData(StorageCommonKeyType::FreeRevive)->Key(), ""), "###");
    // Both the label and the click depend on the count, yet the log holds a single message.
    EXPECT_EQ(log.Count("stored free revives cannot be read"), 1);
    ASSERT_TRUE(Until([&] { return run->gameIsOver; }, 4.0));
}

}  // namespace

// The offer is a modal over the whole screen from the fall to the end of its three
// seconds, its ring running out with the time left.
TEST_F(ReviveTest, TheModalCoversTheScreenForTheWholeOffer) {
    BuildLevel();
    Die();
    const auto* revive = E().FindObjectOfType<ReviveManager>(true);
    ASSERT_NE(revive, nullptr);
    // One above a full ring, so the first reading passes the strict comparison even with every
    // tick lit.
    int lastLit = ReviveManager::kRingTicks + 1;
    // Twelve looks, from 0 to 2.75 s. A step of 0.25 is exact in binary, so t gathers no rounding
    // error.
    for (double t = 0.0; t < 2.9; t += 0.25) {
        ASSERT_TRUE(Shown("ReviveControls")) << "at " << t << " s";
        ASSERT_TRUE(Shown("ReviveButton")) << "at " << t << " s";
        eng::Rect dim = eng::EnsureRect(*E().Find("ReviveDim")).worldRect();
        EXPECT_FLOAT_EQ(dim.width, 1080.0f);
        EXPECT_FLOAT_EQ(dim.height, 1920.0f);
        const int lit = revive->litRingTicks();
        // The count must fall at each quarter second, not just at each whole one. Twelve falling
        // values above 0 need a ring of at least twelve ticks.
        EXPECT_LT(lit, lastLit) << "the ring runs out at " << t << " s";
        EXPECT_GT(lit, 0) << "at " << t << " s";
        lastLit = lit;
        Seconds(0.25);
    }
    // The loop's twelve waits add up to 3.0 s, right at the offer's end; 0.3 s more takes the
    // check clearly past it.
    Seconds(0.3);
    EXPECT_TRUE(run->gameIsOver);
    EXPECT_FALSE(Shown("ReviveControls"));
    // The end controls take the place of the offer, so the player isn't left on a bare lose
    // screen.
    EXPECT_TRUE(Shown("LoseEndControls"));
}
