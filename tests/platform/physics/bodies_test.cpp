// Rigid bodies in a real Bullet world: falling, resting, teleports, forces,
// explosions, kinematic moves, removal at run time and the pause.
#include <gtest/gtest.h>

#include "physics_fixture.h"
#include "run/game_layers.h"

namespace {

using eng::Vector3;
using testing_support::PhysicsTest;

TEST_F(PhysicsTest, BallDroppedOntoGroundComesToRestOnIt) {
    Ground();
    eng::Object& ball = Ball("Ball", {0, 3, 0});
    auto& rb = *ball.GetComponent<eng::Rigidbody>();
    // Ten steps of 0.02 s give a speed of about 9.81 × 0.2 = 1.96 downwards, well past the limit
    // checked below.
    Steps(10);
    EXPECT_LT(ball.transform().position().y, 3.0f) << "gravity pulls the ball down";
    EXPECT_LT(rb.velocity().y, -1.0f);
    // Four more seconds. Falling the 2.5 m to the ground takes about 0.7 s, which leaves the rest
    // for bouncing and settling.
    Steps(200);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.03f) << "resting on the ground's top face";
    EXPECT_NEAR(rb.velocity().Magnitude(), 0.0f, 0.05f);
    EXPECT_NEAR(ball.transform().position().x, 0.0f, 1e-3f);
}

TEST_F(PhysicsTest, GravityFollowsTheWorldAndTheBodyFlag) {
    eng::Object& falls = Ball("Falls", {0, 10, 0});
    eng::Object& floats = Ball("Floats", {5, 10, 0});
    floats.GetComponent<eng::Rigidbody>()->SetUseGravity(false);
    Steps(50);  // one second
    // Free fall over 1 s: v = g·t, semi-implicit Euler lands close to g·t²/2.
    EXPECT_NEAR(falls.GetComponent<eng::Rigidbody>()->velocity().y, -9.81f, 0.05f);
    // Stepping adds g·dt²·n(n+1)/2 = 9.81 × 0.0004 × 1275, about 5.00 m instead of 4.905 m. The
    // tolerance has to cover that difference of 0.1 m.
    EXPECT_NEAR(falls.transform().position().y, 10.0f - 4.905f, 0.15f);
    EXPECT_FLOAT_EQ(floats.transform().position().y, 10.0f);
}

TEST_F(PhysicsTest, TransformSetByGameCodeTeleportsTheBody) {
    Ground();
    eng::Object& ball = Ball("Ball", {0, 0.5f, 0});
    Steps(5);
    ball.transform().SetPosition({10, 5, -3});
    // A query right away sees the new place.
    eng::RaycastHit hit;
    // No step has run since the move, so the query itself must bring the body up to date. The
    // ball's radius of 0.5 puts the hit at 5 + 0.5.
    ASSERT_TRUE(eng::Physics::Raycast({10, 20, -3}, Vector3::down(), hit, 100.0f));
    EXPECT_EQ(hit.gameObject.get(), &ball);
    EXPECT_NEAR(hit.point.y, 5.5f, 1e-3f);
    // The step must start from the new place and not write the body's old position back over the
    // transform.
    Steps(1);
    EXPECT_NEAR(ball.transform().position().x, 10.0f, 1e-4f);
    EXPECT_NEAR(ball.transform().position().z, -3.0f, 1e-4f);
    EXPECT_LT(ball.transform().position().y, 5.0f) << "and falls from there";
}

TEST_F(PhysicsTest, VelocityImpulseAndForceModes) {
    struct Case {
        eng::ForceMode mode;
        float mass;
        Vector3 expected;  // velocity after one step, no gravity
    };
    // 10 N for one step of 0.02 s on 2 kg: 0.1 m/s; an impulse of 10 N·s: 5 m/s.
    const Case cases[] = {
        {eng::ForceMode::Force, 2.0f, {0.1f, 0, 0}},
        {eng::ForceMode::Acceleration, 2.0f, {0.2f, 0, 0}},
        {eng::ForceMode::Impulse, 2.0f, {5.0f, 0, 0}},
        {eng::ForceMode::VelocityChange, 2.0f, {10.0f, 0, 0}},
    };
    // Acceleration and VelocityChange ignore the mass of 2: 10 × 0.02 s gives 0.2, and 10 is taken
    // as it is.
    for (const Case& c : cases) {
        eng::Object& o = Ball("B", {0, 0, 0});
        auto& rb = *o.GetComponent<eng::Rigidbody>();
        rb.SetUseGravity(false);
        rb.SetMass(c.mass);
        rb.AddForce({10, 0, 0}, c.mode);
        Steps(1);
        EXPECT_NEAR(rb.velocity().x, c.expected.x, 1e-4f) << static_cast<int>(c.mode);
        Steps(1);
        EXPECT_NEAR(rb.velocity().x, c.expected.x, 1e-4f) << "a force lasts one step only";
        E().Destroy(o);
        // Destruction takes effect at the end of a frame. Without this one the next ball would be
        // created inside the old one, and their contact would change its velocity.
        Frame();
    }
}

