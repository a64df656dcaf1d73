#include "player/aim.h"

#include <gtest/gtest.h>

#include "platform/physics/box_collider.h"
#include "player/head_look.h"
#include "player_fixture.h"

using eng::Vector3;

namespace {

class AimTest : public player_testing::PlayerTest {
protected:
    AimTest() {
        eng::Object& h = E().CreateObject("Head");
        head = &h.AddComponent<HeadLook>();
        hand = MakeHand({0, 1, 0});
        hand.gun->DisableFire = true;  // targeting alone
        hand.aim->canAim = true;
        // The gun would mirror DisableFire into canAim; keep the gun out of it.
        hand.gun->SetEnabled(false);
    }
    // gtest builds a new fixture for each test, so limits or flags changed on this hand do not
    // reach the next test.
    Hand hand;
    HeadLook* head = nullptr;
};

struct SectorCase {
    const char* name;
    Vector3 offset;  // from the hand, which faces +z with its right axis +x
    Aim::HandDirection side;
    bool passes;
};

// AimTest already brings the testing::Test base, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second one.
class AimSectorTest : public AimTest, public testing::WithParamInterface<SectorCase> {};

// Angles grow towards the hand's own side. For the right hand {3, 0, 0} is at 90 degrees, on the
// limit, and passes; {2, 0, -2} is at 135 and {-3, 0, 0.5} at about -80, so both fail. The left
// hand mirrors this, so {-3, 0, 0} passes for it.
TEST_P(AimSectorTest, RightAndLeftSectorsBetween90AndMinus30) {
    const SectorCase& c = GetParam();
    hand.aim->handDirection = c.side;
    hand.aim->aimRangeLimit = {90.0f, -30.0f};
    eng::Object& enemy = SpawnEnemy(Vector3{0, 1, 0} + c.offset);
    // The sector is asked directly first and through a whole frame afterwards, so a failure shows
    // whether the angle or the selection is at fault.
    EXPECT_EQ(hand.aim->EnemyInLimitRange(enemy), c.passes) << "angle " << hand.aim->angle;
    Frame();
    EXPECT_EQ(hand.aim->selectedEnemy.get() == &enemy, c.passes);
}

INSTANTIATE_TEST_SUITE_P(Cases, AimSectorTest,
                         testing::Values(SectorCase{"RightHandFront", {0, 0, 3}, Aim::HandDirection::Right, true},
                                         SectorCase{"RightHandSide", {3, 0, 0}, Aim::HandDirection::Right, true},
                                         SectorCase{"RightHand45Behind", {2, 0, -2}, Aim::HandDirection::Right, false},
                                         SectorCase{"RightHandLeftSide", {-3, 0, 0.5f}, Aim::HandDirection::Right, false},
                                         SectorCase{"LeftHandLeftSide", {-3, 0, 0}, Aim::HandDirection::Left, true},
                                         SectorCase{"LeftHandRightSide", {3, 0, 0}, Aim::HandDirection::Left, false}),
                         [](const testing::TestParamInfo<SectorCase>& i) { return std::string(i.param.name); });

// From the hand at {0, 1, 0} the enemies are 6, 3, 2 and 11 units away. The one at 2 is directly
// behind, at 180 degrees, and the one at 11 is beyond the range of 10, so 3 wins over 6.
TEST_F(AimTest, PicksTheNearestInRangeAndSectorAndTellsTheHead) {
    hand.aim->aimRangeLimit = {90.0f, -30.0f};
    SpawnEnemy({0, 1, 6});                              // far, in front
    eng::Object& near = SpawnEnemy({3, 1, 0});           // near, to the right
    SpawnEnemy({0, 1, -2});                             // nearest, but behind
    SpawnEnemy({0, 1, 11});                             // out of range
    Frame();
    EXPECT_EQ(hand.aim->selectedEnemy.get(), &near);
    EXPECT_EQ(head->target.get(), &near);
    EXPECT_TRUE(hand.animator->GetBool("RightAim"));
}

// Enemies first: a nearer chest waits until no enemy is in range, and a hand on a
// chest turns to an enemy the frame one comes into range.
TEST_F(AimTest, AChestIsTargetedOnlyWhileNoEnemyIsInRange) {
    eng::Object& chest = SpawnEnemy({2, 1, 0}, "Chest");
    eng::Object& enemy = SpawnEnemy({0, 1, 6});
    Frame();
    EXPECT_EQ(hand.aim->selectedEnemy.get(), &enemy) << "the nearer chest was preferred";
    enemy.transform().SetPosition({0, 1, 12});  // out of range
    Frames(2);
    EXPECT_EQ(hand.aim->selectedEnemy.get(), &chest) << "nothing else in range: the chest";
    eng::Object& comer = SpawnEnemy({-8, 1, 0});
    Frame();
    EXPECT_EQ(hand.aim->selectedEnemy.get(), &comer);
    EXPECT_EQ(head->target.get(), &comer);
    // Two chests and no enemy: the nearer chest, as for enemies.
    pool->Pool(comer);
    SpawnEnemy({5, 1, 0}, "Chest");
    Frames(2);
    EXPECT_EQ(hand.aim->selectedEnemy.get(), &chest);
}

// Both enemies are 3 units away, so distance cannot decide. A comparison that let an equal
// distance win would select the second one.
TEST_F(AimTest, ATieGoesToTheColliderTheScanReturnedFirst) {
    eng::Object& first = SpawnEnemy({3, 1, 0});
    SpawnEnemy({0, 1, 3});
    Frame();
    EXPECT_EQ(hand.aim->selectedEnemy.get(), &first);
}

// The enemy is at -90 degrees for the right hand, below the limit of -30. Ten frames give the scan
// repeated chances to take it by mistake.
TEST_F(AimTest, AnEnemyOutsideTheSectorIsNeverSelectedEvenAlone) {
    hand.aim->aimRangeLimit = {90.0f, -30.0f};
    SpawnEnemy({-2, 1, 0});
    Frames(10);
    EXPECT_FALSE(hand.aim->selectedEnemy);
    EXPECT_FALSE(hand.animator->GetBool("RightAim"));
}

TEST_F(AimTest, TargetIsKeptWhileValidThenDroppedWhenItsCentreReachesTheRange) {
    eng::Object& enemy = SpawnEnemy({0, 1, 5});
    Frame();
    ASSERT_EQ(hand.aim->selectedEnemy.get(), &enemy);
    // A nearer enemy does not steal the target: a hand with a target does not scan.
    SpawnEnemy({0, 1, 2});
    Frames(3);
    EXPECT_EQ(hand.aim->selectedEnemy.get(), &enemy);
    // Just inside stays; exactly at the range is dropped that very frame.
    enemy.transform().SetPosition({0, 1, 9.999f});
    Frame();
    EXPECT_EQ(hand.aim->selectedEnemy.get(), &enemy);
    enemy.transform().SetPosition({0, 1, 10.0f});
    Frame();
    EXPECT_FALSE(hand.aim->selectedEnemy);
    EXPECT_FALSE(head->target);
    // The next frame scans again and finds the near one.
    Frame();
    // Only two enemies exist, so a target that is set and is not `enemy` must be the one 2 units
    // away.
    EXPECT_NE(hand.aim->selectedEnemy.get(), &enemy);
    EXPECT_TRUE(hand.aim->selectedEnemy);
}

TEST_F(AimTest, AKilledEnemyBackInThePoolIsReleasedAndTheArmComesDown) {
    eng::Object& enemy = SpawnEnemy({0, 1, 4});
    // The arm's weight moves over several frames, so it is read after 60 of them, both for raising
    // and for lowering.
    Frames(60);
    ASSERT_EQ(hand.aim->selectedEnemy.get(), &enemy);
    EXPECT_GT(hand.arm->weight(), 0.99f);
    // A killed enemy is deactivated for reuse, not destroyed, so a reference to it does not become
    // empty by itself. The hand has to notice that its target is inactive.
    EnemyOf(enemy).TakeDamage(1000.0f);
    ASSERT_FALSE(enemy.activeSelf());
    Frame();
    EXPECT_FALSE(hand.aim->selectedEnemy);
    Frames(60);
    EXPECT_LT(hand.arm->weight(), 0.01f);
    EXPECT_FALSE(hand.animator->GetBool("RightAim"));
}

TEST_F(AimTest, TheHeadKeepsLookingAtTheOtherHandsTarget) {
    Hand left = MakeHand({0, 1, 0}, Aim::HandDirection::Left);
    left.gun->SetEnabled(false);
    // With mirrored sectors `mine` is at 90 degrees for the right hand but -90 for the left, so
    // only the right hand can take it; for `theirs` it is the other way round.
    left.aim->aimRangeLimit = {90.0f, -30.0f};
    hand.aim->aimRangeLimit = {90.0f, -30.0f};
    eng::Object& mine = SpawnEnemy({3, 1, 0});
    Frame();
    // The left hand picks it after the right one picked `mine`: the head follows it.
    eng::Object& theirs = SpawnEnemy({-3, 1, 0});
    Frame();
    ASSERT_EQ(left.aim->selectedEnemy.get(), &theirs);
    ASSERT_EQ(head->target.get(), &theirs);
    // At 30 units the right hand lets go. It may clear the head only while the head still shows
    // its own target; clearing it regardless would wipe the left hand's choice.
    mine.transform().SetPosition({30, 1, 0});
    Frame();
    EXPECT_FALSE(hand.aim->selectedEnemy);
    EXPECT_EQ(head->target.get(), &theirs);
}

TEST_F(AimTest, AHandTakesTheWholeCircleOnlyWhileItsOtherHandCannotAim) {
    Hand left = MakeHand({0, 1, 0}, Aim::HandDirection::Left);
    left.gun->SetEnabled(false);
    left.aim->canAim = false;  // no gun in it
    hand.aim->aimRangeLimit = {90.0f, -30.0f};
    hand.aim->otherHand = left.aim;
    // This spot is at -135 degrees for the right hand, outside 90 to -30, so it can be picked only
    // when the sector limit is lifted.
    eng::Object& behindLeft = SpawnEnemy({-2, 1, -2});
    Frame();
    EXPECT_EQ(hand.aim->selectedEnemy.get(), &behindLeft);
    // A gun in the other hand: each hand keeps to its own sector again.
    left.aim->canAim = true;
    // One frame is enough, so the sector is tested for a target already held and not only during a
    // scan.
    Frame();
    EXPECT_FALSE(hand.aim->selectedEnemy);
}

TEST_F(AimTest, AnEnemyBehindAnObstacleIsNeitherPickedNorKept) {
    hand.aim->sightBlockers = eng::LayerMask::Of(eng::Layer::Obstacle);
    eng::Object& wall = E().CreateObject("Wall");
    wall.SetLayer(eng::Layer::Obstacle);
    wall.transform().SetPosition({0, 1, 2.5f});
    wall.AddComponent<eng::BoxCollider>().SetSize({2, 2, 0.3f});
    eng::Object& hidden = SpawnEnemy({0, 1, 5});
    // This enemy is about 5.66 units away against 5 for the hidden one. The line to it crosses z =
    // 2.5 at x = 2.5, clear of the wall, which ends at x = 1.
    eng::Object& open = SpawnEnemy({4, 1, 4});  // farther, but in the open
    Frame();
    EXPECT_EQ(hand.aim->selectedEnemy.get(), &open);
    // Only the hidden one left: no target, however near.
    open.transform().SetPosition({40, 1, 0});
    // The first frame drops the enemy that moved out of range; the second one scans again and must
    // refuse the hidden enemy.
    Frames(2);
    EXPECT_FALSE(hand.aim->selectedEnemy);
    // The wall gone, it is picked; back, the target is dropped at once.
    wall.SetActive(false);
    Frame();
    ASSERT_EQ(hand.aim->selectedEnemy.get(), &hidden);
    wall.SetActive(true);
    Frame();
    EXPECT_FALSE(hand.aim->selectedEnemy);
}

TEST_F(AimTest, OnlyTheFirstTwentyCollidersOfTheScanAreConsidered) {
    // 20 far ones made first, then a nearer one: the buffer is full before it.
    for (int i = 0; i < 20; ++i) SpawnEnemy({-4.5f + 0.45f * static_cast<float>(i), 1, 8});
    eng::Object& nearest = SpawnEnemy({0, 1, 2});
    Frame();
    ASSERT_TRUE(hand.aim->selectedEnemy);
    EXPECT_NE(hand.aim->selectedEnemy.get(), &nearest);
    // Twenty-one enemies are in range, the far ones between 8 and about 9.2 units away, so a size
    // of 20 shows that the last was cut off and not out of reach.
    EXPECT_EQ(hand.aim->enemiesInRange.size(), 20u);
}

TEST_F(AimTest, WhileAimingIsOffTheHandFreezes) {
    eng::Object& enemy = SpawnEnemy({0, 1, 4});
    hand.aim->canAim = false;
    Frames(5);
    EXPECT_FALSE(hand.aim->selectedEnemy);
    EXPECT_FALSE(hand.animator->GetBool("RightAim"));
    hand.aim->canAim = true;
    Frame();
    EXPECT_EQ(hand.aim->selectedEnemy.get(), &enemy);
}

TEST(FireDirectionTest, ByAngleTurnsExactlyAboutTheVertical) {
    eng::Random::InitState(1);
    FireDirection d;
    d.Angle = 15.0f;
    const Vector3 out = d.CalculateFinalForward({0, 0, 1});
    EXPECT_NEAR(eng::Vector3::SignedAngle({0, 0, 1}, out, Vector3::up()), 15.0f, 1e-3f);
    EXPECT_NEAR(out.y, 0.0f, 1e-6f);
}

TEST(FireDirectionTest, CustomVectorTurnsByTheUnsignedAngleAndNoiseStaysInItsBand) {
    eng::Random::InitState(1);
    FireDirection d;
    d.InputBasedOn = FireDirectionInputType::ByCustomVector;
    d.RelativeVector = {1, 0, 1};
    // {1, 0, 1} lies 45 degrees from +z. The input has length 2 to show that its length does not
    // change the turn.
    EXPECT_NEAR(eng::Vector3::SignedAngle({0, 0, 1}, d.CalculateFinalForward({0, 0, 2}), Vector3::up()), 45.0f, 1e-3f);
    d.RelativeVector = {};  // a zero reference counts as angle 0
    EXPECT_NEAR(eng::Vector3::Angle({0, 0, 1}, d.CalculateFinalForward({0, 0, 1})), 0.0f, 1e-3f);
    FireDirection noisy;
    noisy.RandomNoise = 5.0f;
    float lo = 0, hi = 0;
    for (int i = 0; i < 200; ++i) {
        float a = eng::Vector3::SignedAngle({0, 0, 1}, noisy.CalculateFinalForward({0, 0, 1}), Vector3::up());
        lo = std::min(lo, a);
        hi = std::max(hi, a);
    }
    // The outer bounds allow a little float error around the band of 5. Passing 3 on both sides
    // shows that the noise is applied and is not one-sided.
    EXPECT_GE(lo, -5.001f);
    EXPECT_LE(hi, 5.001f);
    EXPECT_LT(lo, -3.0f);
    EXPECT_GT(hi, 3.0f);
    FireDirection bad;
    // A value that no input kind covers must throw instead of giving some arbitrary direction.
    bad.InputBasedOn = static_cast<FireDirectionInputType>(7);
    EXPECT_THROW(bad.CalculateFinalForward({0, 0, 1}), std::logic_error);
}

}  // namespace
