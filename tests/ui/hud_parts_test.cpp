// The small pieces of the HUD: an element kept over a world point, and the
// frame-time overlay.
#include <gtest/gtest.h>

#include "platform/core/object.h"
#include "platform/ui/camera.h"
#include "support/ui_fixture.h"
#include "ui/follow_realworld_in_ui.h"
#include "ui/fps_display.h"

namespace {

class HudPartsTest : public testing_support::UITest {};

TEST_F(HudPartsTest, AnElementFollowsAWorldPointAtDepthZero) {
    eng::Object& cam = E().CreateObject("Camera");
    cam.SetTag("MainCamera");
    cam.transform().SetPosition({0, 0, -10});
    cam.AddComponent<eng::Camera>();
    eng::Canvas& canvas = MakeCanvas();
    eng::Object& marker = MakeBox("Marker", canvas.gameObject(), 0, 0, 40, 40);
    auto& follow = marker.AddComponent<FollowRealworldInUI>();
    follow.position = {2, 1, 5};
    Frame();
    // By hand: the point lies (2, 1) off the view axis at depth 15; a 60° vertical
    // view on the 1080 × 1920 screen puts it at x = 540 + 540 · 2 / (15 · tan 30° · 9/16)
    // = 761.70 and y = 960 + 960 · 1 / (15 · tan 30°) = 1070.85 pixels.
    EXPECT_NEAR(marker.transform().position().x, 761.70f, 0.05f);
    EXPECT_NEAR(marker.transform().position().y, 1070.85f, 0.05f);
    EXPECT_EQ(marker.transform().position().z, 0.0f);

    // The camera a unit to the right: the point is 1 off the axis, x = 650.85.
    cam.transform().SetPosition({1, 0, -10});
    Frame();
    EXPECT_NEAR(marker.transform().position().x, 650.85f, 0.05f);
    EXPECT_NEAR(marker.transform().position().y, 1070.85f, 0.05f);
}

TEST_F(HudPartsTest, FrameTimeTextIsSmoothedTowardsTheUnscaledFrameTime) {
    EXPECT_EQ(FPSDisplay::Format(1.0f / 60.0f), "16.7 ms (60 fps)");
    EXPECT_EQ(FPSDisplay::Format(0.05f), "50.0 ms (20 fps)");

    eng::Object& o = E().CreateObject("FPS");
    auto& fps = o.AddComponent<FPSDisplay>();
    E().SetTimeScale(0.0f);  // unscaled: the overlay measures the frames, not the game
    // Each frame closes a tenth of the gap to the real frame time, so after 200 frames about
    // 0.9^200 of it is left, far below the tolerance.
    Frames(200, 0.05f);
    EXPECT_NEAR(fps.deltaTime, 0.05f, 1e-4);
    EXPECT_EQ(fps.text(), "50.0 ms (20 fps)");
    Frame(0.01f);
    // One 10 ms frame after steady 50 ms ones moves the value by a tenth of the 40 ms difference,
    // to 46 ms.
    EXPECT_NEAR(fps.deltaTime, 0.05f + (0.01f - 0.05f) * 0.1f, 1e-5);
}

TEST_F(HudPartsTest, TheOverlayLabelUsesTwoPercentOfTheScreenHeight) {
    input->SetScreenSize(1080, 1930);  // 1930 × 2 / 100 = 38 in whole numbers
    eng::Canvas& canvas = MakeCanvas("FPSCanvas");
    auto& fps = canvas.gameObject().AddComponent<FPSDisplay>();
    eng::Object& label = MakeBox("FPSText", canvas.gameObject(), 0, 0, 1080, 60, false);
    fps.label = &label.AddComponent<eng::Text>();
    Frame();
    EXPECT_EQ(fps.label->text, fps.text());
    // The font size is in canvas units, so it is multiplied by the scale factor to compare it in
    // screen pixels.
    EXPECT_FLOAT_EQ(fps.label->fontSize * canvas.scaleFactor(), 38.0f);
}

TEST_F(HudPartsTest, TargetFrameRateIsSixty) {
    // Starts from another value, so the 60 below must come from the component.
    E().time().targetFrameRate = 30;
    E().CreateObject("Rate").AddComponent<TargetFramRate>();
    Frame();
    EXPECT_EQ(E().time().targetFrameRate, 60);
}

}  // namespace
