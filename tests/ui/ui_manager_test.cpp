// The heads-up display over a real run: texts in their formats, the bars, the
// trailing shield fill, and the screens the run and the controls switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "levels/level_manager.h"
#include "levels/level_state.h"
#include "ui/level_hud_fixture.h"
#include "ui/text_animation.h"
#include "ui/ui_manager.h"

namespace {

using testing_support::LevelHudTest;

class UIManagerTest : public LevelHudTest {
protected:
    // This dereferences level.hud, so BuildLevel has to come first; the tests below call it before
    // they use Hud().
    UIManager& Hud() { return *level.hud; }
    float Fill(const eng::WeakRef<eng::Image>& image) { return image->fillAmount(); }
};

struct TimeCase {
    float seconds;
    const char* text;
};

class FormatTimeTest : public ::testing::TestWithParam<TimeCase> {};

// Seconds are cut down, not rounded: 59.9 reads "0:59", where rounding would jump to "1:00".
// Minutes carry no leading zero (75 gives "1:15") and seconds are padded to two digits (5 gives
// "0:05").
TEST_P(FormatTimeTest, MinutesThenTwoDigitSeconds) {
    EXPECT_EQ(UIManager::FormatTime(GetParam().seconds), GetParam().text);
}

// The case name is ten times the seconds, since gtest names must be unique and may not hold a dot:
// 59.9 becomes "s599".
INSTANTIATE_TEST_SUITE_P(Texts, FormatTimeTest,
                         ::testing::Values(TimeCase{75, "1:15"}, TimeCase{0, "0:00"}, TimeCase{5, "0:05"},
                                           TimeCase{59.9f, "0:59"}, TimeCase{600, "10:00"}, TimeCase{3599, "59:59"}),
                         [](const auto& c) { return "s" + std::to_string(static_cast<int>(c.param.seconds * 10)); });

TEST_F(UIManagerTest, WaveAndTimerTextsFollowTheRunsEvents) {
    // Ten waves of 80 seconds, so before any event is sent the timer already reads 1:20 and the
    // total is 10.
    StateManager& r = BuildLevel(std::vector<Wave>(10, Wave{80, 2.0f}));
    EXPECT_EQ(TextOf("WaveText"), "1");
    EXPECT_EQ(TextOf("WaveOfTotalText"), "1/10");
    EXPECT_EQ(TextOf("TimerText"), "1:20");

    // CurrentWave counts from zero while the texts count from one, so 2 is shown as "3" and
    // "3/10". The events are invoked by hand, which checks the HUD's listeners without playing the
    // waves.
    r.CurrentWave = 2;
    r.onWaveUpdated.Invoke(2);
    r.onTimerUpdated.Invoke(75);
    EXPECT_EQ(TextOf("WaveText"), "3");
    EXPECT_EQ(TextOf("WaveOfTotalText"), "3/10");
    EXPECT_EQ(TextOf("TimerText"), "1:15");

    // The flag alone sends no event, so the same wave number is sent again to have the total
    // rewritten with the endless sign.
    r.endlessMode = true;
    r.onWaveUpdated.Invoke(2);
    EXPECT_EQ(TextOf("WaveOfTotalText"), "3/∞");

    // The boss wave has no time limit, whatever seconds come.
    r.IsBossWave = true;
    // Without the boss flag, 42 would read "0:42".
    r.onTimerUpdated.Invoke(42);
    EXPECT_EQ(TextOf("TimerText"), "∞");
}

struct ProgressCase {
    float percent;
    float difficulty;
    float width;
    const char* text;
    bool levelUpWaiting = false;
};

class ProgressBarTest : public UIManagerTest, public ::testing::WithParamInterface<ProgressCase> {};

// One coin event is sent after the run's fields are set, and the bar, its figures, the coin and
// level texts and the marker are expected to follow from it. The width uses the unrounded percent
// and ignores the difficulty: 35.5 × 2.76 = 97.98, although the text shows 35. The marker compares
// the unrounded percent too: 99.5 leaves it hidden and 100 shows it.
TEST_P(ProgressBarTest, WidthAndFigures) {
    StateManager& r = BuildLevel();
    r.LevelProgressInPercent = GetParam().percent;
    r.LevelProgressDifficulty = GetParam().difficulty;
    r.CurrentLevel = 4;
    r.onCoinCollected.Invoke(1234);
    eng::RectTransform* bar = Hud().levelProgressRect.get();
    EXPECT_FLOAT_EQ(bar->size().x, GetParam().width);
    EXPECT_FLOAT_EQ(bar->size().y, 50.0f);
    EXPECT_EQ(TextOf("LevelProgressText"), GetParam().text);
    EXPECT_EQ(TextOf("CoinText"), "1234");
    EXPECT_EQ(TextOf("LevelText"), "4");
    EXPECT_EQ(Hud().levelUpWaitingMarker->activeSelf(), GetParam().levelUpWaiting);
}

// The bar grows 2.76 per percent but stops at 100 (so it is full from about 36 %).
INSTANTIATE_TEST_SUITE_P(Cases, ProgressBarTest,
                         ::testing::Values(ProgressCase{20, 1, 55.2f, "20/100"}, ProgressCase{50, 1, 100, "50/100"},
                                           ProgressCase{0, 1, 0, "0/100"},
                                           // Integer parts multiplied: 35 × 1, over 1.5 × 100.
                                           ProgressCase{35.5f, 1.5f, 97.98f, "35/150"},
                                           // A level-up held back for the wave's end: past the total, marked.
                                           ProgressCase{160, 1, 100, "160/100", true},
                                           ProgressCase{100, 1, 100, "100/100", true},
                                           ProgressCase{99.5f, 1, 100, "99/100", false}),
                         [](const auto& c) { return "p" + std::to_string(c.index); });

struct ValueCase {
    float value, max;
    const char* health;
    const char* shield;
};

class BarValueTest : public ::testing::TestWithParam<ValueCase> {};

// Points are rounded up, so 82.4 reads 83 and 0.3 reads 1. Values below zero are shown as 0, and a
// maximum of 0 gives "0/0". The two functions differ only in the "HP " prefix for these cases.
TEST_P(BarValueTest, WholePointsOfTheMaximum) {
    EXPECT_EQ(UIManager::HealthValue(GetParam().value, GetParam().max), GetParam().health);
    EXPECT_EQ(UIManager::ShieldValue(GetParam().value, GetParam().max), GetParam().shield);
}

INSTANTIATE_TEST_SUITE_P(Texts, BarValueTest,
                         ::testing::Values(ValueCase{83, 100, "HP 83/100", "83/100"},
                                           // A sliver left still reads as alive.
                                           ValueCase{0.3f, 100, "HP 1/100", "1/100"},
                                           ValueCase{82.4f, 100, "HP 83/100", "83/100"},
                                           ValueCase{0, 100, "HP 0/100", "0/100"},
                                           ValueCase{-5, 100, "HP 0/100", "0/100"},
                                           ValueCase{0, 0, "HP 0/0", "0/0"}),
                         [](const auto& c) { return "v" + std::to_string(c.index); });

TEST_F(UIManagerTest, TheBarsShowTheirValuesAsTheRunChanges) {
    StateManager& r = BuildLevel();
    // The maximum and the current value are written straight into the run, which tells the HUD
    // nothing here; setHealthUI then redraws both bars.
    r.MaxHP.finalValue = 100;
    r.HP = 100;
    r.MaxShield.finalValue = 50;
    r.Shield = 50;
    Hud().setHealthUI();
    EXPECT_EQ(TextOf("HealthValueText"), "HP 100/100");
    EXPECT_EQ(TextOf("ShieldValueText"), "50/50");

    r.Shield = 42;
    // The argument is the damage just taken, and the run's Shield must already be lowered (50 − 8
    // = 42) when this is called. The figure shown is the run's own value.
    Hud().UpdateShield(8);
    EXPECT_EQ(TextOf("ShieldValueText"), "42/50");
    r.HP = 83;
    // Zero damage is passed although HP fell by 17: the text must come from the run's HP, not from
    // the argument.
    Hud().UpdateHealthBar(0);
    EXPECT_EQ(TextOf("HealthValueText"), "HP 83/100");
}

TEST_F(UIManagerTest, TheWaitingLevelUpMarkerBeatsOnRealTime) {
    StateManager& r = BuildLevel();
    // Anything from 100 up counts as a level-up waiting; the coin event below makes the HUD look
    // at the new value.
    r.LevelProgressInPercent = 160;
    r.onCoinCollected.Invoke(0);
    eng::Object& marker = *Hud().levelUpWaitingMarker;
    ASSERT_TRUE(marker.activeSelf());
    // Frozen game time (a slowed or stopped wave end) does not stop the beat.
    E().SetTimeScale(0.0f);
    // The start values lie outside the expected scales, so the first frame replaces both. The
    // marker has to change its scale by more than 0.1 within 30 frames.
    float lo = 10, hi = 0;
    for (int i = 0; i < 30; ++i) {
        Frame();
        const float s = marker.transform().localScale().x;
        lo = std::min(lo, s), hi = std::max(hi, s);
    }
    EXPECT_GT(hi - lo, 0.1f) << "the marker pulses";
    r.LevelProgressInPercent = 10;
    r.onCoinCollected.Invoke(0);
    EXPECT_FALSE(marker.activeSelf()) << "gone once the level-up is taken";
}

TEST_F(UIManagerTest, AShieldHitLeavesATrailThatClosesInAfterHalfASecond) {
    StateManager& r = BuildLevel();
    r.MaxShield.finalValue = 90;
    r.Shield = 60;
    Hud().setHealthUI();
    r.Shield = 40;
    // The trail starts at the level before the hit, which is the present shield plus the damage:
    // (40 + 20) / 90 = 0.667. The front bar drops at once to 40 / 90 = 0.444.
    Hud().UpdateShield(20);
    EXPECT_NEAR(Fill(Hud().shieldFill), 0.444f, 1e-3);
    EXPECT_NEAR(Fill(Hud().shieldTakenDamageFill), 0.667f, 1e-3);

    Seconds(0.45);
    EXPECT_NEAR(Fill(Hud().shieldTakenDamageFill), 0.667f, 1e-3) << "held for half a second";
    // Now 1.45 seconds after the hit: the hold is over and the trail has to be strictly between
    // the two levels, so a jump to the end would fail. After another 1.2 seconds it must have
    // arrived.
    Seconds(1.0);
    const float midway = Fill(Hud().shieldTakenDamageFill);
    EXPECT_LT(midway, 0.667f);
    EXPECT_GT(midway, 0.444f);
    Seconds(1.2);
    EXPECT_NEAR(Fill(Hud().shieldTakenDamageFill), 40.0f / 90.0f, 1e-5);

    // A second hit restarts the trail from the level before it, not from a stacked one.
    r.Shield = 10;
    // The restart level is again (10 + 30) / 90 = 0.444. Adding the new damage to the old trail's
    // start would give a higher fill.
    Hud().UpdateShield(30);
    EXPECT_NEAR(Fill(Hud().shieldTakenDamageFill), 0.444f, 1e-3);
    Seconds(3.0);
    EXPECT_NEAR(Fill(Hud().shieldTakenDamageFill), 10.0f / 90.0f, 1e-5);
}

TEST_F(UIManagerTest, TheTrailDoesNotMoveWhileGameTimeIsFrozen) {
    StateManager& r = BuildLevel();
    r.MaxShield.finalValue = 90;
    r.Shield = 40;
    // No setHealthUI call comes before this, so the 0.667 can only come from the present shield
    // and the damage passed in. Time is frozen afterwards, and five real seconds must leave the
    // trail there, unlike the level-up marker, which runs on real time.
    Hud().UpdateShield(20);
    E().SetTimeScale(0.0f);
    Seconds(5.0);
    EXPECT_NEAR(Fill(Hud().shieldTakenDamageFill), 0.667f, 1e-3);
}

TEST_F(UIManagerTest, WithoutAShieldTheBarsAreEmpty) {
    StateManager& r = BuildLevel();
    // With a maximum of 0 a plain division would be 0 / 0, and 5 / 0 for the hit below. Both fills
    // must be exactly 0, not NaN or infinity.
    r.MaxShield.finalValue = 0;
    r.Shield = 0;
    Hud().setHealthUI();
    EXPECT_EQ(Fill(Hud().shieldFill), 0.0f);
    EXPECT_EQ(Fill(Hud().shieldTakenDamageFill), 0.0f);
    Hud().UpdateShield(5);
    EXPECT_EQ(Fill(Hud().shieldFill), 0.0f);
    EXPECT_EQ(Fill(Hud().shieldTakenDamageFill), 0.0f);
}

TEST_F(UIManagerTest, HitPointLossShowsTheTrailAndTheRedFlash) {
    StateManager& r = BuildLevel();
    r.Shield = 0;
    // With the shield at 0 the hit falls on the hit points. The expected fill is read from HP
    // after the hit, so the check does not depend on how much the armor takes off. The trail stays
    // at 1, the full bar before the hit.
    r.TakeDamage(r.Armor.finalValue + 25.0f);
    const float fill = r.HP / r.MaxHP.finalValue;
    EXPECT_NEAR(Fill(Hud().healthBarFill), fill, 1e-5);
    EXPECT_FLOAT_EQ(Fill(Hud().healthBarTakenDamageFill), 1.0f);
    EXPECT_NEAR(Hud().redVignetteSprite->color.a, 0.2f, 1e-6);
    Seconds(3.5);
    // Regeneration may have raised the bar meanwhile: the trail ends on the bar.
    EXPECT_GE(Fill(Hud().healthBarFill), fill);
    EXPECT_NEAR(Fill(Hud().healthBarTakenDamageFill), Fill(Hud().healthBarFill), 1e-5);
    EXPECT_EQ(Hud().redVignetteSprite->color.a, 0.0f);
}

TEST_F(UIManagerTest, DayLabel) {
    // Stored before BuildLevel, because no later event in this test would rewrite the label.
    Put(StorageCommonKeyType::LevelNumber, 7);
    BuildLevel();
    EXPECT_EQ(TextOf("DayText"), "DAY 7");
}

TEST_F(UIManagerTest, DayLabelOfAnEndlessRun) {
    // The mode is set through BuildLevel's callback for the same reason: the label is checked
    // straight after the build.
    BuildLevel({{30, 2.0f}}, [](StateManager& r) { r.endlessMode = true; });
    EXPECT_EQ(TextOf("DayText"), "ENDLESS MODE");
}

TEST_F(UIManagerTest, PauseLiesOverTheGameScreenAndResumeTakesItAway) {
    BuildLevel();
    ASSERT_TRUE(Shown("GameScreen"));
    Click("PauseButton");
    EXPECT_TRUE(Shown("PauseScreen"));
    EXPECT_TRUE(Shown("GameScreen"));
    EXPECT_EQ(E().time().timeScale, 0.0f);
    EXPECT_FALSE(run->gameIsRunning);
    Click("ResumeButton");
    EXPECT_FALSE(Shown("PauseScreen"));
    EXPECT_TRUE(Shown("GameScreen"));
    EXPECT_EQ(E().time().timeScale, 1.0f);
    EXPECT_TRUE(run->gameIsRunning);
}

TEST_F(UIManagerTest, EscapePausesAndResumes) {
    BuildLevel();
    // The key is released for a frame so that the second press is a new one and not the first
    // still being held.
    input->KeyPress("Escape");
    Frame();
    input->KeyRelease("Escape");
    Frame();
    EXPECT_TRUE(Shown("PauseScreen"));
    EXPECT_EQ(E().time().timeScale, 0.0f);
    input->KeyPress("Escape");
    Frame();
    EXPECT_FALSE(Shown("PauseScreen"));
    EXPECT_EQ(E().time().timeScale, 1.0f);
}

TEST_F(UIManagerTest, PauseDoesNothingWhenNoWaveIsInPlay) {
    StateManager& r = BuildLevel();
    r.gameIsRunning = false;
    // Called directly, without the button, so the check of gameIsRunning has to be in the handler
    // itself.
    Hud().OnHitPause();
    EXPECT_FALSE(Shown("PauseScreen"));
}

TEST_F(UIManagerTest, TheRunsScreensFollowItsStates) {
    StateManager& r = BuildLevel({{2, 2.0f}, {30, 2.0f}});
    // The first wave ends: the between-waves screen, frozen.
    ASSERT_TRUE(Until([&] { return Shown("PerksShopScreen"); }, 5.0));
    EXPECT_FALSE(Shown("GameScreen"));
    // The freeze is checked one frame after the screen shows.
    Frame();
    EXPECT_EQ(E().time().timeScale, 0.0f);
    Click("NextWaveButton");
    EXPECT_TRUE(Shown("GameScreen"));
    EXPECT_EQ(r.CurrentWave, 1);
    Seconds(1.1);  // the boss wave's number comes with the run's one-second tick
    EXPECT_EQ(TextOf("WaveOfTotalText"), "2/2");
    EXPECT_EQ(TextOf("TimerText"), "∞");

    // The last wave is the boss wave: the banner.
    EXPECT_TRUE(Shown("BossComing"));

    r.TotalKills = 12;
    // The total on the end screen is loot plus reward, 3 + 5 = 8. The checks read targetValue
    // because the counters get their goal at once, while their texts take time to reach it; only
    // after eight seconds is the text itself compared.
    r.LootGems = 3;
    r.RewardGems = 5;
    r.Win();
    EXPECT_TRUE(Shown("WinScreen"));
    EXPECT_FALSE(Shown("GameScreen"));
    EXPECT_EQ(Hud().totalKillsText[0]->targetValue, 12);
    EXPECT_EQ(Hud().totalGemsText[0]->targetValue, 8);
    EXPECT_EQ(Hud().lootGemsText[0]->targetValue, 3);
    EXPECT_EQ(Hud().rewardGemsText[0]->targetValue, 5);
    EXPECT_EQ(Hud().waveTextEnd[0]->targetValue, 2);
    Seconds(8.0);
    EXPECT_EQ(TextOf("WinKillsValue"), "12") << "the counters count up on the win screen";
}

TEST_F(UIManagerTest, HomeGoesThroughTheLevelManagerAndRestartReloadsTheLevel) {
    int levelBuilds = 0;
    // The level scene is replaced by a counter, so a reload is seen as one build. The level from
    // BuildLevel is not counted.
    E().RegisterScene(2, "Level", [&](eng::Engine&) { ++levelBuilds; });
    BuildLevel();
    // Enough damage to end the run. The offer that follows has to be declined before the restart
    // button is shown.
    run->TakeDamage(10000.0f);
    Click("NoThanksButton");
    Frame();
    ASSERT_TRUE(Shown("RestartButton"));
    Click("RestartButton");  // no level manager here: the scene is loaded directly
    EXPECT_EQ(levelBuilds, 1);
}

TEST_F(UIManagerTest, HomeFromThePauseAsksTheLevelManagerForTheMenu) {
    // Created before the level, so that the home button finds a level manager. The click then
    // starts a load of level 0, the menu, although the pause has frozen game time.
    LevelManager& levels = LevelManager::Create(E(), std::vector<LevelState>(31, LevelState::UnlockAndNotCompleted));
    BuildLevel();
    levels.DeactivateLoadingScreen();  // as the start-up's first load does
    Seconds(1.0);
    Click("PauseButton");
    Click("HomeButton");
    EXPECT_TRUE(levels.isLoadingLevel);
    EXPECT_EQ(levels.loadingLevel, 0);
}

TEST_F(UIManagerTest, ALaterHudRemovesItself) {
    BuildLevel();
    // A weak reference turns false once its object is destroyed, so the removal can be checked
    // without touching a dead object. The first HUD must remain the shared instance.
    eng::WeakRef<eng::Object> second = &E().CreateObject("SecondHud");
    second->AddComponent<UIManager>();
    Frame();
    EXPECT_FALSE(second) << "removed at the end of its first frame";
    EXPECT_EQ(UIManager::Instance(), level.hud);
}

}  // namespace

