// The spawner: the weighted pick, the ring round the hero at the wave's rate, the one
// boss, the win by clearing when the boss is not a real one, and the end-of-wave kill.
#include "enemies/enemy_spawner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "enemies/boss.h"
#include "enemies/simple_spawner.h"
#include "enemies/weighted_pick.h"
#include "platform/core/random.h"
#include "enemy_world.h"

namespace {

using eng::Vector3;
using testing_support::EnemyWorldTest;

// The smallest entry WeightedPick accepts in these tests: a struct with a chance field and nothing
// else.
struct Weighted {
    float chance;
};

TEST(WeightedPickTest, PicksByWeightAndNeverAZeroWeightBehindAnother) {
    // A fixed seed makes the draws repeat from run to run. With weights 1, 0 and 3 the shares are
    // 1/4 and 3/4; over 40000 draws one standard deviation is about 0.002, so the 0.01 tolerance
    // is wide enough for the noise yet would show a wrong weighting.
    eng::Random::InitState(777);
    const std::array<Weighted, 3> entries{{{1.0f}, {0.0f}, {3.0f}}};
    std::array<int, 3> counts{};
    const int draws = 40000;
    for (int i = 0; i < draws; ++i) ++counts[*WeightedPick(std::span<const Weighted>(entries))];
    EXPECT_NEAR(counts[0] / double(draws), 0.25, 0.01);
    EXPECT_EQ(counts[1], 0) << "a zero weight behind a positive one is never reached";
    EXPECT_NEAR(counts[2] / double(draws), 0.75, 0.01);
}

TEST(WeightedPickTest, EmptyPicksNothingAndAllZeroPicksTheFirst) {
    EXPECT_FALSE(WeightedPick(std::span<const Weighted>()).has_value());
    const std::array<Weighted, 2> zeros{{{0.0f}, {0.0f}}};
    EXPECT_EQ(WeightedPick(std::span<const Weighted>(zeros)), 0u) << "r = 0 reaches the first running sum";
}

class EnemySpawnerTest : public EnemyWorldTest {
protected:
    // The kinds go into content first, because Register builds the templates from what content
    // holds at that moment.
    EnemySpawnerTest() {
        content.enemies.push_back(Walker("walker"));
        content.enemies.push_back(Walker("runner"));
        EnemyKind boss = Walker("boss");
        boss.behaviour = EnemyBehaviour::Boss;
        boss.attackRange = 0.0f;  // never summons here
        content.bosses.push_back(boss);
        EnemyKind fake = Walker("big_walker");  // a "boss" without the Boss behaviour
        content.bosses.push_back(fake);
        Register();
    }

    // The boss id must already be registered, since T dereferences the lookup's result. By default
    // only walkers are sent, though runner is registered too.
    EnemySpawner& MakeSpawner(const std::string& bossId = "boss", std::vector<EnemyReg> kinds = {{"walker", 1.0f}}) {
        auto& s = E().CreateObject("EnemySpawner").AddComponent<EnemySpawner>();
        s.enemyRegistry = std::move(kinds);
        s.bossEnemy = T(bossId);
        s.player = hero;
        return s;
    }

