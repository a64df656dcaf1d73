// The replay watch's control bar, measured with the real fonts at the six window
// sizes of the screenshots: everything on screen, nothing on top of anything else,
// text large enough to read; and a click asks for what lies under the pointer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/settings.h"
#include "platform/input/input_system.h"
#include "platform/render/font_library.h"
#include "platform/ui/font_metrics.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "watch/control_bar.h"

namespace {

using watch::ControlBar;
using watch::WatchMark;
using watch::WatchRequests;

// Builds a control bar in a new engine, then checks the rectangles and font sizes it ends up with
// and the requests that clicks leave behind. The fixture puts the font metrics in place before
// each test and clears them afterwards, because they are set globally rather than per engine. Each
// test installs the UI, sets the screen size, builds the bar and ticks a frame before it reads a
// rectangle. Clicks enter through the input system, and their outcome is read from the
// WatchRequests handed to the bar.
class ControlBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::FontMetrics::SetActive(std::make_shared<eng::render::FreeTypeFontMetrics>(
            std::make_shared<eng::render::FontLibrary>(eng::render::FontPaths::FromSettings(eng::Settings::Global()))));
    }
    void TearDown() override { eng::FontMetrics::SetActive(nullptr); }

    // A missing object fails the test here but still yields an empty rectangle, so the caller
    // carries on without dereferencing null.
    static eng::Rect RectOf(eng::Engine& e, const std::string& name) {
        eng::Object* o = e.Find(name);
        EXPECT_NE(o, nullptr) << name;
        return o ? eng::EnsureRect(*o).worldRect() : eng::Rect{};
    }
    // Allows half a pixel of shared edge for rounding: if a ends at x = 100, a b starting at 99.6
    // counts as beside it, one starting at 99 as on top of it.
    static bool Overlap(const eng::Rect& a, const eng::Rect& b) {
        return a.x < b.xMax() - 0.5f && b.x < a.xMax() - 0.5f && a.y < b.yMax() - 0.5f && b.y < a.yMax() - 0.5f;
    }
    // Press and release each get their own frame, so the UI sees the button go down before it
    // comes up.
    static void Click(eng::Engine& e, eng::Vector2 at) {
        eng::InputSystem& in = *e.GetSystem<eng::InputSystem>();
        in.PointerPress(at);
        e.Tick(1.0f / 60.0f);
        in.PointerRelease(at);
        e.Tick(1.0f / 60.0f);
    }
};

