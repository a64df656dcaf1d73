// The run: the wave clock, coins and level-ups, gems and the end of the run.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "audio/sfx_service.h"
#include "platform/audio/audio_source.h"
#include "run/run_fixture.h"

namespace {

using testing_support::RunTest;

std::vector<Wave> Table(std::vector<int> seconds) {
    std::vector<Wave> waves;
    for (int s : seconds) waves.push_back({s, 1.0f});
    return waves;
}

// A sound service whose table holds `name` only: its source choices count the plays.
SFXService& OnlySound(eng::Engine& e, const std::string& name) {
    SFXService* s = nullptr;
    e.Build([&] {
        eng::Object& o = e.CreateObject("SFXService");
        o.AddComponent<eng::AudioSource>();
        s = &o.AddComponent<SFXService>();
        auto fx = std::make_shared<SoundEffect>();
        fx->Name = name;
        fx->Sounds = {std::make_shared<eng::AudioClip>(name, std::vector<float>(10, 0.1f), 1000)};
        s->soundEffects = {fx};
    });
    return *s;
}

// [SECTION] The wave clock and the boss wave

struct WaveTableCase {
    const char* name;
    std::vector<int> seconds;
};

class WaveTable : public RunTest, public ::testing::WithParamInterface<WaveTableCase> {};

// n entries play n-1 timed waves, each ending in the between-waves stop, then the
// boss wave, which has no timer and ends only with a win.
TEST_P(WaveTable, TimedWavesThenTheBossWave) {
    const WaveTableCase& c = GetParam();
    StateManager& run = MakeRun(Table(c.seconds));
    std::vector<int> timerShown;
    run.onTimerUpdated.AddListener(this, [&](int s) { timerShown.push_back(s); });
    Frame();
    const size_t timed = c.seconds.size() - 1;
    for (size_t w = 0; w < timed; ++w) {
        ASSERT_EQ(run.CurrentWave, static_cast<int>(w));
        ASSERT_EQ(run.CurrentWaveTimer, c.seconds[w]);
        EXPECT_FALSE(run.IsBossWave);
        double started = E().time().unscaledTime;
        ASSERT_TRUE(Until([&] { return !run.gameIsRunning; }));
        // The one-second tick is whole frames of game time: n ticks take about n seconds.
        EXPECT_NEAR(E().time().unscaledTime - started, c.seconds[w], 0.1);
        EXPECT_EQ(TimeScale(), 0.0f);
        EXPECT_EQ(run.CurrentWaveTimer, 0);
        Frames(30);  // the stop holds: nothing moves at time scale 0
        EXPECT_EQ(run.CurrentWave, static_cast<int>(w));
        run.StartWave();  // the between-waves continue control
    }
    EXPECT_EQ(run.CurrentWave, static_cast<int>(timed));
    EXPECT_TRUE(run.IsBossWave);
    EXPECT_TRUE(run.gameIsRunning);
    EXPECT_EQ(TimeScale(), 1.0f);
    EXPECT_EQ(timerShown.back(), 0);  // the HUD shows its infinity for the boss wave
    EXPECT_EQ(n.Count("ShowBossComing"), 1);
    Seconds(30);  // no time limit
    EXPECT_TRUE(run.gameIsRunning);
    EXPECT_EQ(n.Count("ActivePerksShop"), static_cast<int>(timed));

    std::vector<nlohmann::json> started = Events("wave_started");
    ASSERT_EQ(started.size(), c.seconds.size());
    for (size_t w = 0; w < started.size(); ++w) {
        EXPECT_EQ(started[w]["wave"], w);
        EXPECT_EQ(started[w]["boss"], w == timed);
    }
    EXPECT_EQ(Events("wave_ended").size(), timed);
}

INSTANTIATE_TEST_SUITE_P(Run, WaveTable,
                         ::testing::Values(WaveTableCase{"OneEntryIsTheBossAtOnce", {5}},
                                           WaveTableCase{"TwoEntries", {3, 20}},
                                           WaveTableCase{"FourEntries", {2, 3, 2, 40}}),
                         [](const auto& p) { return std::string(p.param.name); });

// At 0 seconds: the enemies die first (their coins still count), then the between-
// waves screen, the wave's gems, the save while still running, and the freeze.
TEST_F(RunTest, AWaveEndsWithKillsThenShopGemsSaveAndFreeze) {
    StateManager& run = MakeRun(Table({2, 30}), [](StateManager& r) { r.RewardGemAmounts = 7; });
    n.onKillAllEnemies = [&] { run.GetCoin(2); };
    bool runningAtSave = false;
    Frame();
    ASSERT_TRUE(Until([&] {
        if (n.Count("SaveCurrentGame") > 0 && !runningAtSave) runningAtSave = true;
        return !run.gameIsRunning;
    }));
    int kill = n.IndexOf("KillAllEnemies"), shop = n.IndexOf("ActivePerksShop"), save = n.IndexOf("SaveCurrentGame");
    ASSERT_GE(kill, 0);
    EXPECT_LT(kill, shop);
    EXPECT_LT(shop, save);
    EXPECT_EQ(run.Coins, 200);
    EXPECT_EQ(run.RewardGems, 7);
    EXPECT_FALSE(run.WaveTimerRunning);
    EXPECT_EQ(TimeScale(), 0.0f);
    std::vector<nlohmann::json> ended = Events("wave_ended");
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0]["wave"], 0);
}