    // Enemies keeps entries for the dead: a removed clone leaves an empty reference and a pooled
    // one an inactive object, so both have to be passed over.
    int LiveCount(const EnemySpawner& s) {
        int n = 0;
        for (auto& e : s.Enemies)
            if (e && e->activeInHierarchy()) ++n;
        return n;
    }
};

TEST_F(EnemySpawnerTest, SpawnsOnTheRingRoundTheHeroAtTheWaveRate) {
    OpenEvents();
    // Off the origin, so that a ring drawn round the world's centre would not generally pass the
    // distance check below.
    hero->transform().SetPosition({3, 0, -2});
    EnemySpawner& s = MakeSpawner();
    StartRun({{600, 0.5f}, {0, 0}});
    Seconds(2.0);
    // One at the start, then every 0.5 s: 0, 0.5, 1.0, 1.5 and (at 2.0) perhaps one more.
    ASSERT_GE(s.Enemies.size(), 4u);
    ASSERT_LE(s.Enemies.size(), 5u);
    for (auto& e : s.Enemies) {
        ASSERT_TRUE(e);
        EXPECT_EQ(e->GetComponent<Enemy>()->kind, "walker");
    }
    // The newest is still where it was placed: 10 from the hero, at the hero's height.
    const Vector3 p = s.Enemies.back()->transform().position();
    // Adding 2 to z undoes the hero's z of -2. The 0.2 of slack is about 0.07 s of walking at the
    // walker's 3 units per second.
    EXPECT_NEAR(std::hypot(p.x - 3.0f, p.z + 2.0f), 10.0f, 0.2f);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
    EXPECT_EQ(CountEvents(R"("event":"enemy_spawned")"), static_cast<int>(s.Enemies.size()));
}

TEST_F(EnemySpawnerTest, AGroupKindBringsItsWholeGroupWithEachSpawnInItsFormation) {
    OpenEvents();
    hero->transform().SetPosition({1, 0, 4});
    // One spawn a second: 2.5 s make three spawns, each of the whole pack.
    EnemySpawner& s = MakeSpawner("boss", {{"walker", 1.0f, 6, SpawnFormation::Side}});
    StartRun({{600, 1.0f}, {0, 0}});
    Seconds(2.5);
    ASSERT_EQ(s.Enemies.size(), 18u) << "three spawns of six";
    EXPECT_EQ(CountEvents(R"("event":"enemy_spawned")"), 18);

    // Where they go (the members chase the hero at once, so the places are asked for).
    auto bearing = [](Vector3 p) { return std::atan2(p.z - 4.0f, p.x - 1.0f); };
    auto radius = [](Vector3 p) { return std::hypot(p.x - 1.0f, p.z - 4.0f); };
    for (int round = 0; round < 20; ++round) {
        // A pack: on or just beyond the ring, within about a metre of ring a member.
        const std::vector<Vector3> pack = s.GroupPositions(6, SpawnFormation::Side);
        ASSERT_EQ(pack.size(), 6u);
        for (const Vector3& p : pack) {
            EXPECT_GE(radius(p), s.spawnRadius - 0.01f);
            EXPECT_LE(radius(p), s.spawnRadius + 1.6f + 0.01f);
            EXPECT_FLOAT_EQ(p.y, 0.0f);
            EXPECT_LE(std::fabs(std::remainder(bearing(p) - bearing(pack[0]), 6.2831855f)), 6 * 1.0f / s.spawnRadius + 1e-3f);
        }
        // A ring: all on the ring, evenly round it (neighbours an eighth of a turn apart).
        const std::vector<Vector3> ring = s.GroupPositions(8, SpawnFormation::Ring);
        ASSERT_EQ(ring.size(), 8u);
        std::vector<float> angles;
        for (const Vector3& p : ring) {
            EXPECT_NEAR(radius(p), s.spawnRadius, 0.01f);
            angles.push_back(bearing(p));
        }
        std::sort(angles.begin(), angles.end());
        for (size_t i = 1; i < angles.size(); ++i) EXPECT_NEAR(angles[i] - angles[i - 1], 6.2831855f / 8, 0.01f);
    }
    EXPECT_EQ(s.GroupPositions(1, SpawnFormation::Ring).size(), 1u) << "one enemy is a plain spawn";
}

TEST_F(EnemySpawnerTest, NothingSpawnsWhileTimeStandsStillAndTheRateFollowsTheWave) {
    EnemySpawner& s = MakeSpawner();
    StateManager& r = StartRun({{600, 0.25f}, {600, 1.0f}, {0, 0}});
    Frames(2);
    const size_t before = s.Enemies.size();
    // At one spawn every 0.25 s, the 3 s below would bring about twelve more enemies if the
    // spawner ignored the time scale.
    E().SetTimeScale(0.0f);
    Seconds(3.0);
    EXPECT_EQ(s.Enemies.size(), before);
    E().SetTimeScale(1.0f);
    r.CurrentWave = 1;  // the second wave: one a second
    // Lets a spawn already scheduled at the old 0.25 s interval go off before the counting starts,
    // so the next 2 s measure the new rate alone.
    Seconds(0.3);
    const size_t atRate = s.Enemies.size();
    Seconds(2.0);
    EXPECT_NEAR(static_cast<double>(s.Enemies.size() - atRate), 2.0, 1.0) << "one per second";
}

// A long run places the same pooled enemies again and again: the list keeps each of
// them once, at its first place (the order of the deaths at a wave's end), and stays
// as long as the pool, not as the run.
TEST_F(EnemySpawnerTest, ThePlacedListHoldsEachPooledEnemyOnceAtItsFirstPlace) {
    OpenEvents();
    EnemySpawner& s = MakeSpawner();
    StartRun({{6000, 0.05f}, {0, 0}});  // twenty a second
    Seconds(0.3);
    ASSERT_GE(s.Enemies.size(), 2u);
    const eng::Object* first = s.Enemies[0].get();
    const eng::Object* second = s.Enemies[1].get();
    size_t longest = 0;
    for (int frame = 0; frame < 20 * 60; ++frame) {
        // Every live one dies at once, so the pool hands the same few out again.
        for (size_t i = 0; i < s.Enemies.size(); ++i)
            if (eng::Object* e = s.Enemies[i].get(); e && e->activeInHierarchy()) e->GetComponent<Enemy>()->Death();
        Frame();
        longest = std::max(longest, s.Enemies.size());
    }
    const int placed = CountEvents(R"("event":"enemy_spawned")");
    EXPECT_GT(placed, 300) << "the run placed hundreds";
    EXPECT_LE(longest, pool->Pooled().size()) << "each listed object is a pooled one, listed once";
    std::vector<const eng::Object*> listed;
    for (auto& e : s.Enemies) listed.push_back(e.get());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(std::adjacent_find(listed.begin(), listed.end()), listed.end()) << "an object listed twice";
    EXPECT_EQ(s.Enemies[0].get(), first);
    EXPECT_EQ(s.Enemies[1].get(), second);
}

TEST_F(EnemySpawnerTest, TheBossWaveBringsExactlyOneBossAndNoMoreRegularEnemies) {
    OpenEvents();
    EnemySpawner& s = MakeSpawner();
    StateManager& r = StartRun({{600, 0.1f}, {0, 0}});
    Seconds(0.5);
    const size_t regular = s.Enemies.size();
    ASSERT_GT(regular, 0u);
    r.CurrentWave = 1;
    // The wave and its flag are set by hand, so the boss comes without waiting for the first wave
    // to run out.
    r.IsBossWave = true;
    s.nextSpawnTime = 0.0f;  // a regular spawn is due in the same frame
    Frame();
    // One more and not two: the boss appears and the regular spawn that was due is held back.
    ASSERT_EQ(s.Enemies.size(), regular + 1);
    EXPECT_NE(s.Enemies.back()->GetComponent<Boss>(), nullptr);
    EXPECT_EQ(s.Enemies.back()->GetComponent<Boss>()->spawner.get(), &s);
    Seconds(3.0);
    EXPECT_EQ(s.Enemies.size(), regular + 1) << "no boss again, no regular enemy either";
    EXPECT_FALSE(s.isNonBossBoss);
    EXPECT_EQ(CountEvents(R"("event":"boss_spawned")"), 1);
}

TEST_F(EnemySpawnerTest, ABossWithoutTheBossBehaviourWinsOnceNothingLiveIsLeft) {
    EnemySpawner& s = MakeSpawner("big_walker");
    StateManager& r = StartRun({{600, 0.2f}, {0, 0}});
    Seconds(0.5);
    // One of them dies now: parked enemies do not count as live.
    s.Enemies.front()->GetComponent<Enemy>()->Death();
    r.IsBossWave = true;
    Frame();
    EXPECT_TRUE(s.isNonBossBoss);
    EXPECT_TRUE(s.checkForBossRemoval);
    // Longer than two of the 0.6 s spans the win is allowed below, so the clearing check has had
    // time to run and find live enemies.
    Seconds(1.5);
    EXPECT_FALSE(r.gameIsOver) << "live enemies and the stand-in boss are still there";
    // Walks by index and reads the size again at each step, so the loop stays valid even if a
    // death changes the list.
    for (size_t i = 0; i < s.Enemies.size(); ++i)
        if (auto* e = s.Enemies[i].get(); e && e->activeInHierarchy()) e->GetComponent<Enemy>()->Death();
    Frame();  // the boss clone leaves at the end of its frame
    EXPECT_FALSE(r.gameIsOver);
    Seconds(0.61);
    EXPECT_TRUE(r.gameIsOver) << "won within 0.6 s of the last death";
}

TEST_F(EnemySpawnerTest, TheEndOfAWaveKillsTheLiveOnesOnceWithTheirDrops) {
    EnemySpawner& s = MakeSpawner();
    StateManager& r = StartRun({{600, 0.2f}, {0, 0}});
    Seconds(1.0);
    s.Enemies.front()->GetComponent<Enemy>()->Death();  // already back in the pool
    const int live = LiveCount(s);
    ASSERT_GT(live, 2);
    // Taken after the first death, so the difference below counts only what KillAllEnemies kills.
    const int killsBefore = r.TotalKills;
    s.KillAllEnemies();
    EXPECT_EQ(r.TotalKills, killsBefore + live);
    // The extra coin is the one dropped by the enemy killed by hand above; a second drop from it
    // would make this live + 2.
    EXPECT_EQ(CountNamed("coin"), live + 1);
    EXPECT_EQ(LiveCount(s), 0);
}

TEST_F(EnemySpawnerTest, StoppingAndFreeingTheEnemiesLeavesChestsAlone) {
    EnemyKind chest = Walker("crate");
    chest.behaviour = EnemyBehaviour::Chest;
    content.chests.push_back(chest);
    // Has to come before MakeSpawner: it rebuilds the template set with the crate in it, and the
    // spawner's boss template is looked up there.
    Register();
    EnemySpawner& s = MakeSpawner("boss", {{"walker", 1.0f}, {"crate", 1.0f}});
    // About twenty spawns in the second below. With equal weights, the chance that none of them is
    // a crate is roughly one in a million.
    StartRun({{600, 0.05f}, {0, 0}});
    Seconds(1.0);
    bool sawChest = false;
    for (auto& e : s.Enemies) sawChest = sawChest || e->CompareTag("Chest");
    ASSERT_TRUE(sawChest);
    for (auto& e : s.Enemies)
        if (e->CompareTag("Chest")) e->GetComponent<Enemy>()->followPlayer = true;  // marks chests
    // Chests were set to follow beforehand, so a stop that touched them too would show: afterwards
    // the flag must be true on chests alone.
    s.StopAllEnemies();
    for (auto& e : s.Enemies) EXPECT_EQ(e->GetComponent<Enemy>()->followPlayer, e->CompareTag("Chest"));
    // Now the opposite setting, so that ActiveEnemies switching a chest on would show as well.
    for (auto& e : s.Enemies)
        if (e->CompareTag("Chest")) e->GetComponent<Enemy>()->followPlayer = false;
    s.ActiveEnemies();
    for (auto& e : s.Enemies) EXPECT_EQ(e->GetComponent<Enemy>()->followPlayer, !e->CompareTag("Chest"));
}

TEST_F(EnemySpawnerTest, TheSimpleSpawnerDropsPlainClonesAtItsPlaceOnARandomTimer) {
    auto& s = E().CreateObject("SimpleSpawner").AddComponent<SimpleSpawner>();
    s.transform().SetPosition({4, 0, 4});
    s.enemyTemplates = {T("walker"), T("runner")};
    // The first timer is drawn during this frame. nextSpawnTime is a point in time and not a
    // delay, hence the extra 1/60 s in the upper bound.
    Frame();
    const float first = s.nextSpawnTime;
    EXPECT_GE(first, 1.0f);
    EXPECT_LE(first, 3.0f + 1.0f / 60);
    // Stops just short of the timer, and the next 0.1 s crosses it. With first = 2.0 the clock
    // stands near 1.97 here and near 2.07 after that.
    Seconds(first - 0.05);
    EXPECT_TRUE(s.Enemies.empty());
    Seconds(0.1);
    ASSERT_EQ(s.Enemies.size(), 1u);
    EXPECT_LT(Vector3::Distance(s.Enemies[0]->transform().position(), {4, 0, 4}), 0.2f) << "placed at the spawner";
    EXPECT_GE(s.nextSpawnTime - first, 1.0f - 0.05f);
    EXPECT_LE(s.nextSpawnTime - first, 3.0f + 0.05f);
    // Gaps are at most about 3 s, so 10 s bring at least three more clones to the one already
    // there.
    Seconds(10.0);
    ASSERT_GE(s.Enemies.size(), 4u);
    s.KillAllEnemies();
    // These clones do not come from the pool, so death marks them for removal and the references
    // empty only once the frame has ended.
    Frame();
    for (auto& e : s.Enemies) EXPECT_FALSE(e) << "plain clones are removed when they die";
}

}  // namespace

// Once the hero is down, shots still in flight kill without adding to the figures
// the end screen shows, and pickups add nothing.
TEST_F(EnemySpawnerTest, TheRunsFiguresStandStillOnceTheHeroIsDown) {
    EnemySpawner& s = MakeSpawner();
    StateManager& r = StartRun({{600, 0.2f}, {0, 0}});
    Seconds(1.0);
    ASSERT_GT(LiveCount(s), 1);
    s.Enemies.front()->GetComponent<Enemy>()->Death();
    ASSERT_EQ(r.TotalKills, 1) << "a kill in play counts";
    r.TakeDamage(1.0e6f);
    ASSERT_TRUE(r.HeroIsDown());
    const int coins = r.Coins, gems = r.LootGems;
    for (size_t i = 0; i < s.Enemies.size(); ++i)
        if (auto* e = s.Enemies[i].get(); e && e->activeInHierarchy()) e->GetComponent<Enemy>()->Death();
    r.GetCoin(5);
    r.GetGem(3);
    EXPECT_EQ(r.TotalKills, 1);
    EXPECT_EQ(r.Coins, coins);
    EXPECT_EQ(r.LootGems, gems);
}