TEST_F(PhysicsTest, TorqueSpinsAndFrozenRotationDoesNot) {
    eng::Object& spins = Ball("Spins", {0, 0, 0});
    eng::Object& frozen = Ball("Frozen", {5, 0, 0});
    for (auto* o : {&spins, &frozen}) o->GetComponent<eng::Rigidbody>()->SetUseGravity(false);
    // The freeze is set before the torque, so none of the spin may get through; that is why the
    // checks on this ball are exact.
    frozen.GetComponent<eng::Rigidbody>()->SetFreezeRotation(true);
    for (auto* o : {&spins, &frozen}) o->GetComponent<eng::Rigidbody>()->AddTorque({0, 10, 0}, eng::ForceMode::Impulse);
    Steps(10);
    EXPECT_GT(spins.GetComponent<eng::Rigidbody>()->angularVelocity().y, 1.0f);
    EXPECT_GT(eng::Quaternion::Angle(spins.transform().rotation(), eng::Quaternion::identity()), 5.0f);
    EXPECT_EQ(frozen.GetComponent<eng::Rigidbody>()->angularVelocity().y, 0.0f);
    EXPECT_EQ(frozen.transform().rotation(), eng::Quaternion::identity());
}

TEST_F(PhysicsTest, ExplosionPushesNearerHarderAndNothingBeyondRadius) {
    eng::Object& nearer = Ball("Near", {1, 0, 0});
    eng::Object& farther = Ball("Far", {0, 0, -3});
    eng::Object& outside = Ball("Outside", {0, 6, 0});
    std::vector<eng::Rigidbody*> bodies;
    for (auto* o : {&nearer, &farther, &outside}) {
        auto* rb = o->GetComponent<eng::Rigidbody>();
        rb->SetUseGravity(false);
        // The velocity changes within the call, so it can be read below without a step in between.
        rb->AddExplosionForce(100.0f, {0, 0, 0}, 5.0f, 0.0f, eng::ForceMode::Impulse);
        bodies.push_back(rb);
    }
    Vector3 vn = bodies[0]->velocity(), vf = bodies[1]->velocity();
    // Linear fade measured to the nearest surface point: 0.5 and 2.5 of 5 m.
    EXPECT_NEAR(vn.x, 100.0f * (1 - 0.5f / 5), 1e-3f);
    EXPECT_NEAR(vf.z, -100.0f * (1 - 2.5f / 5), 1e-3f);
    EXPECT_GT(vn.Magnitude(), vf.Magnitude());
    EXPECT_NEAR(vn.y, 0.0f, 1e-5f);
    // The centre is 6 m away and the nearest surface point 5.5 m, still outside the radius of 5.
    EXPECT_EQ(bodies[2]->velocity(), Vector3{});
    Steps(5);
    EXPECT_GT(nearer.transform().position().x, 1.0f);
    EXPECT_LT(farther.transform().position().z, -3.0f);
    EXPECT_EQ(outside.transform().position(), (Vector3{0, 6, 0}));
}

TEST_F(PhysicsTest, RemovingTheRigidBodyLeavesTheObjectWhereItIs) {
    eng::Object& coin = Ball("Coin", {0, 5, 0});
    auto& rb = *coin.GetComponent<eng::Rigidbody>();
    rb.SetVelocity({3, 0, 0});
    Steps(10);
    Vector3 where = coin.transform().position();
    E().Destroy(rb);
    // The body may take one more step before it goes, so the position has to be read again after
    // this frame.
    Frame(0.02f);  // removal happens at the end of this frame
    where = coin.transform().position();
    EXPECT_EQ(coin.GetComponent<eng::Rigidbody>(), nullptr);
    // The coin was moving sideways and falling when its body went; a full second without any
    // change shows that nothing still drives it.
    Steps(50);
    EXPECT_EQ(coin.transform().position(), where);
    // Its collider stays, static, where it stopped.
    eng::RaycastHit hit;
    ASSERT_TRUE(eng::Physics::Raycast(where + Vector3{0, 5, 0}, Vector3::down(), hit, 10.0f));
    EXPECT_EQ(hit.gameObject.get(), &coin);
    EXPECT_FALSE(hit.rigidbody);
}