TEST_F(RunTest, CountDownPlaysOncePerTimedWaveAtFiveSecondsLeft) {
    SFXService& sfx = OnlySound(E(), "CountDown");
    StateManager& run = MakeRun(Table({8, 9, 30}));
    Frame();
    int before = sfx.sourceCallCount;
    ASSERT_TRUE(Until([&] { return run.CurrentWaveTimer == 6; }));
    EXPECT_EQ(sfx.sourceCallCount, before);
    ASSERT_TRUE(Until([&] { return run.CurrentWaveTimer == 5; }));
    EXPECT_EQ(sfx.sourceCallCount, before + 1);
    ASSERT_TRUE(Until([&] { return !run.gameIsRunning; }));
    run.StartWave();
    ASSERT_TRUE(Until([&] { return !run.gameIsRunning; }));
    EXPECT_EQ(sfx.sourceCallCount, before + 2);
}

TEST_F(RunTest, TheBossWaveLaughs) {
    SFXService& sfx = OnlySound(E(), "Laugh");
    Frame();
    int before = sfx.sourceCallCount;
    StartRun(Table({40}));
    EXPECT_EQ(sfx.sourceCallCount, before + 1);
}

// An endless run never reaches its boss: wave after wave on a new map, the last
// entry of its table again once past it, never reading past it.
TEST_F(RunTest, AnEndlessRunRepeatsItsLastWaveAndLoadsAMapPerWave) {
    StateManager& run = StartRun(Table({2, 3}), [](StateManager& r) { r.endlessMode = true; });
    for (int w = 0; w < 4; ++w) {
        EXPECT_EQ(run.CurrentWave, w);
        EXPECT_EQ(run.CurrentWaveTimer, w == 0 ? 2 : 3);
        EXPECT_FALSE(run.IsBossWave);
        ASSERT_TRUE(Until([&] { return !run.gameIsRunning; }));
        run.StartWave();
    }
    EXPECT_EQ(n.Count("loadRandomMap"), 5);
    EXPECT_EQ(n.Count("ShowBossComing"), 0);
    EXPECT_EQ(n.Count("OnWin"), 0);
}

TEST_F(RunTest, TheEndlessRequestIsConsumedByTheFirstLevelScene) {
    Put(StorageCommonKeyType::EndlessMode, true);
    StateManager& run = MakeRun(Table({5, 5}));
    EXPECT_TRUE(run.endlessMode);
    EXPECT_EQ(Stored(StorageCommonKeyType::EndlessMode), "False");
}

// A record of a run saved further than this level's table goes (an interrupted
// endless run resumed as a normal level) starts the boss wave instead of reading
// past the table.
TEST_F(RunTest, AResumedWavePastTheTableStartsTheBossWave) {
    n.gameSaved = true;
    n.levelSaysSaved = true;
    n.onLoadSaved = [](StateManager& r) { r.CurrentWave = 6; };  // stored 7, minus one
    StateManager& run = StartRun(Table({5, 5, 5}));
    EXPECT_EQ(n.Count("LoadSavedGame"), 1);
    EXPECT_EQ(n.Count("ResetSavedData"), 0);
    EXPECT_EQ(run.CurrentWave, 2);
    EXPECT_TRUE(run.IsBossWave);
}

