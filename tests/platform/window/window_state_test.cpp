/*
 * Checks that a window's size, position and mode survive a save and a load, and that an absent or
 * damaged file yields no state. One test writes through Save and reads through Load; the
 * parameterised one writes raw text itself, so that Load alone is judged. Each run works in a
 * temporary directory of its own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/log.h"
#include "platform/window/window_state.h"
#include "support/temp_dir.h"

namespace {

// The stream is a temporary, closed at the end of the statement, so the text is written out before
// Load opens the path.
void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

TEST(WindowState, SavedStateComesBackAndNoTemporaryFileStays) {
    testing_support::TempDir dir;
    std::string path = eng::WindowState::DefaultPath(dir.path() + "/settings.json");
    EXPECT_EQ(path, dir.path() + "/window.json");
    EXPECT_FALSE(eng::WindowState::Load(path).has_value());
    eng::WindowState s;
    s.width = 800;
    s.height = 1200;
    s.x = -40;
    s.y = 30;
    // maximized stays unset, so mixing up the two flags would show below.
    s.fullscreen = true;
    ASSERT_TRUE(s.Save(path));
    auto back = eng::WindowState::Load(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->width, 800);
    EXPECT_EQ(back->height, 1200);
    EXPECT_EQ(back->x, -40);
    EXPECT_EQ(back->y, 30);
    EXPECT_TRUE(back->fullscreen);
    EXPECT_FALSE(back->maximized);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

struct BadCase {
    const char* name;
    const char* text;
    const char* message;
};

class WindowStateBad : public testing::TestWithParam<BadCase> {};

// A damaged file never gives a window of a strange size: the defaults, and a warning
// naming the file and what is wrong.
TEST_P(WindowStateBad, GivesTheDefaultsWithAWarning) {
    testing_support::TempDir dir;
    std::string path = dir.path() + "/window.json";
    Write(path, GetParam().text);
    eng::LogCapture log;
    EXPECT_FALSE(eng::WindowState::Load(path).has_value());
    // Calling back() on an empty list is undefined, so the test must stop here when nothing was
    // logged.
    ASSERT_FALSE(log.entries().empty());
    const std::string& text = log.entries().back().text;
    EXPECT_NE(text.find(path), std::string::npos) << text;
    EXPECT_NE(text.find(GetParam().message), std::string::npos) << text;
}

// XPastSixtyFourBits is 2^64 - 1, which would wrap to a believable -1 in a signed number. The
// cases without a width expect a message about another field, so an absent width must not be the
// complaint.
INSTANTIATE_TEST_SUITE_P(
    Window, WindowStateBad,
    testing::Values(BadCase{"Truncated", "{\"width\": 80", "not a JSON object"},
                    BadCase{"NotAnObject", "[1, 2]", "not a JSON object"},
                    BadCase{"TinyWidth", "{\"width\": 3, \"height\": 500}", "width"},
                    BadCase{"HugeHeight", "{\"width\": 500, \"height\": 99999999}", "height"},
                    BadCase{"TextX", "{\"x\": \"left\"}", "x must"},
                    BadCase{"XPastSixtyFourBits", "{\"x\": 18446744073709551615}", "x must"},
                    BadCase{"WidthPastSixtyFourBits", "{\"width\": 18446744073709551360}", "width must"},
                    BadCase{"FractionalY", "{\"y\": 12.5}", "y must"},
                    BadCase{"FullscreenNumber", "{\"fullscreen\": 1}", "fullscreen must"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