TEST_F(PhysicsTest, NothingMovesWhileTheTimeScaleIsZero) {
    Ground();
    eng::Object& ball = Ball("Ball", {0, 4, 0});
    ball.GetComponent<eng::Rigidbody>()->SetVelocity({1, 0, 0});
    Steps(3);
    Vector3 before = ball.transform().position();
    E().SetTimeScale(0.0f);
    ball.GetComponent<eng::Rigidbody>()->AddForce({0, 100, 0}, eng::ForceMode::Impulse);
    // Frames keep running here, but with no scaled time passing no step comes due, so the impulse
    // has to wait and must not be lost.
    Seconds(2.0);
    EXPECT_EQ(ball.transform().position(), before);
    E().SetTimeScale(1.0f);
    Steps(1);
    EXPECT_GT(ball.transform().position().y, before.y) << "the impulse given while paused acts afterwards";
}

TEST_F(PhysicsTest, DynamicMovePositionStopsAtAWall) {
    // An enemy walking with position moves into an obstacle is held back by it.
    Box("Wall", {3, 1, 0}, {1, 2, 4}, GameLayer::Obstacle);
    eng::Object& walker = E().CreateObject("Walker");
    walker.transform().SetPosition({0, 1, 0});
    walker.AddComponent<eng::CapsuleCollider>();
    auto& rb = walker.AddComponent<eng::Rigidbody>();
    // There is no floor in this scene, so gravity would pull the walker down past the wall.
    rb.SetUseGravity(false);
    rb.SetFreezeRotation(true);
    for (int i = 0; i < 100; ++i) {
        // Each target is 0.08 m ahead of where the walker really is, so a blocked walker does not
        // pile up distance. Unhindered, the 100 moves would cover 8 m, far beyond the wall.
        rb.MovePosition(walker.transform().position() + Vector3{4.0f * 0.02f, 0, 0});
        Steps(1);
    }
    // Wall face at x = 2.5, capsule radius 0.5.
    EXPECT_NEAR(walker.transform().position().x, 2.0f, 0.05f);
    EXPECT_NEAR(rb.velocity().x, 0.0f, 1e-4f) << "the move leaves no velocity behind";
}

TEST_F(PhysicsTest, KinematicBodyFollowsMovePositionExactlyAndPushesDynamics) {
    eng::Object& pusher = Ball("Pusher", {0, 0, 0});
    auto& k = *pusher.GetComponent<eng::Rigidbody>();
    k.SetIsKinematic(true);
    // Both balls have a radius of 0.5, so there is a gap of 0.2 m before the first contact.
    eng::Object& crate = Ball("Crate", {1.2f, 0, 0});
    crate.GetComponent<eng::Rigidbody>()->SetUseGravity(false);
    for (int i = 1; i <= 25; ++i) {
        // Targets are absolute here, ending at 0.1 × 25 = 2.5. The crate would stay at 1.2 unless
        // pushed, so passing 2.0 requires contact.
        k.MovePosition({0.1f * static_cast<float>(i), 0, 0});
        Steps(1);
        EXPECT_NEAR(pusher.transform().position().x, 0.1f * static_cast<float>(i), 1e-5f);
    }
    EXPECT_GT(crate.transform().position().x, 2.0f) << "the kinematic body pushed it";
}

}  // namespace

namespace {

TEST_F(PhysicsTest, ABodyAddedAtRunTimeTakesOverItsObjectsCollider) {
    // The box starts with a collider and no body, which makes it static; adding a body later must
    // turn that same collider into a moving one.
    eng::Object& crate = Box("Crate", {0, 5, 0}, {1, 1, 1});
    Steps(5);
    EXPECT_EQ(crate.transform().position().y, 5.0f) << "static until it has a body";
    crate.AddComponent<eng::Rigidbody>();
    Steps(5);
    EXPECT_LT(crate.transform().position().y, 5.0f);
    EXPECT_FALSE(log.Contains("has no collider"));
}

TEST_F(PhysicsTest, ABodyWithoutAnyColliderSaysSo) {
    eng::Object& lonely = E().CreateObject("Lonely");
    lonely.AddComponent<eng::Rigidbody>();
    // The complaint is looked for only after a step, since a collider might still be added right
    // after the body.
    Steps(1);
    EXPECT_TRUE(log.Contains("Rigidbody on 'Lonely' has no collider"));
}

TEST_F(PhysicsTest, ABodyShapedByAChildColliderMovesItsOwnObject) {
    Ground();
    eng::Object& hero = E().CreateObject("Hero");
    hero.transform().SetPosition({0, 3, 0});
    auto& rb = hero.AddComponent<eng::Rigidbody>();
    // Otherwise the sphere could roll and swing the hero around it, and the heights below would
    // not hold.
    rb.SetFreezeRotation(true);
    eng::Object& model = E().CreateObject("Model", &hero);
    model.transform().SetLocalPosition({0, 1, 0});
    model.AddComponent<eng::SphereCollider>();
    Steps(150);
    EXPECT_FALSE(log.Contains("has no collider"));
    // The child's sphere rests on the ground, so the hero sits 1 below its centre.
    EXPECT_NEAR(model.transform().position().y, 0.5f, 0.03f);
    // The hero has no shape of its own, so it may end up below the ground: 0.5 for the sphere's
    // centre less the child's offset of 1.
    EXPECT_NEAR(hero.transform().position().y, -0.5f, 0.03f);
    EXPECT_EQ(model.transform().localPosition(), (Vector3{0, 1, 0})) << "the child keeps its place";
    // Moves and teleports are of the body's object.
    rb.SetUseGravity(false);
    hero.transform().SetPosition({5, 2, 0});
    // Clears any speed left from the fall, so the distance covered in the next step comes from
    // MovePosition alone.
    rb.SetVelocity({});
    rb.MovePosition({6, 2, 0});
    Steps(1);
    EXPECT_NEAR(hero.transform().position().x, 6.0f, 1e-3f);
    // The child follows its parent: 2 for the hero plus the offset of 1.
    EXPECT_NEAR(model.transform().position().y, 3.0f, 1e-3f);
}

}  // namespace

