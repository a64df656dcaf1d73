// The crowd pass (walkers of a crowd layer kept apart without Bullet's contacts) and
// the static tree that answers rays which can only meet static colliders.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "physics_fixture.h"
#include "run/game_layers.h"

namespace {

using eng::Vector3;
using testing_support::ContactRecorder;
using testing_support::PhysicsTest;

// Walks its body at `goal` every step, as an enemy does.
struct Walker : eng::Behaviour {
    // Left at the origin unless a test sets it, which is how a whole pack comes to share one
    // meeting point.
    Vector3 goal{};
    float speed = 3.0f;
    // Steers from the position read anew in this step, so a walker that was pushed aside turns
    // back to its goal. One step covers at most speed times the fixed delta: 3 * 0.02 = 0.06.
    void FixedUpdate() override {
        Vector3 p = transform().position();
        Vector3 to = goal - p;
        to.y = 0.0f;
        // Close enough to stand still. The early return also keeps a vector of almost no length
        // away from Normalized().
        if (to.Magnitude() < 0.05f) return;
        GetComponent<eng::Rigidbody>()->MovePosition(p + to.Normalized() * (speed * eng::Time::fixedDeltaTime()));
    }
};

class CrowdTest : public PhysicsTest {
protected:
    // An enemy-like walker: upright capsule standing on the origin, planar body.
    eng::Object& Capsule(const std::string& name, Vector3 pos, float radius = 0.4f, float mass = 1.0f,
                         bool planar = true) {
        eng::Object& o = E().CreateObject(name);
        o.SetLayer(GameLayer::Enemy);
        o.transform().SetPosition(pos);
        auto& c = o.AddComponent<eng::CapsuleCollider>();
        c.SetRadius(radius);
        c.SetHeight(1.5f);
        c.SetCenter({0, 0.75f, 0});
        auto& rb = o.AddComponent<eng::Rigidbody>();
        rb.SetMass(mass);
        if (planar) {
            rb.SetUseGravity(false);
            rb.SetConstraints(eng::RigidbodyConstraints::FreezePositionY | eng::RigidbodyConstraints::FreezeRotation);
        }
        return o;
    }
    static float Planar(const eng::Object& a, const eng::Object& b) {
        Vector3 d = a.transform().position() - b.transform().position();
        d.y = 0.0f;
        return d.Magnitude();
    }
};

TEST_F(CrowdTest, APackDrivenToOnePointKeepsApartAndReportsNoContactsAmongItself) {
    World().SetCrowdLayer(GameLayer::Enemy);
    std::vector<eng::Object*> pack;
    for (int i = 0; i < 24; ++i) {
        const float a = 0.2618f * static_cast<float>(i);
        eng::Object& w = Capsule("W" + std::to_string(i), {std::cos(a) * (3.0f + 0.1f * static_cast<float>(i)), 0,
                                                           std::sin(a) * (3.0f + 0.1f * static_cast<float>(i))});
        w.AddComponent<Walker>();
        pack.push_back(&w);
    }
    auto& recorder = pack[0]->AddComponent<ContactRecorder>();
    Steps(250);
    float closest = 1e9f;
    for (size_t i = 0; i < pack.size(); ++i)
        for (size_t j = i + 1; j < pack.size(); ++j) closest = std::min(closest, Planar(*pack[i], *pack[j]));
    // Touching is 0.8 apart; a pack pressed together may give a little, never pass through.
    EXPECT_GT(closest, 0.75f);
    EXPECT_LT(Planar(*pack[0], *pack[1]), 2.5f) << "the pack did gather";
    EXPECT_TRUE(recorder.calls.empty()) << recorder.calls.front();
    EXPECT_EQ(World().touchingPairCount(), 0u);
}

TEST_F(CrowdTest, CrowdWalkersStillMeetWallsKinematicBodiesAndWhatIsNotPartOfTheCrowd) {
    World().SetCrowdLayer(GameLayer::Enemy);
    struct Case {
        const char* what;
        bool kinematicBlocker;  // a chest: kinematic body on the crowd layer
        bool planarBlocker;     // a walker of the crowd
        int blockerLayer;
    };
    const Case cases[] = {
        {"a wall", false, false, GameLayer::Obstacle},
        {"a kinematic body of the crowd layer", true, false, GameLayer::Enemy},
        {"a body with gravity on the crowd layer", false, false, GameLayer::Enemy},
        {"a walker on another layer", false, true, eng::Layer::Default},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        x += 20.0f;
        eng::Object* blocker = nullptr;
        if (c.kinematicBlocker || c.planarBlocker) {
            blocker = &Capsule(std::string("Blocker ") + c.what, {x, 0, 3}, 0.4f, 1.0f, c.planarBlocker);
            blocker->SetLayer(c.blockerLayer);
            if (c.kinematicBlocker) blocker->GetComponent<eng::Rigidbody>()->SetIsKinematic(true);
        } else if (c.blockerLayer == GameLayer::Obstacle) {
            blocker = &Box(std::string("Blocker ") + c.what, {x, 0.75f, 3}, {4, 1.5f, 0.5f}, GameLayer::Obstacle);
        } else {
            // Held up by a floor of its own, pushed like any Bullet body.
            Box("Floor", {x, -0.5f, 3}, {2, 1, 2}, GameLayer::Ground);
            blocker = &Capsule(std::string("Blocker ") + c.what, {x, 0.01f, 3}, 0.4f, 50.0f, false);
        }
        eng::Object& walker = Capsule(std::string("Walker to ") + c.what, {x, 0, 0});
        walker.AddComponent<Walker>().goal = {x, 0, 10};
        auto& recorder = walker.AddComponent<ContactRecorder>();
        Steps(100);
        const std::string hit = "CollisionEnter:" + blocker->name();
        EXPECT_GE(recorder.Count(hit), 1) << c.what;
        EXPECT_LT(walker.transform().position().z, blocker->transform().position().z) << c.what << ": held back";
    }
}

TEST_F(CrowdTest, WhetherTwoWalkersPairFollowsEveryChangeOfWhatMakesThemACrowd) {
    // Two walkers pressed into each other: Bullet pairs them exactly while one of them
    // is not a crowd walker. The pair filter tells crowd walkers by a mark the world
    // keeps; a mark left stale by any of these changes would pair them or not wrongly.
    World().SetCrowdLayer(GameLayer::Enemy);
    eng::Object& a = Capsule("A", {0, 0, 0});
    eng::Object& b = Capsule("B", {0.9f, 0, 0});
    a.AddComponent<Walker>().goal = {6, 0, 0};
    b.AddComponent<Walker>().goal = {-6, 0, 0};
    eng::Rigidbody& body = *a.GetComponent<eng::Rigidbody>();
    struct Case {
        std::string what;
        std::function<void()> change;
        bool paired;
    };
    const std::vector<Case> cases = {
        {"both in the crowd", [] {}, false},
        {"one moved to another layer", [&] { a.SetLayer(eng::Layer::Default); }, true},
        {"back on the crowd layer", [&] { a.SetLayer(GameLayer::Enemy); }, false},
        {"one made kinematic", [&] { body.SetIsKinematic(true); }, true},
        {"dynamic again", [&] { body.SetIsKinematic(false); }, false},
        {"the layer taken off the crowds", [&] { World().SetCrowdLayer(GameLayer::Enemy, false); }, true},
        {"and made a crowd again", [&] { World().SetCrowdLayer(GameLayer::Enemy, true); }, false},
        {"pooled, moved to another layer while away, back",
         [&] {
             a.SetActive(false);
             Steps(1);
             a.SetLayer(eng::Layer::Default);
             a.SetActive(true);
         },
         true},
        {"pooled again, back on the crowd layer",
         [&] {
             a.SetActive(false);
             Steps(1);
             a.SetLayer(GameLayer::Enemy);
             a.SetActive(true);
         },
         false},
    };
    for (const Case& c : cases) {
        c.change();
        // Pressed back together after whatever the change let them do.
        a.transform().SetPosition({0, 0, 0});
        b.transform().SetPosition({0.79f, 0, 0});
        Steps(6);
        EXPECT_EQ(World().touchingPairCount() > 0, c.paired) << c.what;
    }
}

TEST_F(CrowdTest, TheHeavierWalkerGivesLessAndALayerTakenOffTheCrowdTouchesAgain) {
    World().SetCrowdLayer(GameLayer::Enemy);
    eng::Object& heavy = Capsule("Heavy", {0, 0, 0}, 0.4f, 5.0f);
    eng::Object& light = Capsule("Light", {0.4f, 0, 0}, 0.4f, 1.0f);
    Steps(30);
    EXPECT_GT(Planar(heavy, light), 0.75f);
    EXPECT_LT(std::fabs(heavy.transform().position().x), light.transform().position().x - 0.4f)
        << "the light one moved the more";
    auto& recorder = light.AddComponent<ContactRecorder>();
    heavy.AddComponent<Walker>().goal = {5, 0, 0};
    World().SetCrowdLayer(GameLayer::Enemy, false);
    Steps(20);
    EXPECT_GE(recorder.Count("CollisionEnter:Heavy"), 1);
    EXPECT_THROW(World().SetCrowdLayer(32), std::out_of_range);
}

// Rays that can only meet static colliders use the world's static tree: it must follow
// every change the broadphase follows.
TEST_F(CrowdTest, ObstacleRaysFollowStaticCollidersThroughEveryChange) {
    const auto obstacles = eng::LayerMask::Of(GameLayer::Obstacle);
    auto ahead = [&](float x) {
        eng::RaycastHit hit;
        return eng::Physics::Raycast({x, 0.5f, 0}, Vector3::forward(), hit, 3.0f, obstacles) ? hit.gameObject->name()
                                                                                          : std::string("nothing");
    };
    eng::Object& wall = Box("Wall", {0, 0.5f, 2}, {1, 1, 0.5f}, GameLayer::Obstacle);
    EXPECT_EQ(ahead(0), "Wall");
    wall.transform().SetPosition({10, 0.5f, 2});
    EXPECT_EQ(ahead(0), "nothing") << "moved by its transform";
    EXPECT_EQ(ahead(10), "Wall");
    wall.GetComponent<eng::BoxCollider>()->SetSize({6, 1, 0.5f});
    EXPECT_EQ(ahead(12.5f), "Wall") << "grown";
    wall.SetActive(false);
    EXPECT_EQ(ahead(10), "nothing") << "parked";
    wall.SetActive(true);
    EXPECT_EQ(ahead(10), "Wall") << "back";
    wall.SetLayer(eng::Layer::Default);
    EXPECT_EQ(ahead(10), "nothing") << "left the layer";
    wall.SetLayer(GameLayer::Obstacle);
    // A body on the layer: the ray walks the broadphase and meets both.
    eng::Object& crate = Box("Crate", {20, 0.5f, 1}, {1, 1, 0.5f}, GameLayer::Obstacle);
    crate.AddComponent<eng::Rigidbody>().SetIsKinematic(true);
    EXPECT_EQ(ahead(20), "Crate");
    EXPECT_EQ(ahead(10), "Wall");
    E().Destroy(wall);
    Frame();
    EXPECT_EQ(ahead(10), "nothing") << "removed";
    EXPECT_EQ(ahead(20), "Crate");
}

}  // namespace

