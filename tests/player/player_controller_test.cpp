/*
 * Runs the hero built by BuildPlayer through simulated frames and checks his movement, turning,
 * death and revival, pickups, camera and shooting. The shared fixture adds the UI and the player
 * scene to the physics world and object pool it inherits, and runs one frame before a test body
 * starts. Tests then feed a joystick value, a pointer press or a direct call such as Poop or
 * Revive, let time pass, and read the resulting velocity, transforms and animator values. The
 * hero's root, his turning model and his animated figure are separate transforms, so a check has
 * to read the one that is meant to move.
 */
#include "player/player_controller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "enemies/collectible.h"
#include "platform/input/input_system.h"
#include "platform/physics/box_collider.h"
#include "platform/ui/ui_system.h"
#include "player/camera_shake.h"
#include "player/gun_content.h"
#include "player/gun_manager.h"
#include "player/joystick.h"
#include "player/player_scene.h"
#include "player_fixture.h"
#include "run/state_manager.h"

using eng::Vector3;

namespace {

// The hero as the level scene builds him, with the shipped gun content.
class HeroTest : public player_testing::PlayerTest {
protected:
    // The base fixture has already made the pool that BuildPlayer receives. The UI is installed
    // before the input system is looked up, since tests dereference that pointer unchecked.
    HeroTest() {
        eng::InstallUI(E());
        input = E().GetSystem<eng::InputSystem>();
        // Loaded once and shared by every test in the process, so a test that altered it would
        // affect the ones after it.
        static const GunContent content = GunContent::Load();
        E().Build([&] { scene = BuildPlayer(E(), *pool, content); });
        // The movement expectations rest on this number: full joystick deflection must settle at a
        // speed of 5.
        scene.hero->FinalSpeed = 5.0f;  // no run here
        Frame();
    }
    PlayerController& Hero() { return *scene.hero; }
    eng::Rigidbody& Body() { return *Hero().myRigidBody; }
    eng::Transform& Model() { return Hero().characterTransform->transform(); }
    eng::Transform& Figure() { return Hero().myAnimator->transform(); }
    float Yaw() { return Model().eulerAngles().y; }

