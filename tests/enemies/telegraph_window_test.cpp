// A boss's telegraph in a real window: the marked area shows on the ground at once,
// its bright fill grows over the wind-up, and both are gone after the strike.
#include "enemies/telegraph.h"

#include <gtest/gtest.h>

#include "platform/render/visual.h"
#include "platform/ui/camera.h"
#include "support/window_fixture.h"

namespace {

using testing_support::Pixel;

class TelegraphWindowTest : public testing_support::WindowTest {};

TEST_F(TelegraphWindowTest, TheAreaShowsAtOnceAndItsFillGrowsOverTheWindUp) {
    Open(320, 180);
    eng::Object& cam = E().CreateObject("Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<eng::Camera>();
    cam.transform().SetPosition({0, 9, -7});
    cam.transform().LookAt({0, 0, 0});
    auto& ground = E().CreateObject("Ground").AddComponent<eng::Visual>();
    ground.shape = eng::VisualShape::Plane;
    ground.color = {0.2f, 0.2f, 0.2f, 1.0f};
    ground.scale = {60, 1, 60};
    ground.castShadow = false;
    Telegraph::Create(E(), {0, 0, 0}, 2.5f, 1.0f);
    // The fill is bright orange; the area a dark red; the ground a grey.
    auto fill = [](Pixel p) { return p.r > 190 && p.g > 40 && p.g < p.r / 2 && p.b < p.g; };
    auto area = [](Pixel p) { return p.r > 50 && p.r < 190 && p.g < p.r / 3 && p.b < p.r / 3; };
    auto counts = [&] {
        Read();
        return std::pair{Count(0, 0, width, height, fill), Count(0, 0, width, height, area)};
    };
    Step();
    const auto [fillAtStart, areaAtStart] = counts();
    EXPECT_GT(areaAtStart, 500) << "the area is marked from the start";
    for (int i = 0; i < 30; ++i) Step();  // half the wind-up
    const auto [fillAtHalf, areaAtHalf] = counts();
    EXPECT_GT(fillAtHalf, fillAtStart + 200) << "the fill grows";
    EXPECT_GT(areaAtHalf, 0) << "the rest of the area still shows round it";
    for (int i = 0; i < 28; ++i) Step();  // near the end
    const auto [fillNearEnd, areaNearEnd] = counts();
    EXPECT_GT(fillNearEnd, fillAtHalf) << "and keeps growing to the full disc";
    EXPECT_LT(areaNearEnd, areaAtHalf);
    for (int i = 0; i < 20; ++i) Step();  // past the strike's flash
    const auto [fillAfter, areaAfter] = counts();
    EXPECT_EQ(fillAfter + areaAfter, 0) << "gone after the strike";
}

}  // namespace
