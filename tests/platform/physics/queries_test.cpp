// Rays, sphere overlaps, bounds and layers against a real Bullet world.
#include <gtest/gtest.h>

#include <array>

#include "physics_fixture.h"
#include "run/game_layers.h"

namespace {

using eng::QueryTriggerInteraction;
using eng::Vector3;
using testing_support::PhysicsTest;

// The far box is made first, so picking the first hit in creation order would fail here.
TEST_F(PhysicsTest, RayReturnsTheNearestHitWithPointNormalAndDistance) {
    eng::Object& farBox = Box("Far", {0, 0, 10}, {2, 2, 2});
    eng::Object& nearBox = Box("Near", {0, 0, 5}, {2, 2, 2});
    eng::RaycastHit hit;
    // The near box's face is at z 4. Although the direction is three units long, the distance must
    // come out as 4 in world units, not as 4/3 of the direction's length.
    ASSERT_TRUE(eng::Physics::Raycast({0, 0, 0}, {0, 0, 3}, hit, 100.0f)) << "direction is normalised";
    EXPECT_EQ(hit.gameObject.get(), &nearBox);
    EXPECT_EQ(hit.collider.get(), nearBox.GetComponent<eng::Collider>());
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    // From behind the near box the far one is first.
    ASSERT_TRUE(eng::Physics::Raycast({0, 0, 7}, Vector3::forward(), hit, 100.0f));
    // The ray starts at z 7, past the near box's back face at z 6.
    EXPECT_EQ(hit.gameObject.get(), &farBox);
}

// The front faces are at z 1.5 (Hidden), 4 (Near) and 9 (Far), all on one line. Each mask should
// thus pick a different box, and a box that is masked out must not block the ones behind it.
TEST_F(PhysicsTest, RayRespectsTheLayerMask) {
    Box("Near", {0, 0, 5}, {2, 2, 2}, GameLayer::Enemy);
    eng::Object& farBox = Box("Far", {0, 0, 10}, {2, 2, 2}, GameLayer::Obstacle);
    Box("Hidden", {0, 0, 2}, {1, 1, 1}, eng::Layer::IgnoreRaycast);
    eng::RaycastHit hit;
    ASSERT_TRUE(eng::Physics::Raycast({0, 0, 0}, Vector3::forward(), hit, 100.0f, eng::LayerMask::Of(GameLayer::Obstacle)));
    EXPECT_EQ(hit.gameObject.get(), &farBox);
    // The default set of layers skips "Ignore Raycast".
    ASSERT_TRUE(eng::Physics::Raycast({0, 0, 0}, Vector3::forward(), hit, 100.0f));
    EXPECT_EQ(hit.gameObject->name(), "Near");
    ASSERT_TRUE(eng::Physics::Raycast({0, 0, 0}, Vector3::forward(), hit, 100.0f, eng::LayerMask::Everything()));
    EXPECT_EQ(hit.gameObject->name(), "Hidden");
    // Nothing is on the Player layer yet. The same mask finds the far box once its layer is
    // changed below, so the miss here shows that it was the change that counted.
    EXPECT_FALSE(eng::Physics::Raycast({0, 0, 0}, Vector3::forward(), 100.0f, eng::LayerMask::Of(GameLayer::Player)));
    // A layer changed at run time counts at once.
    farBox.SetLayer(GameLayer::Player);
    ASSERT_TRUE(eng::Physics::Raycast({0, 0, 0}, Vector3::forward(), hit, 100.0f, eng::LayerMask::Of(GameLayer::Player)));
    EXPECT_EQ(hit.gameObject.get(), &farBox);
}

TEST_F(PhysicsTest, RayTriggerHandling) {
    Box("Trigger", {0, 0, 3}, {2, 2, 2}).GetComponent<eng::Collider>()->SetIsTrigger(true);
    Box("Solid", {0, 0, 8}, {2, 2, 2});
    struct Case {
        QueryTriggerInteraction q;
        bool globalHitsTriggers;
        const char* expected;
    };
    // The two explicit modes are paired with the global setting that would give the opposite
    // answer, so they pass only if they override it. The UseGlobal rows then show both values of
    // the setting taking effect.
    const Case cases[] = {
        {QueryTriggerInteraction::Collide, false, "Trigger"},
        {QueryTriggerInteraction::Ignore, true, "Solid"},
        {QueryTriggerInteraction::UseGlobal, true, "Trigger"},
        {QueryTriggerInteraction::UseGlobal, false, "Solid"},
    };
    for (const Case& c : cases) {
        // Set anew for each case, because the setting belongs to the world and carries over from
        // the case before.
        World().SetQueriesHitTriggers(c.globalHitsTriggers);
        eng::RaycastHit hit;
        ASSERT_TRUE(eng::Physics::Raycast({0, 0, 0}, Vector3::forward(), hit, 100.0f, eng::LayerMask::Everything(), c.q));
        EXPECT_EQ(hit.gameObject->name(), c.expected) << static_cast<int>(c.q) << " global " << c.globalHitsTriggers;
    }
}

TEST_F(PhysicsTest, RayOfLengthLStopsAtL) {
    // Short rays and long rays take different paths through the broadphase.
    for (float face : {3.0f, 50.0f}) {
        // The box is one unit deep and centred half a unit beyond `face`, so its front is exactly
        // at `face`.
        eng::Object& box = Box("Box", {0, 0, face + 0.5f}, {1, 1, 1});
        struct Case {
            float length;
            bool hits;
        };
        // A hundredth short of the face misses and a hundredth past it hits, for the face at 3 as
        // for the one at 50. Zero and negative lengths count as a miss, not as a ray without end.
        for (Case c : {Case{face - 1e-2f, false}, Case{face + 1e-2f, true}, Case{face - 1.0f, false}, Case{0.0f, false},
                       Case{-1.0f, false}}) {
            EXPECT_EQ(eng::Physics::Raycast({0, 0, 0}, Vector3::forward(), c.length), c.hits) << face << " " << c.length;
        }
        eng::RaycastHit hit;
        ASSERT_TRUE(eng::Physics::Raycast({0, 0.3f, 0}, Vector3::forward(), hit, face + 0.1f));
        EXPECT_NEAR(hit.distance, face, 1e-4f);
        EXPECT_FALSE(eng::Physics::Raycast({0, 0, 0}, Vector3::zero(), 100.0f)) << "no direction, no hit";
        EXPECT_FALSE(eng::Physics::Raycast({0, 0, face + 0.5f}, Vector3::forward(), 100.0f))
            << "a ray from inside misses its box";
        // Otherwise the box at 3 would stand in front of the one at 50 in the next round.
        box.SetActive(false);
    }
}

// All thirty balls are equally far from the centre, so distance cannot settle which of them get
// the twenty places. Only creation order gives the answer expected here.
TEST_F(PhysicsTest, OverlapFillsOnlyTheBufferInCreationOrder) {
    std::vector<eng::Object*> made;
    for (int i = 0; i < 30; ++i) {
        // The last ball is at 29 * 0.2 = 5.8 radians, short of a full turn of about 6.28, so the
        // ring does not run into its own start.
        float a = static_cast<float>(i) * 0.2f;
        made.push_back(&Ball("E" + std::to_string(i), {3.0f * std::cos(a), 0, 3.0f * std::sin(a)}, 0.3f, false));
        made.back()->SetLayer(GameLayer::Enemy);
    }
    Box("Wall", {0, 0, 0}, {1, 1, 1}, GameLayer::Obstacle);
    Ball("Beyond", {0, 0, 4.5f}, 0.3f, false).SetLayer(GameLayer::Enemy);

    std::array<eng::WeakRef<eng::Collider>, 20> buffer;
    // The ball named Beyond reaches in only to 4.2, outside this radius, which leaves the thirty
    // of the ring as candidates.
    int n = eng::Physics::OverlapSphereNonAlloc({0, 0, 0}, 4.0f, buffer, eng::LayerMask::Of(GameLayer::Enemy));
    ASSERT_EQ(n, 20);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(&buffer[static_cast<size_t>(i)]->gameObject(), made[static_cast<size_t>(i)]);

    std::array<eng::WeakRef<eng::Collider>, 40> big;
    // With room to spare the return value is the number found, not the size of the buffer.
    EXPECT_EQ(eng::Physics::OverlapSphereNonAlloc({0, 0, 0}, 4.0f, big, eng::LayerMask::Of(GameLayer::Enemy)), 30);
    EXPECT_EQ(eng::Physics::OverlapSphereNonAlloc({0, 0, 0}, 4.0f, big), 31) << "every layer: the wall too";
    // Touching counts: the ball 4.5 away with radius 0.3 reaches 4.2.
    EXPECT_EQ(eng::Physics::OverlapSphereNonAlloc({0, 0, 0}, 4.2f, big, eng::LayerMask::Of(GameLayer::Enemy)), 31);
    // The ring's balls reach in to 3 - 0.3 = 2.7, so a radius of 2.5 meets the wall at the centre
    // alone.
    EXPECT_EQ(eng::Physics::OverlapSphereNonAlloc({0, 0, 0}, 2.5f, big), 1);
    EXPECT_EQ(&big[0]->gameObject(), E().Find("Wall"));
}

TEST_F(PhysicsTest, OverlapIsExactForRotatedBoxesAndCapsules) {
    eng::Object& box = Box("Box", {0, 0, 0}, {4, 1, 1});
    box.transform().SetEulerAngles({0, 45, 0});
    eng::Object& cap = E().CreateObject("Capsule");
    cap.transform().SetPosition({10, 0, 0});
    cap.AddComponent<eng::CapsuleCollider>().SetHeight(4.0f);  // caps at y = ±1.5
    std::array<eng::WeakRef<eng::Collider>, 4> buf;
    // Turned 45° about y (left-handed: +x goes towards -z), the box reaches along
    // that diagonal only.
    EXPECT_EQ(eng::Physics::OverlapSphereNonAlloc({1.2f, 0, -1.2f}, 0.1f, buf), 1);
    // This point lies inside the world-aligned box around the turned collider, which reaches about
    // 1.77 along x and z, but well away from the collider itself. A test against those bounds
    // alone would wrongly find it.
    EXPECT_EQ(eng::Physics::OverlapSphereNonAlloc({1.2f, 0, 1.2f}, 0.1f, buf), 0);
    EXPECT_EQ(eng::Physics::OverlapSphereNonAlloc({2.2f, 0, 0}, 0.1f, buf), 0);
    // The capsule's top is at y 2. A sphere of 0.5 centred at 2.4 reaches down to 1.9 and touches
    // it; centred at 2.6 it stops at 2.1 and does not.
    EXPECT_EQ(eng::Physics::OverlapSphereNonAlloc({10, 2.4f, 0}, 0.5f, buf), 1);
    EXPECT_EQ(eng::Physics::OverlapSphereNonAlloc({10, 2.6f, 0}, 0.5f, buf), 0);
    // Beside the capsule the two radii add up to 1.0, more than the 0.9 between the centres.
    EXPECT_EQ(eng::Physics::OverlapSphereNonAlloc({10.9f, 0, 0}, 0.5f, buf), 1);
}

// The box goes out in three ways: its own object inactive, its collider disabled, and its parent
// inactive. Between them it is brought back, so each miss has a single cause.
TEST_F(PhysicsTest, DeactivatedObjectsLeaveRaysAndOverlaps) {
    eng::Object& box = Box("Box", {0, 0, 5}, {2, 2, 2});
    std::array<eng::WeakRef<eng::Collider>, 4> buf;
    ASSERT_TRUE(eng::Physics::Raycast({0, 0, 0}, Vector3::forward(), 10.0f));
    box.SetActive(false);
    EXPECT_FALSE(eng::Physics::Raycast({0, 0, 0}, Vector3::forward(), 10.0f));
    EXPECT_EQ(eng::Physics::OverlapSphereNonAlloc({0, 0, 5}, 1.0f, buf), 0);
    box.SetActive(true);
    EXPECT_TRUE(eng::Physics::Raycast({0, 0, 0}, Vector3::forward(), 10.0f));
    // A disabled collider is out too, and so is one under an inactive parent.
    box.GetComponent<eng::Collider>()->SetEnabled(false);
    EXPECT_FALSE(eng::Physics::Raycast({0, 0, 0}, Vector3::forward(), 10.0f));
    // Enabled again before the parent is switched off; otherwise the last misses would prove
    // nothing about the parent.
    box.GetComponent<eng::Collider>()->SetEnabled(true);
    eng::Object& parent = E().CreateObject("Parent");
    box.transform().SetParent(&parent.transform());
    parent.SetActive(false);
    EXPECT_FALSE(eng::Physics::Raycast({0, 0, 0}, Vector3::forward(), 10.0f));
    EXPECT_EQ(eng::Physics::OverlapSphereNonAlloc({0, 0, 5}, 1.0f, buf), 0);
    // The collider has left the world altogether, not merely been skipped by the queries.
    EXPECT_EQ(World().colliderCount(), 0u);
}

TEST_F(PhysicsTest, ChildCollidersFollowTheirParentsPose) {
    eng::Object& parent = E().CreateObject("Parent");
    eng::Object& child = Box("Child", {0, 0, 0}, {1, 1, 1});
    child.transform().SetParent(&parent.transform());
    // Set after parenting, so it is an offset in the parent's frame. With the parent at x 5 and
    // turned by 90 degrees, the child ends up at x 7, where the first ray comes down.
    child.transform().SetLocalPosition({0, 0, 2});
    parent.transform().SetPosition({5, 0, 0});
    parent.transform().SetEulerAngles({0, 90, 0});  // local +z now points to world +x
    eng::RaycastHit hit;
    ASSERT_TRUE(eng::Physics::Raycast({7, 10, 0}, Vector3::down(), hit, 20.0f));
    EXPECT_EQ(hit.gameObject.get(), &child);
    parent.transform().SetLocalScale({2, 2, 2});  // the box doubles and moves to x = 9
    // The offset of 2 is doubled as well, giving 5 + 4 = 9. The doubled box is 2 high, so its top
    // is at y 1. There is no step in between: the ray must see the new scale at once.
    ASSERT_TRUE(eng::Physics::Raycast({9, 10, 0}, Vector3::down(), hit, 20.0f));
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
}

// Bounds are checked upright and lying down; the turn has to move the centre as well as swap the
// extents.
TEST_F(PhysicsTest, BoundsAreTheWorldBoxAroundTheCollider) {
    eng::Object& o = E().CreateObject("Enemy");
    o.transform().SetPosition({1, 0, 2});
    auto& cap = o.AddComponent<eng::CapsuleCollider>();
    cap.SetCenter({0, 1, 0});
    cap.SetRadius(0.5f);
    cap.SetHeight(2.0f);
    eng::Bounds b = cap.bounds();
    EXPECT_EQ(b.center, (Vector3{1, 1, 2})) << "the aim point of the targeting";
    EXPECT_NEAR(b.extents.x, 0.5f, 1e-6f);
    EXPECT_NEAR(b.extents.y, 1.0f, 1e-6f);
    o.transform().SetEulerAngles({0, 0, 90});  // lying along x
    // `b` is a copy taken before the turn, so the bounds must be asked for again. The turn takes
    // the local centre (0, 1, 0) to (-1, 0, 0), which moves the world centre's x from 1 to 0, and
    // half the height, 1, now lies along x.
    b = cap.bounds();
    EXPECT_NEAR(b.extents.x, 1.0f, 1e-5f);
    EXPECT_NEAR(b.extents.y, 0.5f, 1e-5f);
    EXPECT_NEAR(b.center.x, 0.0f, 1e-5f);
}

TEST_F(PhysicsTest, CollisionMatrixLetsIgnoredLayersPassThrough) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20}, GameLayer::Ground);
    eng::Object& ghost = Ball("Ghost", {0, 2, 0});
    ghost.SetLayer(GameLayer::Pickup);
    eng::Object& solid = Ball("Solid", {3, 2, 0});
    // Set after the balls exist and before the first step, so the rule must hold for colliders
    // already in the world.
    eng::Physics::IgnoreLayerCollision(GameLayer::Pickup, GameLayer::Ground);
    EXPECT_TRUE(eng::Physics::GetIgnoreLayerCollision(GameLayer::Ground, GameLayer::Pickup)) << "symmetric";
    // Sixty steps are 1.2 seconds. By then the ghost must be below the floor's underside at y -1,
    // while the solid ball, still on the default layer, rests with its centre one radius above the
    // floor's top.
    Steps(60);
    EXPECT_LT(ghost.transform().position().y, -1.0f);
    EXPECT_NEAR(solid.transform().position().y, 0.5f, 0.03f);
    // Rays do not use the matrix.
    EXPECT_TRUE(eng::Physics::Raycast({0, 5, 0}, Vector3::down(), 10.0f, eng::LayerMask::Of(GameLayer::Ground)));
    // A mask has one bit for each layer, 0 to 31, so 32 is the first number out of range.
    EXPECT_THROW(eng::Physics::IgnoreLayerCollision(32, 0), std::out_of_range);
}

}  // namespace