// A level-up opens its screen with a flash that fades on unscaled time, the game
// being frozen, and comes again at the next level-up.
TEST_F(UIManagerTest, ALevelUpFlashesAndTheFlashFadesWhileTheGameIsFrozen) {
    StateManager& r = BuildLevel({{30, 2.0f}, {30, 2.0f}});
    Seconds(0.5);
    // Two rounds, because a flash that is not reset to its full strength would pass the first and
    // fail the second. The alpha is sampled after one frame, after 0.3 seconds and after 0.7, when
    // it must be exactly 0.
    for (int levelUp = 0; levelUp < 2; ++levelUp) {
        r.IncreaseLevel();
        Frame();
        ASSERT_TRUE(Shown("UpgradeShopScreen"));
        EXPECT_EQ(E().time().timeScale, 0.0f);
        const auto* flash = E().Find("LevelUpFlash")->GetComponent<eng::Image>();
        EXPECT_GT(flash->color.a, 0.6f) << "level-up " << levelUp;
        Seconds(0.3);
        EXPECT_GT(flash->color.a, 0.1f);
        EXPECT_LT(flash->color.a, 0.5f);
        Seconds(0.4);
        EXPECT_EQ(flash->color.a, 0.0f);
        EXPECT_TRUE(Shown("UpgradeShopScreen")) << "the cards wait for a choice";
        // The screen is closed first and the run is then told that the choice was made, without
        // taking a card. This returns the run to play so that the next IncreaseLevel can open the
        // screen again.
        Hud().DisableCharacterUpgradeShop();
        r.OnPlayerUpgraded();
        Frame();
    }
}
