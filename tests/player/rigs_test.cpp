// The small rigs around the hero: the head look and the menu's drag rotation.
#include <gtest/gtest.h>

#include "platform/core/mathf.h"
#include "platform/input/input_system.h"
#include "platform/presentation/particle_effect.h"
#include "player/character_rotation.h"
#include "player/head_look.h"
#include "player_fixture.h"

namespace {

// Plays two small components through engine frames and checks where they settle: a head that aims
// at its target until that enemy is killed, and a model turned by pointer drags. Each test builds
// its own objects, lets time pass and then reads transforms and weights.
class RigsTest : public player_testing::PlayerTest {};

TEST_F(RigsTest, TheHeadTurnsToItsTargetAndBackOnceTheTargetIsPooled) {
    eng::Object& h = E().CreateObject("Head");
    eng::Object& pointer = E().CreateObject("Pointer");
    auto& head = h.AddComponent<HeadLook>();
    auto& constraint = h.AddComponent<eng::AimConstraint>();
    head.pointer = &pointer;
    head.headConatraint = &constraint;
    eng::Object& enemy = SpawnEnemy({2, 0, 5});
    head.target = &enemy;
    Seconds(2.0);
    EXPECT_GT(constraint.weight(), 0.99f);
    // The enemy stands at (2, 0, 5), so the pointer rests one unit above its origin.
    EXPECT_LT(eng::Vector3::Distance(pointer.transform().position(), {2, 1, 5}), 0.01f);
    EnemyOf(enemy).TakeDamage(1000.0f);  // back in the pool, under the map
    Seconds(2.0);
    EXPECT_LT(constraint.weight(), 0.01f);
    EXPECT_LT(eng::Vector3::Distance(pointer.transform().position(), {2, 1, 5}), 0.01f);  // it stays
}

TEST_F(RigsTest, DraggingRightTurnsTheModelLeftAndItGlidesToRestAfterTheRelease) {
    auto& input = E().AddSystem<eng::InputSystem>();
    eng::Object& model = E().CreateObject("Model");
    auto& rot = model.AddComponent<CharacterRotation>();
    rot.rotationSmoothing = 10.0f;
    input.PointerPress({500, 500});
    Frame();
    rot.AllowToRotate();
    input.PointerMove({600, 500});
    Frame();
    rot.StopRotate();
    input.PointerMove({900, 500});  // no longer rotating: ignored
    // The drag from x 500 to 600 is +100 and gives -50, half a degree per unit with the sign
    // reversed.
    EXPECT_FLOAT_EQ(rot._targetRotation.y, -50.0f);
    Seconds(2.0);
    // The angle may be reported as 310 instead of -50, so the difference is taken around the
    // circle.
    EXPECT_NEAR(eng::Mathf::DeltaAngle(model.transform().eulerAngles().y, -50.0f), 0.0f, 0.05f);
    EXPECT_FLOAT_EQ(rot._targetRotation.y, -50.0f);
}

}  // namespace