namespace {

TEST_F(PhysicsTest, RaysHitEachShapeAtItsSurface) {
    eng::Object& ball = Ball("Sphere", {0, 0, 0}, 1.0f, false);
    eng::Object& upright = E().CreateObject("Capsule");
    // The three shapes stand 10 apart along x, so a ray aimed at one does not meet another.
    upright.transform().SetPosition({10, 0, 0});
    upright.AddComponent<eng::CapsuleCollider>().SetHeight(4.0f);  // radius 0.5, caps centred at y = ±1.5
    eng::Object& tilted = Box("Box", {20, 0, 0}, {2, 2, 2});
    tilted.transform().SetEulerAngles({0, 45, 0});
    // `from` and `dir` are used as they stand to work out the expected point, so `dir` must be of
    // unit length. A zero `normal` means the normal is not checked.
    struct Case {
        const char* what;
        Vector3 from, dir;
        const char* object;  // nullptr: no hit
        float distance;
        Vector3 normal;
    };
    // Half the diagonal of the 2 by 2 box: how far its corner reaches along x when turned by 45
    // degrees.
    const float diag = std::sqrt(2.0f);
    // The curved cases follow from the circle's equation. Beside the cap the ray runs at y 1.9,
    // 0.4 above the cap's centre at 1.5, so the surface is sqrt(0.25 - 0.16) = 0.3 in front of the
    // axis. The distance is 5 - 0.3 = 4.7 and the normal (0, 0.4, -0.3) / 0.5 = (0, 0.8, -0.6).
    const Case cases[] = {
        {"sphere front", {0, 0, -5}, Vector3::forward(), "Sphere", 4.0f, {0, 0, -1}},
        {"sphere graze", {0, 0.99f, -5}, Vector3::forward(), "Sphere", 5.0f - std::sqrt(1 - 0.99f * 0.99f), {0, 0.99f, -std::sqrt(1 - 0.99f * 0.99f)}},
        {"sphere miss", {0, 1.01f, -5}, Vector3::forward(), nullptr, 0, {}},
        {"capsule side", {10, 1, -5}, Vector3::forward(), "Capsule", 4.5f, {0, 0, -1}},
        {"capsule top cap", {10, 5, 0}, Vector3::down(), "Capsule", 3.0f, {0, 1, 0}},
        {"capsule along axis from below", {10, -5, 0}, Vector3::up(), "Capsule", 3.0f, {0, -1, 0}},
        {"capsule beside the cap", {10, 1.9f, -5}, Vector3::forward(), "Capsule", 5.0f - std::sqrt(0.25f - 0.16f), {0, 0.8f, -0.6f}},
        // Turned 45° about y, its local +z face looks along (1, 0, 1).
        {"turned box face-on", Vector3{20, 0, 0} - Vector3{1, 0, 1}.Normalized() * 5.0f, Vector3{1, 0, 1}.Normalized(), "Box", 4.0f,
         {-1, 0, -1}},
        {"turned box corner-on (either face's normal)", {20 - 5, 0, 0}, Vector3::right(), "Box", 5.0f - diag, {}},
        {"inside the sphere", {0, 0, 0.5f}, Vector3::forward(), nullptr, 0, {}},
        {"inside the capsule", {10, 1.6f, 0}, Vector3::up(), nullptr, 0, {}},
    };
    for (const Case& c : cases) {
        eng::RaycastHit hit;
        bool got = eng::Physics::Raycast(c.from, c.dir, hit, 100.0f);
        ASSERT_EQ(got, c.object != nullptr) << c.what;
        if (!got) continue;
        EXPECT_EQ(hit.gameObject->name(), c.object) << c.what;
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.what;
        EXPECT_NEAR(hit.point.x, (c.from + c.dir * c.distance).x, 1e-3f) << c.what;
        // At the corner two faces meet and either normal is right, so that case leaves its normal
        // at zero.
        if (c.normal != Vector3{}) {
            EXPECT_NEAR(Vector3::Dot(hit.normal, c.normal.Normalized()), 1.0f, 1e-3f) << c.what;
        }
    }
    (void)ball;
}

// Two motions are outstanding when the ball is parked, a velocity and a requested move, and no
// step has run to use them up. Either one would carry it away from (3, 0, 3) after it comes back.
TEST_F(PhysicsTest, ADeactivatedBodyComesBackAtRest) {
    eng::Object& enemy = Ball("Enemy", {0, 0, 0});
    auto& rb = *enemy.GetComponent<eng::Rigidbody>();
    rb.SetUseGravity(false);
    rb.SetVelocity({5, 0, 0});
    rb.MovePosition({-20, 0, 0});
    enemy.SetActive(false);  // parked by the pool
    // Placed while inactive, as a reused object would be; activation must take up this pose and
    // not the one it was parked with.
    enemy.transform().SetPosition({3, 0, 3});
    Steps(5);
    enemy.SetActive(true);
    Steps(5);
    // Compared exactly: with gravity off and nothing near it, a body at rest must not drift at all
    // over the five steps.
    EXPECT_EQ(rb.velocity(), Vector3{});
    EXPECT_EQ(enemy.transform().position(), (Vector3{3, 0, 3}));
}

}  // namespace

namespace {

// Both spheres are one unit from the centre and the buffer has a single place, so the order alone
// decides which is returned.
TEST_F(PhysicsTest, OverlapOrderIsCreationOrderNotActivationOrder) {
    // Made inactive (as a pool parks its clones), so its collider wakes up later.
    eng::Object& first = E().CreateObject("First");
    first.SetActive(false);
    first.transform().SetPosition({1, 0, 0});
    // Added while the object is inactive: the collider exists before Second's but enters the world
    // after it. An order taken from entering the world would return Second.
    first.AddComponent<eng::SphereCollider>();
    Ball("Second", {-1, 0, 0}, 0.5f, false);
    first.SetActive(true);
    std::array<eng::WeakRef<eng::Collider>, 1> one;
    ASSERT_EQ(eng::Physics::OverlapSphereNonAlloc({0, 0, 0}, 2.0f, one), 1);
    EXPECT_EQ(one[0]->gameObject().name(), "First");
}

}  // namespace
