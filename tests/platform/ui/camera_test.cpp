/*
 * Checks the camera's projection in both directions against values worked out by hand. MakeCamera
 * places and tags an object before adding the camera, and the tests then map world points to
 * screen points and back. Screen points hold pixels in x and y, measured from the bottom left of a
 * 1080 by 1920 view, and depth along the view direction in z.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/mathf.h"
#include "platform/ui/camera.h"
#include "support/ui_fixture.h"

namespace {

class CameraTest : public testing_support::UITest {
protected:
    eng::Camera& MakeCamera(eng::Vector3 at, eng::Vector3 euler) {
        eng::Object& o = E().CreateObject("Main Camera");
        o.SetTag("MainCamera");
        o.transform().SetPosition(at);
        o.transform().SetEulerAngles(euler);
        return o.AddComponent<eng::Camera>();
    }
    static void ExpectNear(eng::Vector3 a, eng::Vector3 b) {
        EXPECT_NEAR(a.x, b.x, 1e-2f);
        EXPECT_NEAR(a.y, b.y, 1e-2f);
        EXPECT_NEAR(a.z, b.z, 1e-3f);
    }
};

TEST_F(CameraTest, WorldToScreenFollowsThePerspective) {
    eng::Camera& cam = MakeCamera({0, 0, -10}, {0, 0, 0});
    EXPECT_EQ(eng::Camera::main(), &cam);
    // About 5.77, from a vertical field of view of 60 degrees.
    float half = 10.0f * std::tan(30.0f * eng::Mathf::Deg2Rad);  // half the view height at depth 10
    float aspect = 1080.0f / 1920.0f;
    ExpectNear(cam.WorldToScreenPoint({0, 0, 0}), {540, 960, 10});
    ExpectNear(cam.WorldToScreenPoint({0, half, 0}), {540, 1920, 10});
    ExpectNear(cam.WorldToScreenPoint({half * aspect, -half, 0}), {1080, 0, 10});
    // Twice as far, half as far from the centre.
    ExpectNear(cam.WorldToScreenPoint({0, half, 10}), {540, 1440, 20});
    EXPECT_LT(cam.WorldToScreenPoint({0, 0, -20}).z, 0.0f);  // behind
}

TEST_F(CameraTest, ScreenToWorldInvertsWorldToScreenForATurnedCamera) {
    eng::Camera& cam = MakeCamera({3, 8, -6}, {45, 30, 0});
    for (eng::Vector3 p : {eng::Vector3{0, 0, 0}, eng::Vector3{2, 1, 5}, eng::Vector3{-4, 0, 3}}) {
        eng::Vector3 s = cam.WorldToScreenPoint(p);
        EXPECT_GT(s.z, 0.0f);
        // The inverse needs the depth in s.z, since a pixel alone fixes only a ray.
        ExpectNear(cam.ScreenToWorldPoint(s), p);
    }
    // Looking along +x after a quarter turn about y.
    eng::Camera& side = MakeCamera({0, 0, 0}, {0, 90, 0});
    ExpectNear(side.WorldToScreenPoint({10, 0, 0}), {540, 960, 10});
}

}  // namespace
