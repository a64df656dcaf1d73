// Contact and trigger calls: once per new pair, on both sides, after the step.
#include <gtest/gtest.h>

#include "physics_fixture.h"
#include "platform/core/log.h"

namespace {

using eng::Vector3;
using testing_support::ContactRecorder;
using testing_support::PhysicsTest;

TEST_F(PhysicsTest, CollisionEnterArrivesOnceForATouchingPairThenStayThenExit) {
    eng::Object& ground = Ground();
    eng::Object& ball = Ball("Ball", {0, 1.5f, 0});
    auto& onBall = ball.AddComponent<ContactRecorder>();
    // With a recorder on each side the test sees that one pair makes one call for each object,
    // with the normal turned round.
    auto& onGround = ground.AddComponent<ContactRecorder>();
    // The fall of 1 m takes about 0.45 s of these 2 s; the rest of the time gives the stay calls.
    // A lost contact would show as an exit or a second enter.
    Steps(100);
    EXPECT_EQ(onBall.Count("CollisionEnter:Ground"), 1);
    EXPECT_EQ(onGround.Count("CollisionEnter:Ball"), 1);
    EXPECT_GT(onBall.Count("CollisionStay:Ground"), 10);
    EXPECT_EQ(onBall.Count("CollisionExit:Ground"), 0);
    ASSERT_FALSE(onBall.collisions.empty());
    const eng::Collision& first = onBall.collisions.front();
    EXPECT_EQ(first.collider.get(), ground.GetComponent<eng::Collider>());
    // The static side still gives its collider, so a handler has to expect an empty rigidbody.
    EXPECT_FALSE(first.rigidbody) << "the ground has no body";
    EXPECT_NEAR(first.normal.y, 1.0f, 1e-3f) << "pointing from the ground to the ball";
    EXPECT_NEAR(first.point.y, 0.0f, 0.05f);
    // Dropped 1 m: it meets the ground at sqrt(2·g·1) = 4.43 m/s, taken before the bounce.
    EXPECT_NEAR(first.relativeVelocity.y, 4.43f, 0.3f) << "the ground comes up at the falling ball";
    EXPECT_NEAR(onGround.collisions.front().normal.y, -1.0f, 1e-3f);

    // The teleport parts the pair without any motion away from the ground, and the next step must
    // still report the exit to both sides.
    ball.transform().SetPosition({0, 5, 0});
    Steps(1);
    EXPECT_EQ(onBall.Count("CollisionExit:Ground"), 1);
    EXPECT_EQ(onGround.Count("CollisionExit:Ball"), 1);
    // The fall of 4.5 m takes just under 1 s, so the second landing falls within these 2 s.
    Steps(100);
    EXPECT_EQ(onBall.Count("CollisionEnter:Ground"), 2) << "a new landing is a new pair";
}

TEST_F(PhysicsTest, TriggerEnterArrivesWhenAKinematicSphereEntersATrigger) {
    eng::Object& zone = Box("Zone", {5, 0, 0}, {2, 2, 2});
    zone.GetComponent<eng::Collider>()->SetIsTrigger(true);
    auto& onZone = zone.AddComponent<ContactRecorder>();
    eng::Object& mover = Ball("Mover", {0, 0, 0});
    auto& rb = *mover.GetComponent<eng::Rigidbody>();
    rb.SetIsKinematic(true);
    auto& onMover = mover.AddComponent<ContactRecorder>();
    // The zone spans x from 4 to 6, so a ball of radius 0.5 overlaps it while its centre is
    // between 3.5 and 6.5: about 30 steps, with the path ending well outside at 10.
    for (int i = 1; i <= 100; ++i) {
        rb.MovePosition({0.1f * static_cast<float>(i), 0, 0});
        Steps(1);
    }
    EXPECT_EQ(onZone.Count("TriggerEnter:Mover"), 1);
    EXPECT_EQ(onMover.Count("TriggerEnter:Zone"), 1);
    EXPECT_GT(onZone.Count("TriggerStay:Mover"), 5);
    EXPECT_EQ(onZone.Count("TriggerExit:Mover"), 1);
    EXPECT_EQ(onMover.Count("TriggerExit:Zone"), 1);
    EXPECT_EQ(onZone.Count("CollisionEnter:Mover"), 0) << "a trigger gives trigger calls only";
    // Enter comes before every stay, exit after.
    auto first = std::find(onZone.calls.begin(), onZone.calls.end(), "TriggerEnter:Mover");
    // The enter call has to be the very first entry; if it were missing, find would return the end
    // and the comparison would fail.
    EXPECT_EQ(first, onZone.calls.begin());
    EXPECT_EQ(onZone.calls.back(), "TriggerExit:Mover");
}

TEST_F(PhysicsTest, ChildTriggerOfABodyReportsToTheBodysObject) {
    // The hero: a body with a sphere trigger on a child; coins meet the trigger.
    Ground();
    eng::Object& hero = Ball("Hero", {0, 0.5f, 0});
    auto& heroLog = hero.AddComponent<ContactRecorder>();
    eng::Object& child = E().CreateObject("ColliderChild", &hero);
    auto& trig = child.AddComponent<eng::SphereCollider>();
    trig.SetIsTrigger(true);
    trig.SetRadius(1.0f);
    eng::Object& coin = Ball("Coin", {3, 0.5f, 0});
    // As a kinematic body the coin stays where it is put, so only the teleport and the hero's
    // motion change the overlap.
    coin.GetComponent<eng::Rigidbody>()->SetIsKinematic(true);
    Steps(2);
    EXPECT_EQ(heroLog.Count("TriggerEnter:Coin"), 0);
    // At 1.2 the coin's near side is at 0.7: inside the trigger's radius of 1 but clear of the
    // hero's own ball, which ends at 0.5. The enter can come only from the child.
    coin.transform().SetPosition({1.2f, 0.5f, 0});
    Steps(2);
    EXPECT_EQ(heroLog.Count("TriggerEnter:Coin"), 1);
    EXPECT_EQ(heroLog.Count("TriggerEnter:Hero"), 0) << "a body's own parts never meet";
    // The trigger moves with the hero's body.
    hero.GetComponent<eng::Rigidbody>()->SetVelocity({-5, 0, 0});
    // The overlap ends once the centres are more than 1.5 m apart, that is when the hero passes x
    // = -0.3. A trigger left behind at the origin would never give the exit.
    Steps(30);
    EXPECT_LT(hero.transform().position().x, -1.0f);
    EXPECT_EQ(heroLog.Count("TriggerExit:Coin"), 1);
}

TEST_F(PhysicsTest, CallbacksMayRemoveObjectsAndThrow) {
    struct Breaker : eng::Behaviour {
        int enters = 0;
        void OnCollisionEnter(const eng::Collision& c) override {
            ++enters;
            c.gameObject->SetActive(false);  // the other side leaves at once
            // The exception comes after the deactivation, so the delivery must cope with both at
            // once: a pair that is already gone and a handler that did not return normally.
            throw std::runtime_error("boom");
        }
    };
    eng::Object& ground = Ground();
    // The ball starts 0.1 m above the ground and lands after about 0.14 s, well within the 20
    // steps.
    eng::Object& ball = Ball("Ball", {0, 0.6f, 0});
    auto& breaker = ground.AddComponent<Breaker>();
    auto& onBall = ball.AddComponent<ContactRecorder>();
    Steps(20);
    EXPECT_EQ(breaker.enters, 1);
    EXPECT_FALSE(ball.activeSelf());
    EXPECT_TRUE(onBall.calls.empty()) << "a collider that left the world hears nothing more";
    // The exception is caught and logged with the object's name, the call and the text, and the
    // steps go on.
    EXPECT_TRUE(log.Contains("'Ground' in OnCollisionEnter: boom"));
}

TEST_F(PhysicsTest, ContactsAreDeliveredAfterFixedUpdate) {
    struct Order : eng::Behaviour {
        std::vector<std::string>* out = nullptr;
        void FixedUpdate() override { out->push_back("FixedUpdate"); }
        void OnCollisionEnter(const eng::Collision&) override { out->push_back("Enter"); }
    };
    std::vector<std::string> order;
    Ground();
    // The ball already touches the ground at the start, so a single step gives both the
    // FixedUpdate and the enter call.
    eng::Object& ball = Ball("Ball", {0, 0.5f, 0});
    ball.AddComponent<Order>().out = &order;
    Steps(1);
    // The size is asserted first because the lines below index the vector.
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], "FixedUpdate");
    EXPECT_EQ(order[1], "Enter");
}

}  // namespace

