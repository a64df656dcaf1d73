/*
 * Checks the vector, quaternion and scalar maths against hand-worked values. Angles are in
 * degrees, with y up, and a positive yaw turns forward towards right. Rotations are judged by
 * where they send a vector or by the Euler angles read back, not by quaternion components, because
 * q and -q are the same rotation.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/core/mathf.h"
#include "platform/core/quaternion.h"
#include "platform/core/vector3.h"

using eng::Quaternion;
using eng::Vector3;

namespace {

// The tolerance holds for each component on its own, so two points may lie up to about 1.7 eps
// apart and still pass.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The rows pin the sign of each axis. Yaw 90 sends forward to right and right to back; a flipped
// sign would swap the first two results.
TEST(Math, EulerRotationsTurnAxesAsTheGameExpects) {
    struct Case {
        Vector3 euler, input, expected;
    } cases[] = {
        {{0, 90, 0}, Vector3::forward(), Vector3::right()},
        {{0, -90, 0}, Vector3::forward(), Vector3::left()},
        {{0, 180, 0}, Vector3::forward(), Vector3::back()},
        {{90, 0, 0}, Vector3::forward(), Vector3::down()},  // pitch down
        {{0, 0, 90}, Vector3::right(), Vector3::up()},
        {{0, 90, 0}, Vector3::right(), Vector3::back()},
    };
    for (const Case& c : cases) ExpectNear(Quaternion::Euler(c.euler) * c.input, c.expected);
}

TEST(Math, EulerOrderIsZThenXThenY) {
    Quaternion q = Quaternion::Euler(30, 40, 50);
    // The rightmost factor acts first: roll 50 about forward, then pitch 30 about right, then yaw
    // 40 about up.
    Quaternion manual = Quaternion::AngleAxis(40, Vector3::up()) * Quaternion::AngleAxis(30, Vector3::right()) *
                        Quaternion::AngleAxis(50, Vector3::forward());
    // The probe lies on no axis, so a wrong factor order shows up. Pitch 30 is also far from 90,
    // where yaw and roll can no longer be told apart.
    ExpectNear(q * Vector3(0.3f, -0.2f, 0.9f), manual * Vector3(0.3f, -0.2f, 0.9f));
    ExpectNear(q.EulerAngles(), {30, 40, 50}, 1e-2f);
}

TEST(Math, LookRotation) {
    EXPECT_NEAR(Quaternion::LookRotation({1, 0, 0}).EulerAngles().y, 90.0f, 1e-3f);
    // A yaw of -90 is read back as 270.
    EXPECT_NEAR(Quaternion::LookRotation({-1, 0, 0}).EulerAngles().y, 270.0f, 1e-3f);
    // A zero direction has no heading, so forward has to stay where it is. The straight-up case
    // below is parallel to the up axis, which leaves the roll open, so only the forward direction
    // is checked.
    ExpectNear(Quaternion::LookRotation({0, 0, 0}) * Vector3::forward(), Vector3::forward());
    ExpectNear(Quaternion::LookRotation({0, 1, 0}) * Vector3::forward(), Vector3::up());
    Vector3 d = Vector3(3, 1, -2).Normalized();
    ExpectNear(Quaternion::LookRotation(d) * Vector3::forward(), d);
}

TEST(Math, NormalisingTinyVectorsGivesZero) {
    // The cut-off lies between lengths 1e-6 and 1e-4; below it the result is exactly zero, not a
    // blown-up direction.
    EXPECT_EQ(Vector3(0.000001f, 0, 0).Normalized(), Vector3::zero());
    ExpectNear(Vector3(0.0001f, 0, 0).Normalized(), Vector3::right());
}

TEST(Math, Angles) {
    EXPECT_NEAR(Vector3::Angle(Vector3::forward(), Vector3::right()), 90.0f, 1e-4f);
    EXPECT_EQ(Vector3::Angle(Vector3::zero(), Vector3::right()), 0.0f);
    // The true angle here is 90, yet 1e-8 * 1e-8 = 1e-16 counts as no direction at all.
    EXPECT_EQ(Vector3::Angle({1e-8f, 0, 0}, {0, 1e-8f, 0}), 0.0f);  // product of lengths below 1e-15
    // Left-handed: turning from forward to right about up is positive.
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::left(), Vector3::up()), -90.0f, 1e-4f);
}

TEST(Math, ScalarHelpers) {
    // Repeat wraps upwards for negatives: -1 + 360 = 359. DeltaAngle takes the short way round: 10
    // - 350 = -340, plus 360 gives 20.
    EXPECT_FLOAT_EQ(eng::Mathf::Repeat(-1.0f, 360.0f), 359.0f);
    EXPECT_FLOAT_EQ(eng::Mathf::Repeat(725.0f, 360.0f), 5.0f);
    EXPECT_FLOAT_EQ(eng::Mathf::DeltaAngle(350.0f, 10.0f), 20.0f);
    EXPECT_FLOAT_EQ(eng::Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_FLOAT_EQ(eng::Mathf::Clamp(5.0f, 0.0f, 1.0f), 1.0f);
    ExpectNear(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 4), {4, 0, 0});
    ExpectNear(Vector3::MoveTowards({0, 0, 0}, {1, 0, 0}, 4), {1, 0, 0});
}

TEST(Math, SlerpHalfwayAndSmoothDampConverges) {
    Quaternion a = Quaternion::identity();
    Quaternion b = Quaternion::Euler(0, 90, 0);
    EXPECT_NEAR(Quaternion::Slerp(a, b, 0.5f).EulerAngles().y, 45.0f, 1e-3f);
    Vector3 v{}, p{};
    // The velocity in v carries over between calls. 600 steps make 10 seconds, over 30 smoothing
    // times.
    for (int i = 0; i < 600; ++i) p = Vector3::SmoothDamp(p, {10, 0, 0}, v, 0.3f, 1.0f / 60.0f);
    ExpectNear(p, {10, 0, 0}, 1e-3f);
    // One step of the usual critically damped smoothing, worked by hand: omega = 2,
    // x = 0.2, e = 1 / (1 + x + 0.48 x^2 + 0.235 x^3); with and without a speed limit.
    struct Step {
        // Without a limit, e = 0.818947, so out = 10 - 12e and vel = 4e. A limit of 5 caps the
        // distance at 5 * 1 second, half of 10, which halves both results.
        float maxSpeed, out, vel;
    } steps[] = {{std::numeric_limits<float>::infinity(), 0.172634f, 3.275789f}, {5.0f, 0.086317f, 1.637894f}};
    for (const Step& s : steps) {
        float vel = 0.0f;
        EXPECT_NEAR(eng::Mathf::SmoothDamp(0.0f, 10.0f, vel, 1.0f, 0.1f, s.maxSpeed), s.out, 1e-5f);
        EXPECT_NEAR(vel, s.vel, 1e-5f);
        Vector3 vv{};
        ExpectNear(Vector3::SmoothDamp({}, {10, 0, 0}, vv, 1.0f, 0.1f, s.maxSpeed), {s.out, 0, 0}, 1e-5f);
        ExpectNear(vv, {s.vel, 0, 0}, 1e-5f);
    }
    float fv = 0, f = 0;
    // Ten steps of 0.05 cover just one smoothing time, so f is still climbing and a step backwards
    // would be seen.
    for (int i = 0; i < 10; ++i) {
        float before = f;
        f = eng::Mathf::SmoothDamp(f, 1.0f, fv, 0.5f, 0.05f);
        EXPECT_GE(f, before);  // critically damped: never overshoots
        EXPECT_LE(f, 1.0f);
    }
}

}  // namespace
