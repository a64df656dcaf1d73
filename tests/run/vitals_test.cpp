// The hero's vitals: damage through armour, shield and hit points, regeneration,
// the shield's segments, the boost, and the damage roll.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "run/run_fixture.h"

namespace {

using testing_support::RunTest;

void Set(UpgradableValue& v, float x) { v.value = v.baseValue = v.finalValue = x; }

std::vector<Wave> LongWaves() { return {{600, 1.0f}, {600, 1.0f}}; }

// [SECTION] Damage

struct HitCase {
    const char* name;
    float armor, shield, cap, hp, hit;
    bool running;
    float expectedShield, expectedHp;
};

class Hits : public RunTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(Hits, ArmourThenShieldUpToItsCapThenHitPoints) {
    const HitCase& c = GetParam();
    StateManager& run = StartRun(LongWaves(), [&](StateManager& r) {
        Set(r.Armor, c.armor);
        Set(r.MaxShield, 30);
        Set(r.MaxShieldProtectionAtOnce, c.cap);
        r.Shield = c.shield;
        r.HP = c.hp;
    });
    run.gameIsRunning = c.running;
    n.calls.clear();
    run.TakeDamage(c.hit);
    EXPECT_FLOAT_EQ(run.Shield, c.expectedShield);
    EXPECT_FLOAT_EQ(run.HP, c.expectedHp);
    EXPECT_EQ(n.Count("Shake"), 1);  // every hit shakes, also one that does nothing
    std::vector<nlohmann::json> hits = Events("damage_taken");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_FLOAT_EQ(hits[0]["amount"].get<float>(), c.hit);
    EXPECT_FLOAT_EQ(hits[0]["armor"].get<float>(), c.armor);
    EXPECT_FLOAT_EQ(hits[0]["shield"].get<float>(), c.expectedShield);
    EXPECT_FLOAT_EQ(hits[0]["hp"].get<float>(), c.expectedHp);
}

INSTANTIATE_TEST_SUITE_P(
    Run, Hits,
    ::testing::Values(HitCase{"ShieldTakesItsCapTheRestHurts", 5, 30, 10, 100, 25, true, 20, 90},
                      HitCase{"ArmourTakesTheWholeHit", 5, 30, 10, 100, 5, true, 30, 100},
                      HitCase{"ShieldTakesASmallHitWhole", 0, 30, 10, 100, 8, true, 22, 100},
                      HitCase{"EmptyShieldTakesNothing", 0, 0, 10, 100, 25, true, 0, 75},
                      HitCase{"HitPointsStopAtZero", 0, 0, 10, 10, 25, true, 0, 0},
                      HitCase{"BetweenWavesOnlyTheShieldTakesIt", 0, 30, 10, 100, 25, false, 20, 100}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(RunTest, HitPointChangesClampAndApplyOnlyWhileRunning) {
    StateManager& run = StartRun(LongWaves(), [](StateManager& r) { r.HP = 100; });
    run.ChangeHp(30);  // a health pickup at full hit points
    EXPECT_EQ(run.HP, 100.0f);
    run.ChangeHp(-40);
    EXPECT_EQ(run.HP, 60.0f);
    run.gameIsRunning = false;
    run.ChangeHp(-40);
    EXPECT_EQ(run.HP, 60.0f);
    run.SetHp(250);  // the revive's full hit points work while stopped
    EXPECT_EQ(run.HP, 100.0f);
    run.SetHp(0);  // not running: no loss
    EXPECT_EQ(run.reviveState, ReviveState::NotStarted);
    EXPECT_EQ(n.Count("UpdateHealthBar 0"), 4);  // not for the change ignored while stopped
}

TEST_F(RunTest, HitPointsRegainOncePerSecondUpToTheMaximum) {
    StateManager& run = StartRun(LongWaves(), [](StateManager& r) {
        r.HP = 95.5f;
        Set(r.HPRestore, 2);
    });
    Seconds(1.05);
    EXPECT_FLOAT_EQ(run.HP, 97.5f);
    Seconds(2.1);
    EXPECT_FLOAT_EQ(run.HP, 100.0f);
    run.Pause();
    run.HP = 50;
    Seconds(3);
    EXPECT_FLOAT_EQ(run.HP, 50.0f);
}

// [SECTION] Shield segments

TEST_F(RunTest, ShieldRegainFillsOnlyTheCurrentSegmentAndStopsShortOfItsTop) {
    StateManager& run = StartRun(LongWaves(), [](StateManager& r) {
        Set(r.MaxShield, 90);  // segments of 30
        Set(r.ShieldRegainFactor, 5);
        Set(r.ShieldRegainDelay, 1);
        r.Shield = 50;
    });
    Seconds(20);
    EXPECT_LT(run.Shield, 60.0f);
    EXPECT_GT(run.Shield, 59.8f);
}

TEST_F(RunTest, AnEmptyShieldStaysEmptyUntilAPickup) {
    StateManager& run = StartRun(LongWaves(), [](StateManager& r) {
        Set(r.MaxShield, 90);
        Set(r.ShieldRegainFactor, 5);
        Set(r.ShieldRegainDelay, 0);
        r.Shield = 0;
    });
    Seconds(5);
    EXPECT_EQ(run.Shield, 0.0f);
    run.ChangeShield(1);  // a pickup adds whole segments
    EXPECT_FLOAT_EQ(run.Shield, 30.0f);
    // Exactly on a boundary above 0 it regenerates into the next segment.
    Seconds(2);
    EXPECT_GT(run.Shield, 35.0f);
    EXPECT_LT(run.Shield, 60.0f);
    run.ChangeShield(5);
    EXPECT_FLOAT_EQ(run.Shield, 90.0f);
}

// Topping a segment bars regeneration for the delay, counted from that moment:
// a hit meanwhile does not restart it.
TEST_F(RunTest, TheRegainDelayRunsFromTheTopOfASegment) {
    StateManager& run = StartRun(LongWaves(), [](StateManager& r) {
        Set(r.MaxShield, 90);
        Set(r.MaxShieldProtectionAtOnce, 10);
        Set(r.ShieldRegainFactor, 10);
        Set(r.ShieldRegainDelay, 2);
        r.Shield = 58;
    });
    Seconds(0.5);  // tops out just short of 60; the delay starts
    ASSERT_GT(run.Shield, 59.5f);
    EXPECT_FALSE(run.IsShieldReadyForRegain);
    run.TakeDamage(10);
    float hit = run.Shield;
    Seconds(1.0);  // 1.3 s since the top: still barred
    EXPECT_EQ(run.Shield, hit);
    Seconds(1.5);  // 3 s: regenerating again
    EXPECT_GT(run.Shield, hit + 5.0f);
}

// [SECTION] Boost

TEST_F(RunTest, TheBoostRechargesFirstThenRunsThenRechargesAgain) {
    StateManager& run = StartRun(LongWaves(), [](StateManager& r) {
        Set(r.Speed, 5);
        Set(r.BoostSpeedAmount, 4);
        Set(r.BoostSpeedTime, 2);
        Set(r.BoostSpeedRechargeTime, 8);
    });
    run.EnableBoostSpeed();  // not recharged at the start
    EXPECT_FALSE(run.IsBoostSpeedEnabled);
    Seconds(7.8);
    run.EnableBoostSpeed();
    EXPECT_FALSE(run.IsBoostSpeedEnabled);
    EXPECT_NEAR(n.speedBarFill, 7.8f / 8.0f, 0.01f);  // filling during the recharge
    Seconds(0.3);
    EXPECT_TRUE(run.IsBoostSpeedRecharged);
    run.EnableBoostSpeed();
    EXPECT_TRUE(run.IsBoostSpeedEnabled);
    EXPECT_EQ(run.GetFinalPlayerSpeed(), 9.0f);
    EXPECT_EQ(n.Count("PlayRunButtonAnimation"), 1);
    EXPECT_EQ(n.Count("SetRunParticle true"), 1);
    Seconds(1);
    EXPECT_NEAR(n.speedBarFill, 0.5f, 0.01f);  // emptying while on
    run.EnableBoostSpeed();                    // pressed while on: nothing
    EXPECT_EQ(n.Count("PlayRunButtonAnimation"), 1);
    Seconds(1.05);
    EXPECT_FALSE(run.IsBoostSpeedEnabled);
    EXPECT_EQ(run.GetFinalPlayerSpeed(), 5.0f);
    EXPECT_EQ(n.Count("SetRunParticle false"), 1);
    Seconds(7.8);
    EXPECT_FALSE(run.IsBoostSpeedRecharged);
    Seconds(0.3);
    EXPECT_TRUE(run.IsBoostSpeedRecharged);
}

// [SECTION] Damage roll and the modifiers

struct RollCase {
    const char* name;
    float chance, r;
    int k;
    bool critical;
    float damage;
};

class Rolls : public RunTest, public ::testing::WithParamInterface<RollCase> {};

// Damage 50 % on a bullet of 10 is 15, plus a spread of -5..4, plus 7 when critical.
TEST_P(Rolls, SpreadAndCriticalHit) {
    const RollCase& c = GetParam();
    StateManager& run = MakeRun(LongWaves(), [&](StateManager& r) {
        Set(r.Damage, 50);
        Set(r.CritChance, c.chance);
        Set(r.CritDamage, 7);
    });
    bool critical = false;
    EXPECT_FLOAT_EQ(run.RollEnemyDamage(10, c.r, c.k, critical), c.damage);
    EXPECT_EQ(critical, c.critical);
}

INSTANTIATE_TEST_SUITE_P(Run, Rolls,
                         ::testing::Values(RollCase{"ChanceZeroStillCritsAtZero", 0, 0.0f, 0, true, 22},
                                           RollCase{"ChanceZeroAboveZero", 0, 0.0001f, 0, false, 15},
                                           RollCase{"ChanceHundredAlways", 100, 1.0f, 0, true, 22},
                                           RollCase{"ChanceHalfAtHalf", 50, 0.5f, 0, true, 22},
                                           RollCase{"ChanceHalfAbove", 50, 0.51f, 0, false, 15},
                                           RollCase{"LowestSpread", 0, 1.0f, -5, false, 10},
                                           RollCase{"HighestSpread", 0, 1.0f, 4, false, 19}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(RunTest, RolledDamageLiesInItsRangeAndShowsItsNumber) {
    StateManager& run = MakeRun(LongWaves(), [](StateManager& r) {
        Set(r.Damage, 50);
        Set(r.CritChance, 0);
    });
    std::set<int> seen;
    for (int i = 0; i < 400; ++i) {
        n.calls.clear();
        float d = run.GetFinalEnemyDamage(10.5f, {1, 0, 2});
        ASSERT_GE(d, 10.75f);
        ASSERT_LE(d, 19.75f);
        seen.insert(static_cast<int>(std::floor(d)));
        ASSERT_EQ(n.calls.size(), 1u);
        EXPECT_EQ(n.calls[0], "HitUI " + std::to_string(static_cast<int>(std::floor(d))));
    }
    EXPECT_EQ(seen.size(), 10u);  // every spread from -5 to 4 comes up
}

TEST_F(RunTest, RangeAndFireRateAndTheListForTheCards) {
    StateManager& run = MakeRun(LongWaves(), [](StateManager& r) {
        Set(r.Range, 20);
        Set(r.AttackSpeed, 50);
    });
    EXPECT_FLOAT_EQ(run.GetFinalGunRange(10), 12.0f);
    EXPECT_FLOAT_EQ(run.GetFinalFireRate(2), 3.0f);      // 2 × (1 + 50 / 100)
    EXPECT_FLOAT_EQ(run.GetFinalFireInterval(0.5f), 0.5f / 1.5f);
    auto& values = run.GetUpgradableValues();
    ASSERT_EQ(values.size(), 17u);
    // The list holds the run's own values: a card changes what the run reads.
    values[16].get().finalValue = 100;
    EXPECT_FLOAT_EQ(run.GetFinalGunRange(10), 20.0f);
    // Each value answers to its own area only.
    std::set<int32_t> areas;
    for (auto& v : values) areas.insert(static_cast<int32_t>(v.get().DataType));
    EXPECT_EQ(areas.size(), 17u);
    EXPECT_EQ(values[0].get().DataType, EffectArea::HP);
    EXPECT_EQ(values[9].get().DataType, EffectArea::FireSpeed);
    EXPECT_EQ(values[13].get().DataType, EffectArea::BoostSpeed);
}

}  // namespace
