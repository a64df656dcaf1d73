// Transform changes reach the world through each collider's watch on its transform
// (no global re-sync), and a pooled body parks in the world instead of being
// rebuilt.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "physics_fixture.h"
#include "run/game_layers.h"

namespace {

using eng::Object;
using eng::Quaternion;
using eng::Vector3;
using testing_support::ContactRecorder;
using testing_support::PhysicsTest;

// Drives the physics world through scene objects and asks it back with rays and overlap spheres,
// to show that the world follows the scene. The first two tests change a transform, a parent or a
// layer and query at once, so a change held back until the next step would fail them. The others
// step the world and then compare poses, contacts and object counts, also across a spell of being
// inactive. RayDown is the common probe: it reaches 10 down, so a start at y = 5 ends at y = -5.
bool RayDown(Vector3 from, eng::LayerMask mask = eng::LayerMask::DefaultRaycastLayers()) {
    return eng::Physics::Raycast(from, {0, -1, 0}, 10.0f, mask);
}

TEST_F(PhysicsTest, AQueryRightAfterAChangeSeesIt) {
    struct Case {
        const char* what;
        std::function<void(Object& parent, Object& child)> change;
        Vector3 probe;  // a ray straight down from here must hit the child's box
    };
    // The child sits at local (0, 0, 2), and the probes of the parent cases follow from that: a
    // parent at z = 7 puts it at z = 9, a 90 degree turn about y swings it to x = 2, a scale of 3
    // pushes it out to z = 6.
    const Case cases[] = {
        {"the collider's own move", [](Object&, Object& c) { c.transform().SetPosition({5, 0, 0}); }, {5, 5, 0}},
        {"a parent's move", [](Object& p, Object&) { p.transform().SetPosition({0, 0, 7}); }, {0, 5, 9}},
        {"a parent's turn", [](Object& p, Object&) { p.transform().SetRotation(Quaternion::Euler(0, 90, 0)); }, {2, 5, 0}},
        {"a parent's scale", [](Object& p, Object&) { p.transform().SetLocalScale({3, 3, 3}); }, {0, 5, 6}},
        {"a new parent",
         [](Object&, Object& c) {
             Object& other = c.engine().CreateObject("Other");
             other.transform().SetPosition({-8, 0, 0});
             // False keeps the local offset instead of the world pose, so the box lands at (-8, 0,
             // 0) + (0, 0, 2).
             c.transform().SetParent(&other.transform(), false);
         },
         {-8, 5, 2}},
    };
    for (const Case& c : cases) {
        Object& parent = E().CreateObject("Parent");
        Object& child = E().CreateObject("Child", &parent);
        child.transform().SetLocalPosition({0, 0, 2});
        child.AddComponent<eng::BoxCollider>().SetSize({1, 1, 1});
        // Lets the world take in the box at its starting place, z = 1.5 to 2.5. No probe crosses
        // that place, so a hit has to come from the change.
        Steps(1);
        c.change(parent, child);
        EXPECT_TRUE(RayDown(c.probe)) << c.what;
        E().Destroy(parent);
        Steps(1);
    }
}

TEST_F(PhysicsTest, ALayerChangeCountsForTheNextQuery) {
    Object& wall = Box("Wall", {0, 0, 0}, {1, 1, 1}, GameLayer::Obstacle);
    const eng::LayerMask obstacles = eng::LayerMask::Of(GameLayer::Obstacle);
    // Shows that the ray meets the wall to begin with; without this the miss below could have
    // another cause than the new layer.
    EXPECT_TRUE(RayDown({0, 5, 0}, obstacles));
    wall.SetLayer(GameLayer::Prop);
    EXPECT_FALSE(RayDown({0, 5, 0}, obstacles));
}

// The enemy's step: it turns by writing its transform and walks with MovePosition;
// the turn must reach the body in that very step and survive the pose write-back.
TEST_F(PhysicsTest, ATurnWrittenInFixedUpdateLandsInTheSameStep) {
    struct Turner : eng::Behaviour {
        eng::Rigidbody* rb = nullptr;
        void FixedUpdate() override {
            transform().SetRotation(Quaternion::Euler(0, 90, 0));
            rb->MovePosition(transform().position() + Vector3{0.1f, 0, 0});
        }
    };
    Object& o = E().CreateObject("Walker");
    o.AddComponent<eng::BoxCollider>().SetSize({4, 1, 0.5f});  // long along x until turned
    auto& rb = o.AddComponent<eng::Rigidbody>();
    rb.SetUseGravity(false);
    // With rotation frozen the simulation does not turn the body itself, so the angle checked
    // below is down to the transform write.
    rb.SetFreezeRotation(true);
    // The pointer has to be set before the first step, because FixedUpdate reads it.
    o.AddComponent<Turner>().rb = &rb;
    Steps(1);
    EXPECT_LT(Quaternion::Angle(o.transform().rotation(), Quaternion::Euler(0, 90, 0)), 0.1f);
    EXPECT_NEAR(o.transform().position().x, 0.1f, 1e-3f);
    // Turned, the box reaches along z: a ray down at z = 1.5 hits it, at x = 1.5 not.
    EXPECT_TRUE(RayDown({0.1f, 5, 1.5f}));
    // Unturned, the box centred at x = 0.1 would reach x = 2.1 and be hit here; turned, its half
    // width of 0.25 ends at x = 0.35.
    EXPECT_FALSE(RayDown({1.6f, 5, 0}));
}

TEST_F(PhysicsTest, APooledBodyParksInTheWorldAndComesBackWhole) {
    Ground();
    Object& enemy = Ball("Enemy", {0, 0.5f, 0});
    auto& recorder = enemy.AddComponent<ContactRecorder>();
    auto& rb = *enemy.GetComponent<eng::Rigidbody>();
    Steps(3);
    ASSERT_EQ(recorder.Count("CollisionEnter:Ground"), 1);
    // Both counts are taken with the enemy settled in the world. Parking may lower the collider
    // count by one, and the return may not raise the number of Bullet objects made.
    const size_t made = World().bulletObjectsMade();
    const size_t colliders = World().colliderCount();

    // Parked as the pool does it: moved away, then deactivated.
    enemy.transform().SetPosition({0, -100, 0});
    enemy.SetActive(false);
    EXPECT_FALSE(enemy.GetComponent<eng::SphereCollider>()->isInWorld());
    EXPECT_FALSE(rb.isSimulated());
    EXPECT_EQ(World().colliderCount(), colliders - 1);
    std::array<eng::WeakRef<eng::Collider>, 4> found;
    EXPECT_EQ(eng::Physics::OverlapSphereNonAlloc({0, -100, 0}, 3.0f, found), 0);
    EXPECT_EQ(eng::Physics::OverlapSphereNonAlloc({0, 0.5f, 0}, 0.6f, found), 1);  // the ground only
    Steps(3);
    EXPECT_EQ(World().touchingPairCount(), 0u);

    // Taken out again somewhere else: the same Bullet objects, at rest, in contact anew.
    recorder.calls.clear();
    // The move comes before the activation, so the body enters the world at the new place and not
    // at y = -100.
    enemy.transform().SetPosition({4, 0.5f, 0});
    enemy.SetActive(true);
    EXPECT_EQ(World().bulletObjectsMade(), made);
    EXPECT_TRUE(rb.isSimulated());
    // Checked before any step, while gravity has had no time to add speed, so an exact comparison
    // works.
    EXPECT_EQ(rb.velocity(), Vector3{});
    EXPECT_TRUE(RayDown({4, 5, 0}, eng::LayerMask::Of(eng::Layer::Default)));
    Steps(2);
    EXPECT_EQ(recorder.calls.front(), "CollisionEnter:Ground") << "no Exit for the park, a fresh Enter";
    EXPECT_EQ(recorder.Count("CollisionExit:Ground"), 0);
    EXPECT_NEAR(enemy.transform().position().x, 4.0f, 1e-3f);
}

TEST_F(PhysicsTest, WhatChangedWhileParkedHoldsWhenItComesBack) {
    struct Case {
        const char* what;
        std::function<void(Object&)> whileParked;
        std::function<void(Object&)> check;
    };
    const Case cases[] = {
        {"its body removed: static now",
         [this](Object& o) { E().Destroy(*o.GetComponent<eng::Rigidbody>()); },
         [this](Object& o) {
             Steps(10);
             EXPECT_NEAR(o.transform().position().y, 5.0f, 1e-4f) << "a static collider does not fall";
             EXPECT_TRUE(RayDown({0, 10, 0}));
         }},
        {"made kinematic",
         [](Object& o) { o.GetComponent<eng::Rigidbody>()->SetIsKinematic(true); },
         [this](Object& o) {
             Steps(10);
             EXPECT_NEAR(o.transform().position().y, 5.0f, 1e-4f) << "a kinematic body does not fall";
         }},
        {"scaled up",
         [](Object& o) { o.transform().SetLocalScale({4, 4, 4}); },
         [](Object&) { EXPECT_TRUE(RayDown({1.5f, 10, 0})) << "the sphere is 2 m across now"; }},
        {"moved to another layer",
         [](Object& o) { o.SetLayer(GameLayer::Prop); },
         [](Object&) {
             // Both masks are asked: a collider that came back under its old layer would fail the
             // first check and the second.
             EXPECT_TRUE(RayDown({0, 10, 0}, eng::LayerMask::Of(GameLayer::Prop)));
             EXPECT_FALSE(RayDown({0, 10, 0}, eng::LayerMask::Of(eng::Layer::Default)));
         }},
    };
    for (const Case& c : cases) {
        Object& o = Ball("Parked", {0, 5, 0});
        Steps(1);
        o.SetActive(false);
        c.whileParked(o);
        Steps(1);
        // The ball was live for one step and may have sunk a little, while the checks want y = 5
        // within 1e-4.
        o.transform().SetPosition({0, 5, 0});
        o.SetActive(true);
        c.check(o);
        // The next ball starts at the same spot, so this one must be gone or the rays could hit it
        // instead.
        E().Destroy(o);
        Steps(1);
    }
}

}  // namespace
