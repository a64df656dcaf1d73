// The game's window from the command line: no display gives one clear line and a
// failure exit; --screenshot writes the frame as a PNG of the window's size.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/window/virtual_display.h"
#include "support/run_tarnwick.h"
#include "support/temp_dir.h"
#include "support/window_fixture.h"

namespace {

using testing_support::RunTarnwick;

// No display at all, and a display that does not answer: SDL would otherwise fall
// back to a driver that shows nothing and the game would run unseen.
TEST(WindowCommand, NoDisplayFailsWithOneLineNamingHeadless) {
    for (const char* env : {"env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
                            "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:59999"}) {
        testing_support::TempDir data;
        auto [rc, out] = RunTarnwick("--frames 5 --set audio.backend=silent --data-dir " + data.path(), env);
        EXPECT_NE(rc, 0) << env;
        size_t at = out.find("tarnwick: cannot open a window");
        ASSERT_NE(at, std::string::npos) << env << "\n" << out;
        std::string line = out.substr(at, out.find('\n', at) - at);
        EXPECT_NE(line.find("--headless"), std::string::npos) << line;
        EXPECT_EQ(out.find("Ran "), std::string::npos) << "nothing ran unseen instead";
    }
}

// The PNG's own header: signature, then IHDR width and height (big endian).
TEST(WindowCommand, ScreenshotWritesThePngOfTheWindow) {
    testing_support::SoftwareGLWithoutThreads();
    eng::VirtualDisplay display(1280, 1024);
    testing_support::TempDir data;
    std::string shot = data.path() + "/shot.png";
    std::ofstream(data.path() + "/settings.json") << "{}";  // a --config file named must be there
    auto [rc, out] = RunTarnwick("--screenshot " + shot + " --frames 3 --set audio.backend=silent --set window.width=400 "
                                 "--set window.height=300 --data-dir " + data.path() + " --config " + data.path() +
                                 "/settings.json");
    ASSERT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("Screenshot of frame 3 written"), std::string::npos) << out;
    std::ifstream in(shot, std::ios::binary);
    std::vector<unsigned char> head(24);
    in.read(reinterpret_cast<char*>(head.data()), 24);
    ASSERT_TRUE(in) << "no PNG at " << shot;
    EXPECT_EQ(std::vector<unsigned char>(head.begin(), head.begin() + 8),
              (std::vector<unsigned char>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    auto be32 = [&](int at) { return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]; };
    EXPECT_EQ(be32(16), 400);
    EXPECT_EQ(be32(20), 300);
    // A bounded run leaves the remembered window alone.
    EXPECT_FALSE(std::ifstream(data.path() + "/window.json").good());

    auto [rcBad, outBad] = RunTarnwick("--headless --screenshot " + shot);
    EXPECT_EQ(rcBad, 2);
    EXPECT_NE(outBad.find("needs the window"), std::string::npos) << outBad;
}

// --stress plays the level in the window with the horde kept at its count, on a
// store in memory: the data folder gets no stored progress from it.
TEST(WindowCommand, StressShowsTheHordeAndLeavesTheStoredProgressAlone) {
    testing_support::SoftwareGLWithoutThreads();
    eng::VirtualDisplay display(1280, 1024);
    testing_support::TempDir data;
    std::ofstream(data.path() + "/settings.json") << "{}";
    const std::string shot = data.path() + "/horde.png";
    auto [rc, out] = RunTarnwick("--stress 60 --screenshot " + shot + " --frames 90 --set audio.backend=silent "
                                 "--set window.width=320 --set window.height=180 --data-dir " + data.path() +
                                 " --config " + data.path() + "/settings.json");
    ASSERT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("Screenshot of frame 90 written"), std::string::npos) << out;
    EXPECT_FALSE(std::ifstream(data.path() + "/preferences.db").good()) << "nothing stored";

    auto [rcBad, outBad] = RunTarnwick("--headless --stress 60");
    EXPECT_EQ(rcBad, 2);
    EXPECT_NE(outBad.find("--stress needs the window"), std::string::npos) << outBad;
    auto [rcZero, outZero] = RunTarnwick("--stress 0");
    EXPECT_EQ(rcZero, 2) << outZero;
}

// A mapping database beside the settings file is read when the game starts; a bad
// one is a warning and the game plays on.
TEST(WindowCommand, GamepadMappingsBesideTheSettingsFileAreReadAtStart) {
    testing_support::SoftwareGLWithoutThreads();
    eng::VirtualDisplay display(1280, 1024);
    testing_support::TempDir data;
    const std::string db = data.path() + "/gamecontrollerdb.txt";
    const std::string args = "--frames 2 --set audio.backend=silent --set window.width=320 --set window.height=200 "
                             "--data-dir " + data.path() + " --config " + data.path() + "/settings.json";
    std::ofstream(data.path() + "/settings.json") << "{}\n";  // an explicit --config must exist
    std::ofstream(db) << "03000000aabb0000ccdd000011010000,Tarnwick Test Pad,a:b0,b:b1,leftx:a0,lefty:a1,platform:Linux,\n";
    auto [rc, out] = RunTarnwick(args);
    ASSERT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("Gamepad mappings: 1 from '" + db + "'"), std::string::npos) << out;

    std::ofstream(db) << "not a mapping at all\n";
    auto [rcBad, outBad] = RunTarnwick(args);
    EXPECT_EQ(rcBad, 0) << outBad;
    EXPECT_NE(outBad.find("hold no mapping"), std::string::npos) << outBad;
}

}  // namespace