    PlayerScene scene;
    eng::InputSystem* input = nullptr;
};

TEST_F(HeroTest, TheJoystickDrivesASmoothedVelocityAndTheModelTurnsTowardsIt) {
    scene.joystick->SetExternalValue({1, 0});
    Frame();
    const float first = Body().velocity().x;
    EXPECT_GT(first, 0.0f);
    // The bound holds while dt × damping stays below 0.2, since 5 × 0.2 = 1.
    EXPECT_LT(first, 1.0f);  // 5 × (dt × damping): smoothed, not a jump
    Seconds(2.0);
    EXPECT_NEAR(Body().velocity().x, 5.0f, 0.01f);
    EXPECT_NEAR(Body().velocity().z, 0.0f, 1e-4f);
    // Two seconds at full speed would cover 10 units; asking for 5 leaves room for the smoothed
    // start. The position is absolute, so this relies on the hero starting near x = 0.
    EXPECT_GT(Hero().transform().position().x, 5.0f);
    EXPECT_NEAR(Hero().myAnimator->GetFloat("Speed"), 5.0f, 0.01f);
    EXPECT_NEAR(Yaw(), 90.0f, 0.5f);  // faces +x
    // Let go: the hero slows down smoothly and keeps facing where he went.
    scene.joystick->SetExternalValue({});
    Frame();
    EXPECT_GT(Body().velocity().x, 3.0f);
    Seconds(2.0);
    EXPECT_LT(Body().velocity().x, 0.01f);
    EXPECT_LT(Hero().myAnimator->GetFloat("Speed"), 0.01f);
    // A velocity close to zero must not pull the model back to a default heading.
    EXPECT_NEAR(Yaw(), 90.0f, 0.5f);
}

TEST_F(HeroTest, ACentredJoystickDoesNotTurnTheHeroEvenWithTheFingerDown) {
    // A heading other than zero, so that both a turn and a reset to zero would show.
    Model().SetRotation(eng::Quaternion::Euler(0, 30, 0));
    input->PointerPress({540, 480});
    Seconds(1.0);
    EXPECT_TRUE(scene.joystick->_isMoving);
    EXPECT_NEAR(Yaw(), 30.0f, 0.01f);
    EXPECT_NEAR(Hero().targetPointer->transform().localPosition().y, 0.01f, 1e-6f);
}

TEST_F(HeroTest, WhileDeadInputIsIgnoredAndTheModelFliesAway) {
    Hero().flySpeed = 6.0f;
    Hero().Poop();
    EXPECT_EQ(Hero().characterState, PlayerController::CharacterState::Dead);
    EXPECT_TRUE(Hero().poopParticle->activeSelf());
    EXPECT_FLOAT_EQ(Hero().myAnimator->GetLayerWeight(3), 1.0f);
    EXPECT_EQ(Hero().myAnimator->TriggerCount("Fly"), 1);
    // Root and figure are recorded separately: in death the root must stay put while the figure
    // alone rises, by flySpeed × 1 s = 6 units.
    const Vector3 at = Hero().transform().position();
    const float height = Figure().position().y;
    scene.joystick->SetExternalValue({0, 1});
    Seconds(1.0);
    EXPECT_EQ(Body().velocity(), Vector3(0, 0, 0));
    EXPECT_NEAR(Vector3::Distance(Hero().transform().position(), at), 0.0f, 1e-3f);
    EXPECT_NEAR(Figure().position().y - height, 6.0f, 0.2f);
}

TEST_F(HeroTest, AReviveComesDownFromAboveSteerableAndLandsIntoPlay) {
    Hero().flySpeed = 6.0f;
    Hero().Poop();
    // The figure has risen about 3 units by now, so the exact height of 15 checked below shows
    // that Revive sets the height and does not add to it.
    Seconds(0.5);
    Hero().Revive();
    EXPECT_EQ(Hero().characterState, PlayerController::CharacterState::Revive);
    EXPECT_FALSE(Hero().poopParticle->activeSelf());
    EXPECT_FLOAT_EQ(Figure().position().y, 15.0f);
    scene.joystick->SetExternalValue({0, 1});
    Seconds(0.3);
    // 18 units per second down, and already walking forward meanwhile.
    EXPECT_LT(Figure().position().y, 15.0f - 18.0f * 0.25f);
    EXPECT_GT(Hero().transform().position().z, 0.05f);
    // The fall takes 15 / 18 = 0.83 s, and 0.3 + 0.6 = 0.9 s have now passed, so he must have
    // landed.
    Seconds(0.6);
    EXPECT_EQ(Hero().characterState, PlayerController::CharacterState::Play);
    EXPECT_LE(Figure().position().y, 0.2f);
    EXPECT_EQ(Hero().myAnimator->TriggerCount("Walk"), 1);
}

TEST_F(HeroTest, TouchingACoinHandsItTheHero) {
    eng::Object& coin = E().CreateObject("Coin");
    coin.SetTag("Coin");
    coin.SetLayer(eng::Layer::Pickup);
    coin.transform().SetPosition({3, 0.9f, 0});
    coin.AddComponent<eng::SphereCollider>().SetRadius(0.25f);
    coin.AddComponent<eng::Rigidbody>().SetIsKinematic(true);
    auto& pickup = coin.AddComponent<Collectible>();
    // The coin's near edge is 2.75 away, outside the pickup radius of 1; the later move to 0.8
    // puts its centre inside. A few frames let physics report the overlap.
    Frames(3);
    EXPECT_FALSE(pickup.isCollected);
    coin.transform().SetPosition({0.8f, 0.9f, 0});
    Frames(3);
    EXPECT_TRUE(pickup.isCollected);
    EXPECT_EQ(pickup.t.get(), &Hero().gameObject());
}

struct PickupRadiusCase {
    const char* name;
    float pickupRange;  // the run's PickupRange, taken once the coins lie there
    bool flies[2];      // then: the coins 2.2 and 3.4 from the trigger's centre
};

class HeroPickupRadiusTest : public HeroTest, public testing::WithParamInterface<PickupRadiusCase> {
protected:
    // The test body creates a StateManager; clearing the static instance keeps it from leaking
    // into later tests.
    ~HeroPickupRadiusTest() override { StateManager::ClearInstance(); }
};

// Pickups fly to the hero from inside his base radius (colliderRadius, here 1) plus
// the run's PickupRange, never less than 0.1; a radius that grows reaches coins
// already lying inside it.
TEST_P(HeroPickupRadiusTest, CoinsInsideBaseRadiusPlusPickupRangeFlyToTheHero) {
    const PickupRadiusCase& c = GetParam();
    StateManager* run = nullptr;
    E().Build([&] { run = &E().CreateObject("StateManager").AddComponent<StateManager>(); });
    // Set by hand because the fixture built the hero before this manager existed.
    Hero().stateManager = run;
    const float distances[3] = {0.8f, 2.2f, 3.4f};
    // A coin that arrived is applied and gone: it flew.
    eng::WeakRef<Collectible> coins[3];
    // The reference is tested before it is followed, because a collected coin may already be
    // destroyed.
    auto flew = [&](int i) { return !coins[i] || coins[i]->isCollected; };
    for (int i = 0; i < 3; ++i) {
        eng::Object& coin = E().CreateObject("Coin");
        coin.SetTag("Coin");
        coin.SetLayer(eng::Layer::Pickup);
        // Apart from each other, at the trigger's height.
        const float a = 2.0f * static_cast<float>(i);
        // Angles of 0, 2 and 4 radians spread the coins around the hero without changing their
        // distances from the centre.
        coin.transform().SetPosition({distances[i] * std::cos(a), 0.9f, distances[i] * std::sin(a)});
        // Nearly a point, so the distance of the centre decides whether the trigger reaches the
        // coin.
        coin.AddComponent<eng::SphereCollider>().SetRadius(0.01f);
        coin.AddComponent<eng::Rigidbody>().SetIsKinematic(true);
        coins[i] = &coin.AddComponent<Collectible>();
    }
    Frames(3);
    EXPECT_TRUE(flew(0)) << "inside the base radius";
    EXPECT_FALSE(flew(1));
    run->PickupRange.finalValue = c.pickupRange;
    Frames(3);
    // Coin 0 is left out because it has already flown; coin i is matched with flies[i - 1].
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(flew(i), c.flies[i - 1]) << "the coin " << distances[i] << " away";
}

// The resulting radii are 1, 2.5, 4 and 0.1. With 1.5, for example, 1 + 1.5 = 2.5 reaches the coin
// at 2.2 but not the one at 3.4; with -5 the sum is -4 and the minimum of 0.1 applies.
INSTANTIATE_TEST_SUITE_P(Cases, HeroPickupRadiusTest,
                         testing::Values(PickupRadiusCase{"None", 0.0f, {false, false}},
                                         PickupRadiusCase{"PlusOneAndAHalf", 1.5f, {true, false}},
                                         PickupRadiusCase{"PlusThree", 3.0f, {true, true}},
                                         PickupRadiusCase{"BelowNothing", -5.0f, {false, false}}),
                         [](const testing::TestParamInfo<PickupRadiusCase>& i) { return std::string(i.param.name); });

TEST_F(HeroTest, TheCameraFollowsAlmostRigidlyAndReturnsExactlyAfterAShake) {
    eng::Transform& rig = scene.shake->transform();
    eng::Transform& cam = scene.shake->mainCamera->transform();
    // Following moves the rig, while the shake moves the camera inside it. World offset and local
    // pose are therefore checked apart.
    const Vector3 offset = rig.position() - Hero().transform().position();
    const Vector3 camPos = cam.localPosition();
    const eng::Quaternion camRot = cam.localRotation();
    scene.joystick->SetExternalValue({1, 0});
    Seconds(1.0);
    EXPECT_LT(Vector3::Distance(rig.position() - Hero().transform().position(), offset), 0.1f);
    RunNeighbour<RunCameraShake>::Find()->Shake();
    Frame();
    EXPECT_TRUE(scene.shake->isShaking);
    EXPECT_GT(Vector3::Distance(cam.localPosition(), camPos), 1e-4f);
    Seconds(0.35);
    EXPECT_FALSE(scene.shake->isShaking);
    // Compared exactly: the shake has to restore the saved pose, as any small remainder would add
    // up over many shakes.
    EXPECT_EQ(cam.localPosition(), camPos);
    EXPECT_EQ(cam.localRotation(), camRot);
}

TEST_F(HeroTest, TheDefaultGunAimsAndFiresAtANearbyEnemyUntilItDies) {
    eng::Object& enemy = SpawnEnemy({2.0f, 1.0f, 3.0f});
    Enemy& e = EnemyOf(enemy);
    Seconds(1.0);
    EXPECT_LT(e.health, 100.0f);
    // Both hands are summed, so the test does not depend on which one holds the gun.
    EXPECT_GT(scene.hands[0]->shotsFired() + scene.hands[1]->shotsFired(), 0);
    Seconds(10.0);
    EXPECT_FALSE(enemy.activeSelf());  // killed and back in the pool
    const int shots = scene.hands[0]->shotsFired() + scene.hands[1]->shotsFired();
    Seconds(1.0);
    EXPECT_EQ(scene.hands[0]->shotsFired() + scene.hands[1]->shotsFired(), shots);  // no target, no shots
    // The second without shots above also gives bullets still in flight time to hit or expire and
    // return to the pool.
    for (const PoolObject& p : pool->Pooled())
        if (p.ObjectId == "PistolBullet") {
            EXPECT_FALSE(p.isAllocated) << "a bullet stayed out of the pool";
        }
}

}  // namespace