namespace {

TEST_F(PhysicsTest, ImpactSpeedIsTakenBeforeTheSolverStopsTheBall) {
    // Depending on where the last step ends, Bullet may stop a falling ball a step
    // before it touches; the impact speed must not depend on that.
    Ground();
    // The different heights make the balls reach the ground at different fractions of a step,
    // which is what the result must not depend on.
    const float drops[] = {1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 4.0f};
    std::vector<ContactRecorder*> recs;
    for (size_t i = 0; i < std::size(drops); ++i) {
        // The drop is measured from the ball's lowest point, hence the added radius. A spacing of
        // 2 m keeps the balls from touching each other.
        eng::Object& b = Ball("Ball" + std::to_string(i), {2.0f * static_cast<float>(i), 0.5f + drops[i], 0});
        recs.push_back(&b.AddComponent<ContactRecorder>());
    }
    Seconds(3.0);
    for (size_t i = 0; i < std::size(drops); ++i) {
        ASSERT_FALSE(recs[i]->collisions.empty()) << drops[i];
        EXPECT_EQ(recs[i]->calls.front(), "CollisionEnter:Ground");
        // The expected speeds run from 4.43 m/s for 1 m to 8.86 m/s for 4 m. One step of gravity
        // adds about 0.2 m/s, so the tolerance allows for a step either way but not for a ball
        // already stopped.
        EXPECT_NEAR(recs[i]->collisions.front().relativeVelocity.y, std::sqrt(2 * 9.81f * drops[i]), 0.35f) << drops[i];
    }
}

}  // namespace

