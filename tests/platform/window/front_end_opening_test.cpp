// A front end opened beside the main thread: the game ticks on the main thread while
// the window opens, text laid out meanwhile uses the real font, the clocks keep the
// time the window took, and the handed-over window is shown and draws.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <thread>

#include "platform/core/object.h"
#include "platform/core/settings.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "support/window_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;
using testing_support::Pixel;

class FrontEndOpeningTest : public testing_support::WindowTest {};

TEST_F(FrontEndOpeningTest, TheGameRunsWhileTheWindowOpensAndTheWindowTakesOverItsClock) {
    eng::InstallUI(E());
    eng::Object& root = E().CreateObject("Canvas");
    eng::Canvas& canvas = root.AddComponent<eng::Canvas>();
    canvas.referenceResolution = {640, 360};
    eng::Image& bg = E().CreateObject("Bg", &root).AddComponent<eng::Image>();
    bg.rectTransform().StretchToParent();
    bg.color = {0, 0, 0, 1};
    eng::Text& word = E().CreateObject("Word", &root).AddComponent<eng::Text>();
    word.rectTransform().SetSizeDelta({400, 120});
    word.text = "HELLO";
    word.fontSize = 48;
    word.alignment = eng::TextAnchor::MiddleCenter;

    eng::WindowOptions o;
    o.state.width = 640;
    o.state.height = 360;
    o.vsync = false;
    eng::FrontEndOpening opening(E(), o, eng::render::FontPaths::Choice::FromSettings(eng::Settings::Global()));
    opening.InstallFontMetrics();
    // Laid out before any window exists, with the font it will be drawn in: "HELLO"
    // in DejaVu Sans is wider than the headless metrics' five half-ems.
    EXPECT_GT(word.preferredWidth(), 5 * 0.5f * 48 + 20);
    const Clock::time_point began = Clock::now();
    const Clock::time_point lastTick = opening.TickWhileOpening(E());
    EXPECT_TRUE(opening.ready());
    EXPECT_GE(E().time().frameCount, 1) << "the engine ticked while the window opened";

    // A slow hand-over: its time too belongs to the first drawn frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    front = opening.Finish();
    const Clock::time_point handedOver = Clock::now();
    EXPECT_NE(SDL_GetWindowFlags(front->window().sdl()) & SDL_WINDOW_SHOWN, 0u) << "opened unseen, shown when handed over";
    eng::FrontEndRun run;
    run.frames = 1;
    run.lastTick = lastTick;
    ASSERT_EQ(front->Run(run), 0);
    // The first drawn frame's time runs from the last tick before the window, so the
    // start-up's schedule loses nothing to the wait.
    EXPECT_GE(E().time().unscaledTime, std::chrono::duration<double>(handedOver - began).count() - 0.002);

    Step();  // drawn by the main thread on the context the worker made
    Read();
    auto white = [](Pixel p) { return p.min() > 200; };
    EXPECT_GT(Count(120, 120, 520, 240, white), 300) << "the text drawn in the middle";
    EXPECT_EQ(Count(0, 0, 640, 360, white), Count(120, 120, 520, 240, white));
}

}  // namespace