namespace {

// The clear ball an enemy trusts instead of its obstacle rays: any static obstacle box
// within the radius, on the mask, in the world, makes it not clear; a body on the
// mask makes it unknowable, so not clear either.
TEST_F(CrowdTest, AClearBallHoldsNoObstacleTheMaskNamesAndNeverClaimsABodysLayer) {
    const auto obstacles = eng::LayerMask::Of(GameLayer::Obstacle);
    eng::Object& wall = Box("Wall", {0, 0.5f, 5}, {4, 1, 1}, GameLayer::Obstacle);
    struct Case {
        const char* name;
        Vector3 center;
        float radius;
        bool clear;
    };
    // The wall's box runs from z 4.5 to 5.5 (a little more with Bullet's margin).
    for (const Case& c : {Case{"well short of the wall", {0, 0.5f, 0}, 4.0f, true},
                          Case{"reaching into it", {0, 0.5f, 0}, 4.6f, false},
                          Case{"beside it, past its end", {6, 0.5f, 5}, 3.5f, true},
                          Case{"inside it", {0, 0.5f, 5}, 0.1f, false}}) {
        EXPECT_EQ(eng::Physics::StaticsClearWithin(c.center, c.radius, obstacles), c.clear) << c.name;
    }
    EXPECT_TRUE(eng::Physics::StaticsClearWithin({0, 0.5f, 0}, 6.0f, eng::LayerMask::Of(GameLayer::Prop)))
        << "another layer's wall";
    wall.SetActive(false);
    EXPECT_TRUE(eng::Physics::StaticsClearWithin({0, 0.5f, 0}, 6.0f, obstacles)) << "parked";
    wall.SetActive(true);
    EXPECT_FALSE(eng::Physics::StaticsClearWithin({0, 0.5f, 0}, 6.0f, obstacles)) << "back";
    eng::Object& crate = Box("Crate", {50, 0.5f, 50}, {1, 1, 1}, GameLayer::Obstacle);
    crate.AddComponent<eng::Rigidbody>().SetIsKinematic(true);
    EXPECT_FALSE(eng::Physics::StaticsClearWithin({-50, 0.5f, -50}, 1.0f, obstacles)) << "a body on the layer";
}

}  // namespace