TEST_F(RunTest, AFreshStartClearsTheSavedRunAndTheResumeFlag) {
    n.gameSaved = true;  // a record exists, but the menu did not ask to resume it
    StartRun(Table({5, 5}));
    EXPECT_EQ(n.Count("LoadSavedGame"), 0);
    EXPECT_EQ(n.Count("SetSavedGame false"), 1);
    EXPECT_EQ(n.Count("ResetSavedData"), 1);
    EXPECT_EQ(n.Count("CalculateUpgrades"), 1);
}

// [SECTION] Coins and the character level

struct CoinCase {
    const char* name;
    int amount, multiplier, expectedCoins;
};

class Coins : public RunTest, public ::testing::WithParamInterface<CoinCase> {};

// Coins are the amount times the multiplier; the level progress grows by the same
// step whatever the amount: gain / level / difficulty.
TEST_P(Coins, CreditAndProgressPerPickup) {
    const CoinCase& c = GetParam();
    StateManager& run = StartRun(Table({60, 60}), [&](StateManager& r) {
        r.CoinMultiplier = c.multiplier;
        r.CurrentLevel = 2;
        r.LevelProgressGainInPercent = 30.0f;
        r.LevelProgressDifficulty = 1.5f;
    });
    std::vector<int> shown;
    run.onCoinCollected.AddListener(this, [&](int v) { shown.push_back(v); });
    run.GetCoin(c.amount);
    EXPECT_EQ(run.Coins, c.expectedCoins);
    EXPECT_FLOAT_EQ(run.LevelProgressInPercent, 10.0f);
    EXPECT_EQ(shown, std::vector<int>{c.expectedCoins});
    EXPECT_EQ(Events("coins_changed").back()["coins"], c.expectedCoins);
}

