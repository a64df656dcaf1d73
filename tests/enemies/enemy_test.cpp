// The common enemy: its walk on the physics step, the detour round walls, damage,
// death and its return to the pool, in a real physics world with the real pool.
#include "enemies/enemy.h"

#include <gtest/gtest.h>

#include <cmath>

#include "enemies/collectible.h"
#include "platform/presentation/animator.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "enemy_world.h"

namespace {

using eng::Vector3;
using testing_support::EnemyWorldTest;

float FlatDistance(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

class EnemyTest : public EnemyWorldTest {
protected:
    EnemyTest() {
        content.enemies.push_back(Walker());
        Register();
        StartRun();
    }
};

TEST_F(EnemyTest, WalksStraightAtTheHeroStopsAtItsStopDistanceAndFacesIt) {
    Enemy& e = Place("walker", {8, 0, 0});
    Seconds(0.5);
    // 3 units/s: about 1.5 units in half a second, straight along x.
    EXPECT_NEAR(e.transform().position().x, 6.5f, 0.1f);
    EXPECT_NEAR(e.transform().position().z, 0.0f, 1e-3f);
    EXPECT_TRUE(e.modelAnimator->GetBool("Run"));
    Seconds(4.0);
    EXPECT_NEAR(FlatDistance(e.transform().position(), {}), 1.0f, 0.07f) << "stops at stopDistance";
    // Facing the hero (-x) after the smooth turn.
    EXPECT_LT(Vector3::Angle(e.transform().forward(), {-1, 0, 0}), 2.0f);
    const Vector3 stoodAt = e.transform().position();
    hero->transform().SetPosition({0.3f, 0, 0.3f});
    Seconds(1.0);
    EXPECT_LT(Vector3::Distance(e.transform().position(), stoodAt), 0.05f) << "still within stop distance";
    EXPECT_LT(Vector3::Angle(e.transform().forward(), (Vector3{0.3f, 0, 0.3f} - stoodAt).Normalized()), 3.0f)
        << "keeps turning to face the hero";
}

TEST_F(EnemyTest, StandsAndStopsRunningWhileNotFollowing) {
    Enemy& e = Place("walker", {8, 0, 0});
    e.followPlayer = false;
    Seconds(1.0);
    EXPECT_FLOAT_EQ(e.transform().position().x, 8.0f);
    EXPECT_FALSE(e.modelAnimator->GetBool("Run"));
}

TEST_F(EnemyTest, AnEnemyBehindAWallWalksRoundItAndReachesTheHero) {
    // A wall 6 wide across the direct path, 3 units in front of the enemy.
    Wall({5, 1, 0}, {0.5f, 4, 6});
    Enemy& e = Place("walker", {9, 0, 0});
    bool detoured = false;
    for (int i = 0; i < 60 * 20 && FlatDistance(e.transform().position(), {}) > 1.1f; ++i) {
        Frame();
        detoured = detoured || e.findingNewPath;
        ASSERT_FALSE(std::fabs(e.transform().position().x - 5.0f) < 0.5f && std::fabs(e.transform().position().z) < 3.0f)
            << "walked through the wall";
    }
    EXPECT_TRUE(detoured);
    EXPECT_LE(FlatDistance(e.transform().position(), {}), 1.1f) << "reached the hero within 20 s";
}

// The fan of side rays: which direction a blocked enemy takes. Posts on the rays
// 2 units out block exactly the directions listed (the enemy looks 3 units ahead).
struct FanCase {
    const char* name;
    std::vector<float> blocked;  // degrees about the vertical; 0 is straight at the hero
    float expected;              // the detour's direction
};

void PrintTo(const FanCase& c, std::ostream* os) { *os << c.name; }

class EnemyFanTest : public EnemyTest, public testing::WithParamInterface<FanCase> {};

TEST_P(EnemyFanTest, TakesTheSmallestFreeAnglePositiveFirst) {
    const FanCase& c = GetParam();
    const Vector3 from{10, 0, 0};
    const Vector3 base{-1, 0, 0};
    for (float a : c.blocked) {
        const Vector3 d = eng::Quaternion::AngleAxis(a, Vector3::up()) * base;
        Wall(from + d * 2.0f, {0.15f, 2, 0.15f});
    }
    Enemy& e = Place("walker", from);
    Frames(2);  // one physics step at least
    ASSERT_TRUE(e.findingNewPath);
    const Vector3 expected = from + eng::Quaternion::AngleAxis(c.expected, Vector3::up()) * base * 3.0f;
    EXPECT_LT(FlatDistance(e.movePosition, expected), 0.02f)
        << "went towards " << e.movePosition.x << ", " << e.movePosition.z;
}

INSTANTIATE_TEST_SUITE_P(
    Angles, EnemyFanTest,
    testing::Values(FanCase{"TenDegreesPositive", {0}, 10}, FanCase{"TwentyWhenBothTensAreBlocked", {0, 10, -10}, 20},
                    FanCase{"MinusTwentyWhenPlusTwentyIsBlocked", {0, 10, -10, 20}, -20}),
    [](const testing::TestParamInfo<FanCase>& i) { return std::string(i.param.name); });

// The rays are cast at the feet; a beam above them stops the body on a leg its ray
// called free. Held there, the next leg must turn farther, not take the same one.
TEST_F(EnemyTest, ALegHeldBackByWhatItsRayMissesTurnsFartherAndTheEnemyGetsThrough) {
    const Vector3 from{10, 0, 0};
    const Vector3 base{-1, 0, 0};
    // A wall 3 wide 2 ahead: the first free ray of the fan is at 40°.
    Wall(from + base * 2.0f, {0.15f, 2, 3.0f});
    Enemy& e = Place("walker", from);
    Frames(2);
    ASSERT_TRUE(e.findingNewPath);
    const Vector3 leg = (e.movePosition - from).Normalized();
    Wall(from + leg * 1.5f + Vector3{0, 1.3f, 0}, {0.8f, 1.6f, 0.8f});  // across that leg, its bottom at 0.5
    Seconds(20.0);
    EXPECT_LE(FlatDistance(e.transform().position(), {}), 1.1f)
        << "stuck at " << e.transform().position().x << ", " << e.transform().position().z;
}

TEST_F(EnemyTest, ARayThatFirstMeetsTheHeroKeepsTheDirectPath) {
    Enemy& e = Place("walker", {2.5f, 0, 0});
    Frames(3);
    EXPECT_FALSE(e.findingNewPath);
    EXPECT_EQ(e.movePosition, hero->transform().position());
}

TEST_F(EnemyTest, AHitShowsTheBarAndAnOverkillDiesInTheSameCall) {
    OpenEvents();
    Enemy& e = Place("walker", {5, 0, 0});
    ASSERT_TRUE(e.canvas);
    EXPECT_FALSE(e.canvas->gameObject().activeSelf()) << "hidden until hit";
    e.TakeDamage(25.0f);
    EXPECT_TRUE(e.canvas->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(e.healthBar->fillAmount(), 0.75f);
    EXPECT_EQ(e.canvas->renderMode, eng::Canvas::RenderMode::WorldSpace);

    e.TakeDamage(500.0f);
    EXPECT_EQ(e.hitAnimator->TriggerCount("Hit"), 2) << "the fatal hit still plays its hit";
    EXPECT_FALSE(e.gameObject().activeSelf()) << "parked in the pool in the same call";
    EXPECT_EQ(e.transform().position(), PoolObject::kParkingPosition);
    EXPECT_EQ(run->TotalKills, 1);
    EXPECT_EQ(CountNamed("coin"), 1) << "one coin dropped";
    EXPECT_EQ(CountEvents(R"("event":"enemy_killed")"), 1);
    EXPECT_EQ(CountEvents(R"("kind":"walker")"), 1);
    EXPECT_EQ(CountEvents(R"("by":"bullet")"), 1);
}

TEST_F(EnemyTest, APooledEnemyComesBackWithFullHealthItsMovementAndAHiddenFullBar) {
    Enemy& e = Place("walker", {5, 0, 0});
    e.movementVars.speed = 99.0f;
    e.TakeDamage(60.0f);
    e.TakeDamage(60.0f);
    ASSERT_FALSE(e.gameObject().activeSelf());
    Enemy& again = Place("walker", {6, 0, 0});
    EXPECT_EQ(&again, &e) << "the same clone, reused";
    EXPECT_FLOAT_EQ(again.health, 100.0f);
    EXPECT_FLOAT_EQ(again.movementVars.speed, 3.0f);
    EXPECT_FLOAT_EQ(again.healthBar->fillAmount(), 1.0f);
    EXPECT_FALSE(again.canvas->gameObject().activeSelf());
}

TEST_F(EnemyTest, HitsOnAnEnemyThatIsDeadOrParkedLandOnNothing) {
    Enemy& a = Place("walker", {5, 0, 0});
    Enemy& b = Place("walker", {-5, 0, 0});
    // Two bullets in one step, both fatal; then a blast on the parked one.
    a.TakeDamage(150.0f);
    a.TakeDamage(150.0f);
    a.TakeDamageFrom(150.0f, "explosion");
    a.Death();
    EXPECT_EQ(run->TotalKills, 1);
    EXPECT_EQ(CountNamed("coin"), 1);
    EXPECT_FLOAT_EQ(a.health, 100.0f) << "a parked enemy keeps its restored health";
    b.Death();
    b.TakeDamage(10.0f);
    EXPECT_EQ(run->TotalKills, 2);
    EXPECT_EQ(CountNamed("coin"), 2);
}

TEST_F(EnemyTest, AnEnemyThePoolDoesNotHoldIsRemovedOnDeath) {
    eng::Object& plain = E().Instantiate(T("walker"), {5, 0, 0}, eng::Quaternion::identity());
    plain.GetComponent<Enemy>()->Death();
    EXPECT_TRUE(plain.isPendingRemoval());
    Frame();
    EXPECT_EQ(run->TotalKills, 1);
}

}  // namespace
