#include "player/gun.h"

#include <gtest/gtest.h>

#include "platform/physics/box_collider.h"
#include "platform/presentation/clip_animation.h"
#include "player_fixture.h"

using eng::Vector3;

namespace {

class GunTest : public player_testing::PlayerTest {
protected:
    GunTest() {
        hand = MakeHand({0, 1, 0});
        eng::Object& holder = E().CreateObject("Holder", hand.object);
        recoil = &holder.AddComponent<eng::ClipAnimation>();
        recoil->AddClip(Gun::kRecoilClip, 0.1f);
        hand.gun->gunParent = &holder;
        hand.gun->gunAnim = recoil;
        eng::Object& flash = E().CreateObject("Flash", hand.object);
        flash.transform().SetLocalPosition({0, 0, 1});
        muzzle = &flash.AddComponent<eng::ParticleEffect>();
        hand.gun->MuzzleFlash = muzzle;
    }
    // The frames, counted from now, in which the gun fired.
    std::vector<int> FiringFrames(int frames) {
        std::vector<int> at;
        for (int i = 0; i < frames; ++i) {
            const int before = hand.gun->shotsFired();
            Frame();
            if (hand.gun->shotsFired() != before) at.push_back(i);
        }
        return at;
    }
    Hand hand;
    eng::ClipAnimation* recoil = nullptr;
    eng::ParticleEffect* muzzle = nullptr;
};

TEST_F(GunTest, AHalfSecondIntervalAtSixtyFramesFiresEveryThirtyTwoFrames) {
    hand.gun->GunData = Level(2.0f);
    SpawnEnemy({0, 1, 8});
    // Raise the arm fully first: time only counts while the arm is up.
    hand.arm->SetWeight(1.0f);
    const std::vector<int> at = FiringFrames(200);
    ASSERT_GE(at.size(), 4u);
    for (size_t i = 1; i < at.size(); ++i) EXPECT_EQ(at[i] - at[i - 1], 32) << "between shots " << i - 1 << " and " << i;
}

TEST_F(GunTest, TheArmMustBeAboveSevenTenthsToFire) {
    hand.gun->GunData = Level(100.0f);
    SpawnEnemy({0, 1, 8});
    hand.gun->CurrentTime = 1.0f;
    Frame();
    ASSERT_TRUE(hand.aim->selectedEnemy);
    // The hand keeps its target; the weight stays where the test puts it.
    hand.aim->SetEnabled(false);
    hand.arm->SetWeight(0.7f);
    Frames(3);
    EXPECT_EQ(hand.gun->shotsFired(), 0);
    hand.arm->SetWeight(0.7001f);
    Frame();
    EXPECT_EQ(hand.gun->shotsFired(), 1);
}

TEST_F(GunTest, AShotPlaysRecoilFlashTriggerAndFiresOneBulletPerDirection) {
    hand.gun->GunData = Level(100.0f, {-15.0f, 0.0f, 15.0f});
    eng::Object& enemy = SpawnEnemy({0, 1, 8});
    hand.arm->SetWeight(1.0f);
    hand.gun->CurrentTime = 1.0f;
    Frame();  // the hand finds its target
    Frame();  // and the gun fires
    ASSERT_EQ(hand.gun->shotsFired(), 1);
    EXPECT_TRUE(recoil->isPlaying());
    EXPECT_EQ(muzzle->playCount(), 1);
    EXPECT_EQ(hand.animator->TriggerCount("RightPistolFire"), 1);
    // Three bullets fanned about the line to the target, from one unit behind the flash.
    std::vector<float> angles;
    for (const PoolObject& e : pool->Pooled())
        if (e.ObjectId == "Shot" && e.isAllocated) {
            const Vector3 f = e.Object->transform().forward();
            angles.push_back(eng::Vector3::SignedAngle(enemy.transform().position() - Vector3{0, 1, 0}, f, Vector3::up()));
        }
    ASSERT_EQ(angles.size(), 3u);
    std::sort(angles.begin(), angles.end());
    EXPECT_NEAR(angles[0], -15.0f, 0.01f);
    EXPECT_NEAR(angles[1], 0.0f, 0.01f);
    EXPECT_NEAR(angles[2], 15.0f, 0.01f);
}

TEST_F(GunTest, ALevelWithoutDirectionsFiresNothingButStillFlashes) {
    hand.gun->GunData = Level(100.0f, {});
    SpawnEnemy({0, 1, 8});
    hand.arm->SetWeight(1.0f);
    hand.gun->CurrentTime = 1.0f;
    Frames(2);
    EXPECT_EQ(hand.gun->shotsFired(), 1);
    EXPECT_EQ(muzzle->playCount(), 1);
    EXPECT_EQ(OutOfPool("Shot"), 0);
}

TEST_F(GunTest, DisabledFireNeitherShootsNorCountsTimeAndFreezesTheHand) {
    hand.gun->GunData = Level(2.0f);
    SpawnEnemy({0, 1, 8});
    hand.arm->SetWeight(1.0f);
    Frame();
    ASSERT_TRUE(hand.aim->selectedEnemy);
    const float waited = hand.gun->CurrentTime;
    hand.gun->DisableFire = true;
    Frames(60);
    EXPECT_EQ(hand.gun->shotsFired(), 0);
    EXPECT_EQ(hand.gun->CurrentTime, waited);
    EXPECT_FALSE(hand.aim->canAim);
    hand.gun->DisableFire = false;
    hand.gun->CurrentTime = 1.0f;  // waited long enough before
    Frame();
    EXPECT_EQ(hand.gun->shotsFired(), 1);
}

TEST_F(GunTest, UpdateModelReplacesTheModelAtOnceAndTakesItsFlash) {
    auto level = std::make_shared<GunLevelDataObject>(*Level(2.0f));
    int built = 0;
    level->modelTemplate = {"Model", [&built](eng::Object& root) {
                                ++built;
                                eng::Object& m = root.engine().CreateObject("Muzzle", &root);
                                m.AddComponent<eng::ParticleEffect>();
                            }};
    hand.gun->GunData = level;
    eng::Transform& holder = hand.gun->gunParent->transform();
    // Two refreshes in one frame (buy, then equip) leave one model in the hand.
    hand.gun->UpdateModel();
    hand.gun->UpdateModel();
    Frame();
    EXPECT_EQ(built, 2);
    ASSERT_EQ(holder.childCount(), 1);
    EXPECT_EQ(hand.gun->MuzzleFlash.get(), holder.GetChild(0).GetChild(0).gameObject().GetComponent<eng::ParticleEffect>());
}

}  // namespace
