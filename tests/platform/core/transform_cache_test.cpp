// A child's world pose is kept between reads: every write up the chain, and every
// change of parent, must drop what was kept below it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/quaternion.h"
#include "support/engine_fixture.h"

namespace {

using eng::Quaternion;
using eng::Transform;
using eng::Vector3;

// The world pose walked up the chain from local poses only (nothing kept).
struct Pose {
    Vector3 position{};
    Quaternion rotation{};
    Vector3 scale{1, 1, 1};
};
Pose Walk(const Transform& t) {
    if (!t.parent()) return {t.localPosition(), t.localRotation(), t.localScale()};
    Pose p = Walk(*t.parent());
    return {p.position + p.rotation * Vector3::Scale(p.scale, t.localPosition()),
            (p.rotation * t.localRotation()).Normalized(), Vector3::Scale(p.scale, t.localScale())};
}

class TransformCache : public testing_support::EngineTest {};

TEST_F(TransformCache, EveryWriteUpTheChainReachesTheKeptPoseBelow) {
    eng::Object& root = E().CreateObject("Root");
    eng::Object& arm = E().CreateObject("Arm", &root);
    eng::Object& hand = E().CreateObject("Hand", &arm);
    eng::Object& finger = E().CreateObject("Finger", &hand);
    eng::Object& other = E().CreateObject("Other");
    other.transform().SetLocalPosition({-3, 0, 7});
    other.transform().SetLocalRotation(Quaternion::Euler({0, 45, 0}));
    arm.transform().SetLocalPosition({1, 0, 0});
    hand.transform().SetLocalPosition({0, 2, 0});
    finger.transform().SetLocalPosition({0, 0, 0.5f});

    struct Case {
        std::string what;
        std::function<void()> write;
    };
    Transform& r = root.transform();
    Transform& a = arm.transform();
    Transform& h = hand.transform();
    const std::vector<Case> cases = {
        {"root moves", [&] { r.SetLocalPosition({5, 1, -2}); }},
        {"root turns", [&] { r.SetLocalRotation(Quaternion::Euler({0, 90, 0})); }},
        {"root scales", [&] { r.SetLocalScale({2, 2, 2}); }},
        {"middle turns", [&] { a.SetLocalRotation(Quaternion::Euler({30, 0, 10})); }},
        {"middle moved in world space", [&] { a.SetPosition({0, 4, 0}); }},
        {"parent scales unevenly", [&] { h.SetLocalScale({1, 3, 0.5f}); }},
        {"middle moves under another root", [&] { a.SetParent(&other.transform(), true); }},
        {"the new root turns", [&] { other.transform().Rotate({0, 20, 0}); }},
        {"the old root moves (no longer above)", [&] { r.SetLocalPosition({100, 0, 0}); }},
        {"middle becomes a root, local pose kept", [&] { a.SetParent(nullptr, false); }},
        {"the new root moves", [&] { a.SetLocalPosition({-1, -1, -1}); }},
        {"back under the first root", [&] { a.SetParent(&r, false); }},
    };
    for (const Case& c : cases) {
        // Read first so that every level keeps a pose the write must drop.
        (void)finger.transform().position();
        (void)finger.transform().rotation();
        c.write();
        for (eng::Object* o : {&arm, &hand, &finger}) {
            const Pose want = Walk(o->transform());
            // The same arithmetic in the same order: equal bit for bit, not nearly.
            EXPECT_EQ(o->transform().position(), want.position) << c.what << ": " << o->name();
            EXPECT_EQ(o->transform().rotation(), want.rotation) << c.what << ": " << o->name();
            EXPECT_EQ(o->transform().lossyScale(), want.scale) << c.what << ": " << o->name();
        }
    }
}

TEST_F(TransformCache, AReadOfOneBranchDoesNotHideAWriteFromTheOther) {
    // Two children of one parent: a write to the parent must reach the child that
    // was read after an earlier write too, and the one that was not read at all.
    eng::Object& root = E().CreateObject("Root");
    eng::Object& left = E().CreateObject("Left", &root);
    eng::Object& right = E().CreateObject("Right", &root);
    left.transform().SetLocalPosition({-1, 0, 0});
    right.transform().SetLocalPosition({1, 0, 0});
    (void)left.transform().position();
    root.transform().SetLocalPosition({0, 0, 10});
    (void)right.transform().position();
    root.transform().SetLocalRotation(Quaternion::Euler({0, 180, 0}));
    const Vector3 l = left.transform().position(), rt = right.transform().position();
    EXPECT_NEAR(l.x, 1.0f, 1e-5f);
    EXPECT_NEAR(l.z, 10.0f, 1e-5f);
    EXPECT_NEAR(rt.x, -1.0f, 1e-5f);
    EXPECT_NEAR(rt.z, 10.0f, 1e-5f);
}

}  // namespace