TEST_F(ControlBarTest, EverythingIsOnScreenApartAndReadableAtEveryWindowSize) {
    const std::vector<std::string> buttons = {"PreviousMark", "PlayPause", "NextMark", "Speed0.5×", "Speed1×",
                                              "Speed2×",      "Speed4×",   "Speed8×"};
    const std::vector<std::string> texts = {"WatchStatus", "WatchLegend", "WatchTime"};
    for (const auto& screen : std::vector<std::pair<int, int>>{{540, 800}, {540, 960}, {800, 600}, {1280, 720}, {1920, 1080}, {2560, 1440}}) {
        const int w = screen.first, h = screen.second;  // lambdas below capture them
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        eng::Engine e;
        eng::InstallUI(e);
        e.GetSystem<eng::InputSystem>()->SetScreenSize(w, h);
        WatchRequests requests;
        ControlBar bar(e, requests);
        e.Tick(1.0f / 60.0f);
        // Turns font sizes into pixels: a bar 95 pixels high gives 0.5, so a size of 28 shows as
        // 14 pixels.
        const float scale = bar.heightPixels() / 190.0f;
        EXPECT_LT(bar.heightPixels(), 0.25f * static_cast<float>(h)) << size << ": the run keeps most of the window";
        // The width check also catches the empty rectangle of a missing object, which would
        // otherwise pass as lying at the corner.
        auto inside = [&](const std::string& name) {
            const eng::Rect r = RectOf(e, name);
            EXPECT_TRUE(r.width > 0 && r.x >= 0 && r.y >= 0 && r.xMax() <= static_cast<float>(w) &&
                        r.yMax() <= static_cast<float>(h))
                << size << ": " << name << " at " << r.x << " " << r.y << " " << r.width << " " << r.height;
            return r;
        };
        std::vector<eng::Rect> row, line;
        for (const std::string& b : buttons) row.push_back(inside(b));
        for (const std::string& t : texts) line.push_back(inside(t));
        const eng::Rect timeline = inside("Timeline");
        for (size_t i = 0; i < row.size(); ++i) {
            EXPECT_FALSE(Overlap(row[i], timeline)) << size << ": " << buttons[i];
            // Starting at i + 1 compares each pair once and never a button with itself.
            for (size_t j = i + 1; j < row.size(); ++j) EXPECT_FALSE(Overlap(row[i], row[j])) << size << ": " << buttons[i] << " " << buttons[j];
            // Its label at a size one reads without leaning in.
            const eng::Text* label = e.Find(buttons[i])->transform().Find("Text")->gameObject().GetComponent<eng::Text>();
            EXPECT_GE(label->fontSize * scale, 14.0f) << size << ": " << buttons[i];
        }
        // The legend reads in smaller text than the rest, but still reads.
        for (size_t i = 0; i < line.size(); ++i) {
            EXPECT_FALSE(Overlap(line[i], timeline)) << size << ": " << texts[i];
            for (size_t j = i + 1; j < line.size(); ++j) EXPECT_FALSE(Overlap(line[i], line[j])) << size << ": " << texts[i] << " " << texts[j];
            EXPECT_GE(e.Find(texts[i])->GetComponent<eng::Text>()->fontSize * scale, 10.0f) << size << ": " << texts[i];
        }
    }
}

TEST_F(ControlBarTest, AClickOnTheTimelineAsksForTheMomentUnderItOrTheMarkNearIt) {
    eng::Engine e;
    eng::InstallUI(e);
    e.GetSystem<eng::InputSystem>()->SetScreenSize(1280, 720);
    // Declared before the bar and reset in place between clicks, since the bar reports into this
    // very object.
    WatchRequests requests;
    ControlBar bar(e, requests);
    // A minute's run at 60 frames a second: a wave at 10 s, a level-up at 30 s.
    bar.SetMarks({{WatchMark::Kind::Wave, 600, 2, "Wave 2"}, {WatchMark::Kind::LevelUp, 1800, 3, "Level 3"}}, 3600,
                 1.0f / 60.0f);
    e.Tick(1.0f / 60.0f);
    const eng::Rect track = RectOf(e, "Timeline");
    const float y = track.center().y;

    // Seeks are counted in frames: 0.75 of 3600 is 2700, far from both marks.
    Click(e, {track.x + 0.75f * track.width, y});
    EXPECT_EQ(requests.seek, 2700) << "three quarters of the run";
    requests = {};
    // Four pixels past the middle is still near the mark at frame 1800, so the answer is 1740, not
    // a frame just after 1800.
    Click(e, {track.x + 0.5f * track.width + 4.0f, y});
    EXPECT_EQ(requests.seek, 1800 - 60) << "the level-up, a second before";
    requests = {};
    // One pixel is worth 3600 / width frames, for example 3 on a 1200-pixel track, hence a bound
    // instead of exactly 0.
    Click(e, {track.x + 1.0f, y});
    EXPECT_LE(requests.seek, 3) << "the start";
    requests = {};
    Click(e, RectOf(e, "PlayPause").center());
    EXPECT_TRUE(requests.toggle);
    EXPECT_EQ(requests.seek, -1);
    requests = {};
    Click(e, RectOf(e, "Speed4×").center());
    // The request holds the button's position, not the factor: 0.5, 1, 2, 4, 8 counted from zero
    // puts 4× at 3.
    EXPECT_EQ(requests.speed, 3);
}

}  // namespace