namespace {

TEST_F(PhysicsTest, ATriggerFlagChangeEndsOneKindOfContactAndBeginsTheOther) {
    eng::Object& ground = Ground();
    eng::Object& ball = Ball("Ball", {0, 0.5f, 0});
    auto& rb = *ball.GetComponent<eng::Rigidbody>();
    rb.SetUseGravity(false);
    // With everything frozen the contact cannot push the ball out of the ground, so the overlap
    // lasts through both flag changes.
    rb.SetConstraints(eng::RigidbodyConstraints::FreezeAll);
    // Sunk a little into the ground, so the pair overlaps as a trigger pair too.
    ball.transform().SetPosition({0, 0.45f, 0});
    auto& onBall = ball.AddComponent<ContactRecorder>();
    auto& zone = *ground.GetComponent<eng::Collider>();
    Steps(3);
    ASSERT_EQ(onBall.calls.front(), "CollisionEnter:Ground");
    onBall.calls.clear();
    zone.SetIsTrigger(true);
    Steps(2);
    // The first step swaps the contact, exit before enter, and the second adds the stay. Exactly
    // three calls means that no collision call slips in between.
    ASSERT_EQ(onBall.calls.size(), 3u);
    EXPECT_EQ(onBall.calls[0], "CollisionExit:Ground");
    EXPECT_EQ(onBall.calls[1], "TriggerEnter:Ground");
    EXPECT_EQ(onBall.calls[2], "TriggerStay:Ground");
    onBall.calls.clear();
    zone.SetIsTrigger(false);
    // A single step must do the whole swap back, so there is no stay call yet.
    Steps(1);
    ASSERT_EQ(onBall.calls.size(), 2u);
    EXPECT_EQ(onBall.calls[0], "TriggerExit:Ground");
    EXPECT_EQ(onBall.calls[1], "CollisionEnter:Ground");
}

TEST_F(PhysicsTest, ACallbackThatTakesEitherColliderOutOfTheWorldEndsTheDeliveryForIt) {
    struct Leaver : eng::Behaviour {
        bool own = false;  // disable its own collider, else deactivate the other object
        void OnCollisionEnter(const eng::Collision& c) override {
            if (own)
                GetComponent<eng::Collider>()->SetEnabled(false);
            else
                c.gameObject->SetActive(false);
        }
    };
    // Either side's collider may be the one that leaves, so both ways are run with the same
    // expectations.
    for (bool own : {true, false}) {
        // The ground is older, so its side hears first.
        eng::Object& ground = Ground();
        eng::Object& ball = Ball("Ball", {0, 0.5f, 0});
        ground.AddComponent<Leaver>().own = own;
        // Components on one object hear in the order they were added, so this recorder comes after
        // the Leaver has acted and shows whether the delivery stops midway through a side.
        auto& after = ground.AddComponent<ContactRecorder>();  // after the leaver on the same side
        auto& onBall = ball.AddComponent<ContactRecorder>();
        Steps(3);
        EXPECT_TRUE(after.calls.empty()) << "own " << own << ": " << (after.calls.empty() ? "" : after.calls.front());
        // The lists must be wholly empty: not even an exit may arrive for a contact whose enter
        // was never delivered here.
        EXPECT_TRUE(onBall.calls.empty()) << "own " << own;
        E().Destroy(ground);
        E().Destroy(ball);
        // The destroyed pair leaves at the end of this frame, so the second round starts without
        // the first one's ground.
        Frame();
    }
}

}  // namespace

namespace {

TEST_F(PhysicsTest, ALayerChangeCountsAtTheNextStepEvenWhenNothingMoves) {
    eng::Physics::IgnoreLayerCollision(eng::Layer::Water, eng::Layer::Default);
    eng::Object& zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, eng::Layer::Water);
    zone.GetComponent<eng::Collider>()->SetIsTrigger(true);
    auto& onZone = zone.AddComponent<ContactRecorder>();
    // The ball sits at the centre of the zone from the start, so the ignored layer pair is all
    // that keeps the trigger quiet.
    eng::Object& still = Ball("Still", {0, 0, 0});
    still.GetComponent<eng::Rigidbody>()->SetIsKinematic(true);  // never moves
    Steps(3);
    EXPECT_TRUE(onZone.calls.empty());
    zone.SetLayer(eng::Layer::Default);
    // Neither object moves, so a world that looked for new pairs only around moved objects would
    // miss this one.
    Steps(1);
    EXPECT_EQ(onZone.Count("TriggerEnter:Still"), 1);
    zone.SetLayer(eng::Layer::Water);
    // The exit has to come although the two still overlap completely.
    Steps(1);
    EXPECT_EQ(onZone.Count("TriggerExit:Still"), 1);
}

}  // namespace