namespace {

TEST_F(PhysicsTest, ASleepingBodyFallsWhenWhatHoldsItUpGoes) {
    // Each case takes away the support in a different way. A sleeping body is not simulated, so a
    // change that fails to wake it would leave the ball hanging in the air.
    struct Case {
        const char* what;
        void (*pull)(eng::Engine&, eng::Object& shelf);
    };
    const Case cases[] = {
        {"deactivated", [](eng::Engine&, eng::Object& s) { s.SetActive(false); }},
        {"collider disabled", [](eng::Engine&, eng::Object& s) { s.GetComponent<eng::Collider>()->SetEnabled(false); }},
        {"destroyed", [](eng::Engine& e, eng::Object& s) { e.Destroy(s); }},
        {"shrunk", [](eng::Engine&, eng::Object& s) { s.GetComponent<eng::BoxCollider>()->SetSize({0.2f, 0.2f, 0.2f}); }},
        {"moved to an ignored layer", [](eng::Engine&, eng::Object& s) { s.SetLayer(eng::Layer::Water); }},
        {"its layer pair ignored",
         [](eng::Engine&, eng::Object&) { eng::Physics::IgnoreLayerCollision(GameLayer::Obstacle, eng::Layer::Default); }},
    };
    for (const Case& c : cases) {
        eng::Object& shelf = Box("Shelf", {0, 2, 0}, {2, 0.2f, 2}, GameLayer::Obstacle);
        // One of the cases destroys the shelf, so the cleanup must ask this reference and not use
        // the plain one, which would then dangle.
        eng::WeakRef<eng::Object> shelfRef(&shelf);
        // Off the shelf's centre, so that a shrunk shelf no longer holds it.
        eng::Object& ball = Ball("Ball", {0.6f, 2.6f, 0});
        auto& rb = *ball.GetComponent<eng::Rigidbody>();
        // Prepared for the case that moves the shelf to Water. It has no effect on the others,
        // whose shelf stays on the Obstacle layer.
        eng::Physics::IgnoreLayerCollision(eng::Layer::Water, eng::Layer::Default);
        Steps(200);
        // Stops the test here if the ball is awake, because then its fall would prove nothing
        // about waking.
        ASSERT_TRUE(rb.IsSleeping()) << c.what;
        c.pull(E(), shelf);
        // Half a second of free fall is about 1.2 m, which takes the ball from 2.6 to about 1.4,
        // clearly below the shelf.
        Steps(25);
        EXPECT_LT(ball.transform().position().y, 2.0f) << c.what;
        if (eng::Object* s = shelfRef.get()) E().Destroy(*s);
        E().Destroy(ball);
        // Undoes the last case's change. Layer pairs are set through a static call and not on the
        // shelf, so destroying the shelf would not restore them.
        eng::Physics::IgnoreLayerCollision(GameLayer::Obstacle, eng::Layer::Default, false);
        Frame();
    }
}

TEST_F(PhysicsTest, AnExplosionRightAfterATeleportPushesFromTheNewPlace) {
    eng::Object& ball = Ball("Ball", {0, 0, 0});
    auto& rb = *ball.GetComponent<eng::Rigidbody>();
    rb.SetUseGravity(false);
    Steps(1);
    ball.transform().SetPosition({3, 0, 0});
    rb.AddExplosionForce(100.0f, {2, 0, 0}, 5.0f, 0.0f, eng::ForceMode::Impulse);
    // The centre is 1 m away and the surface 0.5 m, which gives +90. Measured from the old place
    // at x = 0 the push would point the other way, at about -70.
    EXPECT_NEAR(rb.velocity().x, 100.0f * (1 - 0.5f / 5), 1e-3f) << "away from the centre, at x = 2";
}

}  // namespace