INSTANTIATE_TEST_SUITE_P(Run, Coins,
                         ::testing::Values(CoinCase{"ValueOne", 1, 100, 100}, CoinCase{"ValueThree", 3, 100, 300},
                                           CoinCase{"HalfMultiplier", 2, 50, 100}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(RunTest, ALevelUpWaitsForMoreThanThreeSecondsLeftAndHappensOncePerPickup) {
    StateManager& run = StartRun(Table({6, 20, 30}), [](StateManager& r) {
        r.LevelProgressGainInPercent = 50.0f;
        r.CurrentLevel = 1;
    });
    ASSERT_TRUE(Until([&] { return run.CurrentWaveTimer == 3; }));
    for (int i = 0; i < 5; ++i) run.GetCoin(1);  // 250 %
    EXPECT_EQ(run.CurrentLevel, 1);
    EXPECT_FLOAT_EQ(run.LevelProgressInPercent, 250.0f);
    EXPECT_TRUE(Events("level_up").empty());
    ASSERT_TRUE(Until([&] { return !run.gameIsRunning; }));
    run.StartWave();

    run.GetCoin(1);  // +50 at level 1: 300, one level-up, the rest carries over
    EXPECT_EQ(run.CurrentLevel, 2);
    EXPECT_FLOAT_EQ(run.LevelProgressInPercent, 200.0f);
    EXPECT_FALSE(run.gameIsRunning);
    EXPECT_EQ(TimeScale(), 0.0f);
    EXPECT_EQ(n.Count("ActiveCharacterUpgradeShop"), 1);
    EXPECT_EQ(n.Count("GetRandomCards"), 1);
    // Saved before the card choice opened, while still running.
    EXPECT_LT(n.IndexOf("SaveCurrentGame"), n.IndexOf("ActiveCharacterUpgradeShop"));
    ASSERT_EQ(Events("level_up").size(), 1u);
    EXPECT_EQ(Events("level_up")[0]["level"], 2);

    run.GetCoin(1);  // not running: no second level-up during the choice
    EXPECT_EQ(run.CurrentLevel, 2);
    run.OnPlayerUpgraded();
    EXPECT_TRUE(run.gameIsRunning);
    EXPECT_EQ(TimeScale(), 1.0f);
    EXPECT_EQ(n.Count("DisableCharacterUpgradeShop"), 1);
    EXPECT_EQ(n.Count("CalculateUpgrades"), 2);  // run start and the card
}

TEST_F(RunTest, NoLevelUpInTheBossWave) {
    StateManager& run = StartRun(Table({50}), [](StateManager& r) { r.LevelProgressGainInPercent = 100.0f; });
    run.GetCoin(1);
    run.GetCoin(1);
    EXPECT_EQ(run.CurrentLevel, 1);
    EXPECT_TRUE(run.gameIsRunning);
}

TEST_F(RunTest, DecreaseCoinTrustsItsCallerToTestPurchasable) {
    StateManager& run = StartRun(Table({60, 60}));
    run.GetCoin(2);
    EXPECT_TRUE(run.Purchasable(200));
    EXPECT_FALSE(run.Purchasable(201));
    run.DecreaseCoin(250);
    EXPECT_EQ(run.Coins, -50);
    EXPECT_EQ(Events("coins_changed").back()["coins"], -50);
}

// Balances saturate at the integer range: a huge pickup never wraps to a debt.
TEST_F(RunTest, CoinsAndGemsSaturateInsteadOfWrapping) {
    StateManager& run = StartRun(Table({60, 60}));
    run.GetCoin(std::numeric_limits<int>::max() / 50);
    EXPECT_EQ(run.Coins, std::numeric_limits<int>::max());
    for (int i = 0; i < 3; ++i) run.DecreaseCoin(std::numeric_limits<int>::max());
    EXPECT_EQ(run.Coins, std::numeric_limits<int>::min());
    Put(StorageCommonKeyType::Currency, std::numeric_limits<int>::max() - 1);
    run.GetGem(5);
    EXPECT_EQ(Stored(StorageCommonKeyType::Currency), std::to_string(std::numeric_limits<int>::max()));
}

struct BonusCase {
    const char* name;
    int stored, expectedCoins, expectedLeft;
};

class StartCoinBonus : public RunTest, public ::testing::WithParamInterface<BonusCase> {};

TEST_P(StartCoinBonus, OneBonusPerRunStart) {
    const BonusCase& c = GetParam();
    Put(StorageCommonKeyType::BackpackStartCoin, c.stored);
    StateManager& run = StartRun(Table({60, 60}));
    EXPECT_EQ(run.Coins, c.expectedCoins);
    EXPECT_EQ(Stored(StorageCommonKeyType::BackpackStartCoin), std::to_string(c.expectedLeft));
}

INSTANTIATE_TEST_SUITE_P(Run, StartCoinBonus,
                         ::testing::Values(BonusCase{"None", 0, 0, 0}, BonusCase{"One", 1, 1000, 0},
                                           BonusCase{"Three", 3, 1000, 2}),
                         [](const auto& p) { return std::string(p.param.name); });

// [SECTION] Gems and the end of the run

TEST_F(RunTest, AWinSettlesOnceAndClearsTheSavedRun) {
    Put(StorageCommonKeyType::Currency, 40);
    StateManager& run = StartRun(Table({2, 60}), [](StateManager& r) { r.RewardGemAmounts = 10; });
    ASSERT_TRUE(Until([&] { return !run.gameIsRunning; }));
    run.StartWave();
    run.GetGem(3);  // credited at once, and once more at the end
    EXPECT_EQ(Stored(StorageCommonKeyType::Currency), "43");
    EXPECT_EQ(n.Count("UpdateUIs"), 1);

    run.Win();  // the boss falls
    EXPECT_EQ(Stored(StorageCommonKeyType::Currency), "56");
    EXPECT_TRUE(run.gameIsOver);
    EXPECT_FALSE(run.gameIsRunning);
    EXPECT_EQ(TimeScale(), 1.0f);
    EXPECT_EQ(n.Count("CompleteLevel"), 1);
    EXPECT_TRUE(n.completedInAGroup) << "the completed day lands with the credit and the cleared record";
    EXPECT_EQ(n.Count("OnWin"), 1);
    EXPECT_FALSE(n.gameSaved);

    run.Win();  // the spawner's clear-check again
    run.reviveState = ReviveState::Canceled;  // and a final loss after it
    Frame();
    EXPECT_EQ(Stored(StorageCommonKeyType::Currency), "56");
    EXPECT_EQ(n.Count("OnWin"), 1);
    std::vector<nlohmann::json> settled = Events("settlement");
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(settled[0]["gems"], 13);
    EXPECT_EQ(Events("win").size(), 1u);
}

// A damaged stored balance is reported and left alone: the win still ends the run.
TEST_F(RunTest, ADamagedGemBalanceIsNotOverwritten) {
    StateManager& run = StartRun(Table({60}), [](StateManager& r) { r.RewardGems = 5; });
    Store().SetString(std::string(StorageCommonKeys::CurrencyKey), "not a cipher");
    run.Win();
    EXPECT_TRUE(run.gameIsOver);
    EXPECT_EQ(Store().GetString(std::string(StorageCommonKeys::CurrencyKey)), "not a cipher");
    EXPECT_TRUE(log.Contains("StateManager: the stored gem balance cannot be read"));
}

// A balance that was never stored (a store from before it, or a deleted row) counts
// from its default: the won day's gems land in it.
TEST_F(RunTest, AWinCreditsABalanceThatIsNotStored) {
    StateManager& run = StartRun(Table({60}), [](StateManager& r) { r.RewardGems = 5; });
    Store().DeleteKey(std::string(StorageCommonKeys::CurrencyKey));
    run.Win();
    EXPECT_EQ(Stored(StorageCommonKeyType::Currency), "5");
    EXPECT_FALSE(log.Contains("Padding"));
}

struct ScoreCase {
    const char* name;
    bool endless;
    int storedScore, wave, expectedScore;
};

class BestScore : public RunTest, public ::testing::WithParamInterface<ScoreCase> {};

// Dying without revive at wave index w of an endless run stores w x 125 when better.
TEST_P(BestScore, TheFinalLossRecordsTheEndlessScore) {
    const ScoreCase& c = GetParam();
    Put(StorageCommonKeyType::Score, c.storedScore);
    Put(StorageCommonKeyType::Currency, 0);
    StateManager& run = StartRun(Table({60, 60}), [&](StateManager& r) { r.endlessMode = c.endless; });
    run.CurrentWave = c.wave;
    run.RewardGems = 4;
    run.SetHp(0);
    EXPECT_EQ(run.reviveState, ReviveState::WaitForUser);
    run.reviveState = ReviveState::Canceled;  // the offer lapses
    Frame();
    EXPECT_TRUE(run.gameIsOver);
    EXPECT_EQ(run.reviveState, ReviveState::NotStarted);
    EXPECT_EQ(Stored(StorageCommonKeyType::Score), std::to_string(c.expectedScore));
    EXPECT_EQ(Stored(StorageCommonKeyType::Currency), "4");
    ASSERT_EQ(Events("settlement").size(), 1u);
    EXPECT_EQ(Events("settlement")[0]["score"], c.endless ? c.wave * 125 : 0);
}

INSTANTIATE_TEST_SUITE_P(Run, BestScore,
                         ::testing::Values(ScoreCase{"EndlessWaveSeven", true, 0, 7, 875},
                                           ScoreCase{"BetterScoreKept", true, 1000, 7, 1000},
                                           ScoreCase{"NormalRunRecordsNone", false, 0, 7, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

// The hit points reach 0: the loss stops the run and offers the revive at time
// scale 1; a second hit changes nothing.
TEST_F(RunTest, ALossStopsEverythingOnceAndKeepsGameTimeRunning) {
    StateManager& run = StartRun(Table({60, 60}), [](StateManager& r) {
        r.HP = 10;
        r.Shield = 0;
    });
    n.calls.clear();
    run.TakeDamage(25);
    EXPECT_EQ(run.HP, 0.0f);
    EXPECT_EQ(run.reviveState, ReviveState::WaitForUser);
    EXPECT_FALSE(run.gameIsRunning);
    EXPECT_EQ(TimeScale(), 1.0f);
    const char* steps[] = {"ResetSavedData", "Poop", "OnLose", "StopAllEnemies", "ActiveGuns false"};
    for (size_t i = 0; i < std::size(steps); ++i) {
        ASSERT_GE(n.IndexOf(steps[i]), 0) << steps[i];
        if (i > 0) {
            EXPECT_LT(n.IndexOf(steps[i - 1]), n.IndexOf(steps[i])) << steps[i];
        }
    }
    run.TakeDamage(25);
    EXPECT_EQ(n.Count("OnLose"), 1);
    EXPECT_EQ(Events("lose").size(), 1u);
    // The fatal hit is logged before its loss.
    std::vector<nlohmann::json> all = Events();
    auto at = [&](const char* name) {
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i]["event"] == name) return i;
        return all.size();
    };
    EXPECT_LT(at("damage_taken"), at("lose"));
}

TEST_F(RunTest, ARevivedHeroStandsUpNextFrameAndEnemiesMoveASecondLater) {
    StateManager& run = StartRun(Table({60, 60}), [](StateManager& r) {
        r.MaxShield.finalValue = 30;
        r.HP = 5;
    });
    run.SetHp(0);
    n.calls.clear();
    run.reviveState = ReviveState::Revive;  // a token was spent
    Frame();
    EXPECT_EQ(run.reviveState, ReviveState::NotStarted);
    EXPECT_EQ(run.HP, run.MaxHP.finalValue);
    EXPECT_EQ(run.Shield, 30.0f);
    EXPECT_TRUE(run.gameIsRunning);
    EXPECT_EQ(n.Count("Revive"), 1);
    EXPECT_EQ(n.Count("OnRevive"), 1);
    EXPECT_EQ(n.Count("SaveCurrentGame"), 1);  // accepted while the state reads Revive
    EXPECT_EQ(n.Count("ActiveGuns true"), 1);
    EXPECT_EQ(n.Count("ActiveEnemies"), 0);
    Seconds(0.9);
    EXPECT_EQ(n.Count("ActiveEnemies"), 0);
    Seconds(0.2);
    EXPECT_EQ(n.Count("ActiveEnemies"), 1);
    run.SetHp(0);  // a second death makes the same offer
    EXPECT_EQ(run.reviveState, ReviveState::WaitForUser);
}

// [SECTION] Pause and the saves

TEST_F(RunTest, PauseSavesAndFreezesResumeGoesOnWithoutANewWave) {
    StateManager& run = StartRun(Table({30, 30}));
    Seconds(3.1);
    int left = run.CurrentWaveTimer;
    run.Pause();
    EXPECT_EQ(n.Count("SaveCurrentGame"), 1);
    EXPECT_TRUE(run.IsPause());
    Seconds(5);
    EXPECT_EQ(run.CurrentWaveTimer, left);
    run.Resume();
    EXPECT_FALSE(run.IsPause());
    EXPECT_TRUE(run.gameIsRunning);
    Seconds(1.1);
    EXPECT_EQ(run.CurrentWaveTimer, left - 1);
    EXPECT_EQ(Events("wave_started").size(), 1u);
    EXPECT_EQ(Events("paused").size(), 1u);
    EXPECT_EQ(Events("resumed").size(), 1u);
}

struct SaveCase {
    const char* name;
    bool running;
    ReviveState state;
    bool saves;
};

class SaveGuard : public RunTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveGuard, OnlyWhileRunningAndNoLossPending) {
    const SaveCase& c = GetParam();
    StateManager& run = StartRun(Table({30, 30}));
    n.calls.clear();
    run.gameIsRunning = c.running;
    run.reviveState = c.state;
    E().SendApplicationPause(true);
    E().SendApplicationFocus(false);
    EXPECT_EQ(n.Count("SaveCurrentGame"), c.saves ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Run, SaveGuard,
                         ::testing::Values(SaveCase{"Playing", true, ReviveState::NotStarted, true},
                                           SaveCase{"Reviving", true, ReviveState::Revive, true},
                                           SaveCase{"BetweenWaves", false, ReviveState::NotStarted, false},
                                           SaveCase{"OfferOpen", true, ReviveState::WaitForUser, false},
                                           SaveCase{"AdAwaited", true, ReviveState::WaitForAdComplete, false},
                                           SaveCase{"Declined", true, ReviveState::Canceled, false}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
