// The attacking kinds and both bosses, in a running run with real physics and pool.
#include <gtest/gtest.h>

#include "enemies/boss.h"
#include "enemies/enemy_spawner.h"
#include "enemies/explosive_enemy.h"
#include "enemies/jump_enemy.h"
#include "enemies/melee_enemy.h"
#include "enemies/telegraph.h"
#include "enemies/throw_enemy.h"
#include "platform/presentation/animator.h"
#include "platform/ui/canvas.h"
#include "enemy_world.h"

namespace {

using eng::Vector3;
using testing_support::EnemyWorldTest;

// Plays each attacking kind against a hero in a running simulation and compares health, kills,
// drops and logged events with hand-worked times. The constructor fills the content with one tuned
// kind per behaviour, registers it and starts the run, so a test only places an enemy and advances
// the clock. Timings are bracketed: one check falls just before the expected moment and one just
// after. Pooled kinds come from Place, while bosses are instantiated from their template and wired
// to a spawner by hand when they summon.
class EnemyKindsTest : public EnemyWorldTest {
protected:
    EnemyKindsTest() {
        content.enemies.push_back(Walker());
        EnemyKind melee = Walker("biter");
        melee.attackRange = 2.0f;
        melee.attackDamage = 10.0f;
        melee.attackCooldown = 1.0f;
        content.enemies.push_back(melee);
        EnemyKind jumper = Walker("jumper");
        jumper.behaviour = EnemyBehaviour::Jump;
        jumper.attackRange = 4.0f;
        jumper.attackDamage = 15.0f;
        jumper.attackCooldown = 0.5f;
        content.enemies.push_back(jumper);
        EnemyKind bomber = Walker("bomber");
        bomber.behaviour = EnemyBehaviour::Explosive;
        bomber.explosionRadius = 5.0f;
        bomber.explosionDamage = 50.0f;
        bomber.explosionDelay = 1.2f;
        content.enemies.push_back(bomber);
        ProjectileKind rock;
        rock.id = "rock";
        content.projectiles.push_back(rock);
        EnemyKind summoner = Walker("summoner");
        summoner.behaviour = EnemyBehaviour::Boss;
        // The boss tests place the summoner 12 units away, well inside this reach, so its cooldown
        // runs from the start and the first minion is due at 2 s.
        summoner.attackRange = 50.0f;
        summoner.attackCooldown = 2.0f;
        summoner.enemyAmount = 3;
        summoner.spawnRate = 1.0f;
        // The minion is named by id, so "walker" has to be among the regular enemies pushed above.
        summoner.minions = {{"walker", 1.0f}};
        summoner.items = {{"coin", 1.0f}};
        content.bosses.push_back(summoner);
        EnemyKind thrower = Walker("thrower");
        thrower.behaviour = EnemyBehaviour::Throw;
        thrower.attackRange = 30.0f;
        thrower.attackDamage = 10.0f;
        thrower.attackCooldown = 1.0f;
        thrower.projectile = "rock";
        thrower.throwForce = 0.0f;  // the rock drops at its feet: the damage does not wait for it
        content.bosses.push_back(thrower);
        // Content is complete before registration, and registration comes before the run starts; a
        // kind added later needs another Register() call.
        Register();
        StartRun();
    }
};

TEST_F(EnemyKindsTest, MeleeHitsACooldownAfterTheHeroEntersReachAndLeavingStartsTheCountAgain) {
    MeleeEnemy& e = Place<MeleeEnemy>("biter", {1.5f, 0, 0});
    // Standing still keeps the distance at 1.5, inside the 2.0 reach, so only moving the hero
    // changes whether he can be hit.
    e.followPlayer = false;
    Seconds(0.9);
    EXPECT_FLOAT_EQ(run->HP, 100.0f);
    hero->transform().SetPosition({-5, 0, 0});  // out of reach
    Seconds(0.5);
    hero->transform().SetPosition({0, 0, 0});
    // The biter has now been in reach for 0.9 + 0.95 = 1.85 s in total, more than the 1 s
    // cooldown. Full health therefore proves that the first 0.9 s were discarded.
    Seconds(0.95);
    EXPECT_FLOAT_EQ(run->HP, 100.0f) << "the count started again on re-entering";
    // 1.05 s after re-entry the first hit has landed, 100 - 10 = 90; one more second gives the
    // second, 80.
    Seconds(0.1);
    EXPECT_FLOAT_EQ(run->HP, 90.0f);
    Seconds(1.0);
    EXPECT_FLOAT_EQ(run->HP, 80.0f) << "and every cooldown while in reach";
}

TEST_F(EnemyKindsTest, NothingHitsTheFallenHeroDuringTheReviveOfferAndTheRevivedRunGoesOn) {
    MeleeEnemy& e = Place<MeleeEnemy>("biter", {1.5f, 0, 0});
    e.followPlayer = false;
    // All three fields are set together, so the maximum is 30 whichever of them is read.
    run->MaxShield.value = run->MaxShield.baseValue = run->MaxShield.finalValue = 30.0f;
    UpgradableValue& cap = run->MaxShieldProtectionAtOnce;
    cap.value = cap.baseValue = cap.finalValue = 5.0f;  // the fatal hit leaves shield behind
    run->Shield = 30.0f;
    OpenEvents();
    run->TakeDamage(10000.0f);  // past the shield's cap: the hero falls
    ASSERT_EQ(run->reviveState, ReviveState::WaitForUser);
    // Taken after the fall and compared later: with shield left over, a hit on the fallen hero
    // would show here even though his health is already 0.
    const float shield = run->Shield;
    const int hits = CountEvents("\"damage_taken\"");
    // Three cooldowns of the biter, so at least two hits would have come if it were still
    // attacking.
    Seconds(3.0);  // the offer counts down with the biter still in reach
    EXPECT_FLOAT_EQ(run->Shield, shield);
    EXPECT_FLOAT_EQ(run->HP, 0.0f);
    EXPECT_EQ(CountEvents("\"damage_taken\""), hits) << "no hit is logged on a fallen hero";
    EXPECT_EQ(CountEvents("\"lose\""), 1);

    run->reviveState = ReviveState::Revive;  // as a token taken on the lose screen
    Frame();
    EXPECT_TRUE(run->gameIsRunning);
    EXPECT_FLOAT_EQ(run->HP, run->MaxHP.finalValue);
    EXPECT_FLOAT_EQ(run->Shield, run->MaxShield.finalValue);
    // Longer than one 1 s cooldown, so the biter, which never left reach, has time for a new hit.
    // The shield was just refilled, so any loss comes from that hit.
    Seconds(1.1);
    EXPECT_GT(CountEvents("\"damage_taken\""), hits) << "once up again he is hit as before";
    EXPECT_LT(run->Shield, run->MaxShield.finalValue);
}

// At 3.5 units the jumper is inside its 4.0 reach at once, so the 0.5 s cooldown starts with the
// first frame. The checks at 0.45 s and 0.55 s bracket the start of the charge.
TEST_F(EnemyKindsTest, AJumperChargesAtDoubleSpeedAndBlowsItselfUpOnTheHero) {
    JumpEnemy& j = Place<JumpEnemy>("jumper", {3.5f, 0, 0});
    Seconds(0.45);
    EXPECT_FALSE(j.attacking);
    Seconds(0.1);
    ASSERT_TRUE(j.attacking) << "charging after 0.5 s in reach";
    EXPECT_FLOAT_EQ(j.movementVars.speed, 6.0f);
    // The usual stop distance of 1 would halt it short of the hero; the charge shrinks it so that
    // it can make contact.
    EXPECT_FLOAT_EQ(j.movementVars.stopDistance, 0.1f);
    EXPECT_EQ(j.modelAnimator->TriggerCount("Attack"), 1);
    // At 6 units a second the remaining distance, at most 3.5, takes under 0.6 s, so the jump is
    // over by now and has cost 15 health.
    Seconds(1.0);
    EXPECT_FLOAT_EQ(run->HP, 85.0f);
    EXPECT_FALSE(j.gameObject().activeSelf()) << "back in the pool";
    EXPECT_EQ(run->TotalKills, 0) << "a self-destruction is no kill";
    EXPECT_EQ(CountNamed("coin"), 0);
    // The charge's changes are undone by the time the object is back in the pool, because the next
    // user gets this same object.
    EXPECT_FALSE(j.attacking);
    EXPECT_FLOAT_EQ(j.movementVars.speed, 3.0f);
    EXPECT_FLOAT_EQ(j.movementVars.stopDistance, 1.0f);
}

TEST_F(EnemyKindsTest, AJumperShotDuringItsChargeDiesAsAnyEnemyAndComesBackNormal) {
    // Placed near the edge of the 4.0 reach, so that shortly after the charge begins it is still
    // too far away to have hit the hero.
    JumpEnemy& j = Place<JumpEnemy>("jumper", {3.9f, 0, 0});
    Seconds(0.55);
    ASSERT_TRUE(j.attacking);
    j.TakeDamage(1000.0f);
    EXPECT_EQ(run->TotalKills, 1);
    EXPECT_EQ(CountNamed("coin"), 1);
    JumpEnemy& again = Place<JumpEnemy>("jumper", {20, 0, 0});
    // The same address proves that the pool handed the shot jumper out again, which makes the
    // checks below about leftover state. At 20 units it is out of reach and cannot start a new
    // charge.
    ASSERT_EQ(&again, &j);
    EXPECT_FALSE(again.attacking);
    EXPECT_FLOAT_EQ(again.movementVars.speed, 3.0f);
    EXPECT_FLOAT_EQ(again.movementVars.stopDistance, 1.0f);
    EXPECT_FLOAT_EQ(run->HP, 100.0f);
}

TEST_F(EnemyKindsTest, AnArmedBomberExplodesAfterItsDelayEvenWhenTheHeroHasRunOff) {
    ExplosiveEnemy& b = Place<ExplosiveEnemy>("bomber", {4.0f, 0, 0});
    b.followPlayer = false;
    // One frame is enough to arm it at this distance; the 1.2 s delay counts from here.
    Frame();
    ASSERT_TRUE(b.isExploding);
    hero->transform().SetPosition({-20, 0, 0});
    // 1.1 s is short of the delay and 1.3 s is past it. The hero is 24 units away by then, far
    // outside the radius of 5.
    Seconds(1.1);
    EXPECT_TRUE(b.gameObject().activeSelf());
    Seconds(0.2);
    EXPECT_FALSE(b.gameObject().activeSelf()) << "blown up 1.2 s after arming";
    EXPECT_FLOAT_EQ(run->HP, 100.0f) << "the hero was out of the blast";
    EXPECT_EQ(run->TotalKills, 0);
    EXPECT_FALSE(b.isExploding);
}

TEST_F(EnemyKindsTest, ABomberShotDownBlastsAtOnceHurtingTheHeroOnlyWithinItsRadius) {
    ExplosiveEnemy& near = Place<ExplosiveEnemy>("bomber", {1.0f, 0, 0});
    // No frame runs between the shot and the checks, so the blast, the kill and the coin all have
    // to happen inside TakeDamage. The bomber is 1 unit away, within 5, and costs 50 health.
    near.TakeDamage(1000.0f);
    EXPECT_FLOAT_EQ(run->HP, 50.0f) << "explosionDamage, once";
    EXPECT_EQ(run->TotalKills, 1);
    EXPECT_EQ(CountNamed("coin"), 1);
    // 8 units is beyond the radius of 5: the kill still counts, the health stays at 50.
    ExplosiveEnemy& far = Place<ExplosiveEnemy>("bomber", {8.0f, 0, 0});
    far.TakeDamage(1000.0f);
    EXPECT_FLOAT_EQ(run->HP, 50.0f);
    EXPECT_EQ(run->TotalKills, 2);
}

TEST_F(EnemyKindsTest, TheSummonerStandsStillPlacingOneMinionASecondThenWalksAgain) {
    auto& spawner = E().CreateObject("EnemySpawner").AddComponent<EnemySpawner>();
    // With regular spawning off, the list grows only through the boss, so each growth in the loop
    // below is a minion.
    spawner.spawning = false;
    eng::Object& o = E().Instantiate(T("summoner"), {12, 0, 0}, eng::Quaternion::identity());
    Boss& boss = *o.GetComponent<Boss>();
    // EnemySpawner sets this link on a boss it places itself; a boss instantiated directly needs
    // it before it can summon.
    boss.spawner = &spawner;
    EXPECT_TRUE(boss.canvas->gameObject().activeSelf()) << "a boss shows its bar from the start";
    std::vector<double> placedAt;
    double summoningEnded = -1;
    for (int i = 0; i < 60 * 6; ++i) {
        // The size is compared across a single frame, which gives each minion's time to the frame
        // and its place before it has walked away. At speed 3 it covers 0.05 units a frame, inside
        // the 0.1 tolerance.
        const size_t before = spawner.Enemies.size();
        Frame();
        if (spawner.Enemies.size() > before) {
            placedAt.push_back(E().time().time);
            const Vector3 p = spawner.Enemies.back()->transform().position();
            const Vector3 b = o.transform().position();
            EXPECT_NEAR(std::hypot(p.x - b.x, p.z - b.z), 10.0f, 0.1f) << "on the ring round the boss";
        }
        // Recorded once, and before the standing-still check, so the frame in which the boss walks
        // again is not held against it.
        if (summoningEnded < 0 && placedAt.size() == 3 && boss.followPlayer) summoningEnded = E().time().time;
        if (!placedAt.empty() && summoningEnded < 0) {
            EXPECT_FALSE(boss.followPlayer);
        }
    }
    ASSERT_GE(placedAt.size(), 3u);
    EXPECT_NEAR(placedAt[0], 2.0, 0.05) << "after the 2 s cooldown";
    EXPECT_NEAR(placedAt[1] - placedAt[0], 1.0, 0.02);
    EXPECT_NEAR(placedAt[2] - placedAt[1], 1.0, 0.02);
    // The tolerance is far below a frame's length, so this demands exactly one frame of delay,
    // neither zero nor two.
    EXPECT_NEAR(summoningEnded - placedAt[2], 1.0 / 60, 0.002) << "walks in the frame after the third";
}

TEST_F(EnemyKindsTest, KillingABossWinsOnceWhateverMinionsLiveAndDropsItsItem) {
    OpenEvents();
    auto& spawner = E().CreateObject("EnemySpawner").AddComponent<EnemySpawner>();
    spawner.spawning = false;
    eng::Object& o = E().Instantiate(T("summoner"), {12, 0, 0}, eng::Quaternion::identity());
    o.GetComponent<Boss>()->spawner = &spawner;
    // Between the first minion at 2 s and the second at 3 s: the boss dies in the middle of
    // summoning, with one minion alive and two still owed.
    Seconds(2.5);
    ASSERT_FALSE(spawner.Enemies.empty());
    Boss& boss = *o.GetComponent<Boss>();
    boss.TakeDamage(1000.0f);
    // The second blow hits a boss that is already dead but not yet removed; without a guard it
    // would double the win, the event and the coin.
    boss.TakeDamage(1000.0f);
    EXPECT_TRUE(run->gameIsOver);
    EXPECT_TRUE(o.isPendingRemoval()) << "bosses are removed, never pooled";
    EXPECT_EQ(CountNamed("coin"), 1) << "one item from its table";
    EXPECT_EQ(run->TotalKills, 0);
    EXPECT_EQ(CountEvents(R"("event":"win")"), 1);
    EXPECT_EQ(CountEvents(R"("event":"boss_killed")"), 1);
    const size_t minions = spawner.Enemies.size();
    // Two seconds would have covered both minions still owed, at one a second.
    Seconds(2.0);
    EXPECT_EQ(spawner.Enemies.size(), minions) << "its summoning ends with it";
}

struct StrikeCase {
    const char* name;
    float stepOutAt;  // seconds into the wind-up the hero walks 4 units away; < 0 stays
    float hp;         // after the strike
};

// EnemyKindsTest is already a test fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ThrowStrikeTest : public EnemyKindsTest, public testing::WithParamInterface<StrikeCase> {};

// The thrower's attack trigger marks the hero's spot with a disc that fills over the
// wind-up (1 s); the strike lands at its end only on a hero still inside, whatever the
// rock does.
TEST_P(ThrowStrikeTest, TheStrikeIsTelegraphedAndMissesAHeroWhoStepsOut) {
    const StrikeCase& c = GetParam();
    OpenEvents();
    eng::Object& o = E().Instantiate(T("thrower"), {10, 0, 0}, eng::Quaternion::identity());
    ThrowEnemy& t = *o.GetComponent<ThrowEnemy>();
    t.followPlayer = false;
    ASSERT_FLOAT_EQ(t.windUp, 1.0f) << "the kind's default";
    while (t.modelAnimator->TriggerCount("Attack") == 0 && E().time().time < 3.0) Frame();
    ASSERT_NEAR(E().time().time, 1.0, 0.05) << "the first attack after the cooldown";
    Telegraph* mark = E().FindObjectOfType<Telegraph>();
    ASSERT_NE(mark, nullptr) << "no telegraph at the attack";
    EXPECT_TRUE(mark->Contains(hero->transform().position()));
    EXPECT_EQ(CountEvents(R"("kind":"thrower","seconds":1.0,"radius":2.5)"), 1) << events->str();
    // The telegraph is destroyed before the test ends. The weak reference turns false then,
    // whereas the raw pointer would dangle.
    eng::WeakRef<Telegraph> ref = mark;
    Seconds(0.5);
    ASSERT_TRUE(ref);
    EXPECT_NEAR(ref->Progress(), 0.5f, 0.05f) << "it fills over the wind-up";
    // 4 units from the marked spot is outside the disc's radius of 2.5. The mark stays where it
    // was placed, so this step is what makes the strike miss.
    if (c.stepOutAt >= 0.0f) hero->transform().SetPosition({0, 0, 4});
    // 0.95 s into the 1 s wind-up: still nothing. The 0.1 s that follows carries the clock past
    // the end.
    Seconds(0.45);
    EXPECT_FLOAT_EQ(run->HP, 100.0f) << "nothing lands during the wind-up";
    EXPECT_EQ(CountEvents(R"("event":"boss_strike")"), 0);
    Seconds(0.1);
    EXPECT_FLOAT_EQ(run->HP, c.hp);
    EXPECT_EQ(CountEvents(R"("event":"boss_strike")"), 1);
    // The expected flag is derived from the case: health below 100 means that the strike must be
    // logged as a hit, full health as a miss.
    EXPECT_EQ(CountEvents(c.hp < 100.0f ? R"("hit":true)" : R"("hit":false)"), 1);
    EXPECT_FALSE(E().FindGameObjectsWithTag("EnemyProjectile").empty()) << "a rock was thrown";
    Seconds(0.3);
    EXPECT_FALSE(ref) << "the disc goes after its flash";
}

// Staying costs the thrower's attackDamage, 100 - 10 = 90; stepping out costs nothing.
INSTANTIATE_TEST_SUITE_P(Cases, ThrowStrikeTest,
                         testing::Values(StrikeCase{"HeroStays", -1.0f, 90.0f},
                                         StrikeCase{"HeroStepsOut", 0.5f, 100.0f}),
                         [](const testing::TestParamInfo<StrikeCase>& i) { return std::string(i.param.name); });

}  // namespace
