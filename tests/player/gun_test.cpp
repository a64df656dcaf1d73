#include "player/gun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/physics/box_collider.h"
#include "platform/presentation/clip_animation.h"
#include "player_fixture.h"
#include "run/state_manager.h"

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
    std::vector<int> FiringFrames(int frames, float dt = kFrame) {
        std::vector<int> at;
        for (int i = 0; i < frames; ++i) {
            const int before = hand.gun->shotsFired();
            Frame(dt);
            if (hand.gun->shotsFired() != before) at.push_back(i);
        }
        return at;
    }
    Hand hand;
    eng::ClipAnimation* recoil = nullptr;
    eng::ParticleEffect* muzzle = nullptr;
};

struct CadenceCase {
    const char* name;
    float rate;       // volleys per second
    float frameTime;  // seconds
};

class GunCadenceTest : public GunTest, public testing::WithParamInterface<CadenceCase> {};

// The gun fires its rate per second whatever the frame rate: each gap between shots
// is the interval rounded down or up to whole frames, and over many shots the frames
// add up to the interval times the shots.
TEST_P(GunCadenceTest, FiresItsRatePerSecondAtAnyFrameRate) {
    const CadenceCase& c = GetParam();
    hand.gun->GunData = Level(c.rate);
    SpawnEnemy({0, 1, 8});
    // Raise the arm fully first: time only counts while the arm is up.
    hand.arm->SetWeight(1.0f);
    const std::vector<int> at = FiringFrames(2000, c.frameTime);
    ASSERT_GE(at.size(), 10u);
    const double framesPerShot = 1.0 / (static_cast<double>(c.rate) * c.frameTime);
    for (size_t i = 1; i < at.size(); ++i) {
        const int gap = at[i] - at[i - 1];
        EXPECT_TRUE(gap == static_cast<int>(std::floor(framesPerShot + 1e-6)) ||
                    gap == static_cast<int>(std::ceil(framesPerShot - 1e-6)))
            << "gap " << gap << " between shots " << i - 1 << " and " << i << ", interval " << framesPerShot
            << " frames";
    }
    const double perSecond = static_cast<double>(at.size() - 1) / ((at.back() - at.front()) * c.frameTime);
    EXPECT_NEAR(perSecond, c.rate, c.rate * 0.01);
}

INSTANTIATE_TEST_SUITE_P(Cases, GunCadenceTest,
                         testing::Values(CadenceCase{"HalfSecondAt60", 2.0f, 1.0f / 60.0f},
                                         CadenceCase{"PistolAt60", 2.5f, 1.0f / 60.0f},
                                         CadenceCase{"PistolAt30", 2.5f, 1.0f / 30.0f},
                                         CadenceCase{"PistolAt144", 2.5f, 1.0f / 144.0f},
                                         CadenceCase{"SevenAt60", 7.0f, 1.0f / 60.0f},
                                         CadenceCase{"TenAt60", 10.0f, 1.0f / 60.0f},
                                         CadenceCase{"TwelveAt60", 12.0f, 1.0f / 60.0f}),
                         [](const testing::TestParamInfo<CadenceCase>& i) { return std::string(i.param.name); });

struct AttackSpeedCase {
    const char* name;
    float attackSpeed;  // the run's AttackSpeed, percent
    float interval;     // seconds between volleys of a 2-per-second gun, by hand: 0.5 / (1 + a / 100)
};

class GunAttackSpeedTest : public GunTest, public testing::WithParamInterface<AttackSpeedCase> {
protected:
    ~GunAttackSpeedTest() override { StateManager::ClearInstance(); }
};

// The run's attack speed divides every gun's interval by 1 + a / 100; below -90 it
// counts as -90, so no stack of decreases stops a gun.
TEST_P(GunAttackSpeedTest, TheRunsAttackSpeedDividesTheInterval) {
    const AttackSpeedCase& c = GetParam();
    StateManager* run = nullptr;
    E().Build([&] { run = &E().CreateObject("StateManager").AddComponent<StateManager>(); });
    run->AttackSpeed.finalValue = c.attackSpeed;
    hand.gun->GunData = Level(2.0f);
    SpawnEnemy({0, 1, 8});
    hand.arm->SetWeight(1.0f);
    const std::vector<int> at = FiringFrames(1800);  // 30 s
    ASSERT_GE(at.size(), 5u);
    const double gap = (at.back() - at.front()) * static_cast<double>(kFrame) / static_cast<double>(at.size() - 1);
    EXPECT_NEAR(gap, c.interval, c.interval * 0.01);
}

INSTANTIATE_TEST_SUITE_P(Cases, GunAttackSpeedTest,
                         testing::Values(AttackSpeedCase{"None", 0.0f, 0.5f},
                                         AttackSpeedCase{"PlusHalf", 50.0f, 0.5f / 1.5f},
                                         AttackSpeedCase{"Doubled", 100.0f, 0.25f},
                                         AttackSpeedCase{"MinusHalf", -50.0f, 1.0f},
                                         AttackSpeedCase{"FloorAtMinusNinety", -300.0f, 5.0f}),
                         [](const testing::TestParamInfo<AttackSpeedCase>& i) { return std::string(i.param.name); });

TEST_F(GunTest, FramesLongerThanTheIntervalFireOneVolleyEachNeverABurst) {
    hand.gun->GunData = Level(10.0f);
    SpawnEnemy({0, 1, 8});
    hand.arm->SetWeight(1.0f);
    Frame(0.3f);  // the aim finds the target and the first volley is due
    const int first = hand.gun->shotsFired();
    Frames(5, 0.3f);
    EXPECT_EQ(hand.gun->shotsFired() - first, 5);
    // Back at 60 fps the carried time is less than one interval: no catch-up volleys.
    const int before = hand.gun->shotsFired();
    Frames(5);
    EXPECT_LE(hand.gun->shotsFired() - before, 1);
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
    hand.gun->GunData = Level(10.0f, {-15.0f, 0.0f, 15.0f});
    eng::Object& enemy = SpawnEnemy({0, 1, 8});
    hand.arm->SetWeight(1.0f);
    hand.gun->CurrentTime = 1.0f;  // a wait long past the interval: one volley, not a burst
    Frame();  // the hand finds its target and the gun fires
    Frame();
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
    hand.gun->GunData = Level(10.0f, {});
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
