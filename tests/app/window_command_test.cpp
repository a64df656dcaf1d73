// The game's window from the command line: no display gives one clear line and a
// failure exit; --screenshot writes the frame as a PNG of the window's size.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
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

// The level runner's script in the window: the same level start and the same actions
// at the same times of the run's clock, so the window reaches the screen the headless
// run reaches (the same UI tree and dealt cards; only the drawn text boxes differ,
// the window measures with the real fonts).
TEST(WindowCommand, AScriptReachesTheStateTheHeadlessRunReaches) {
    testing_support::SoftwareGLWithoutThreads();
    eng::VirtualDisplay display(1280, 1024);
    testing_support::TempDir dir;
    std::ofstream(dir.path() + "/settings.json") << "{}";
    const std::string level = dir.path() + "/level.json";
    std::ofstream(level) << R"({"waves": [{"Time": 8, "SpawnRate": 1}, {"Time": 0, "SpawnRate": 1}], "enemyRegistry": [],
        "HP": 100, "CurrentLevel": 1, "LevelProgressGainInPercent": 100, "LevelProgressDifficulty": 1})";
    auto script = [&](const std::string& name) {
        const std::string path = dir.path() + "/" + name + ".txt";
        std::ofstream(path) << "at 0.4 coin 1\nat 0.7 dump-ui " << dir.path() << "/" << name << ".d\nuntil seconds 0.8\n";
        return path;
    };
    auto dump = [&](const std::string& name) {
        std::stringstream text;
        text << std::ifstream(dir.path() + "/" + name + ".d").rdbuf();
        return std::regex_replace(text.str(), std::regex(R"( drawn=\[[^\]]*\])"), "");
    };
    auto [rcHeadless, outHeadless] = RunTarnwick("--quiet --data-dir " + dir.path() + "/headless level --screen 540x960 --script " +
                                                 script("headless") + " --level-file " + level);
    ASSERT_EQ(rcHeadless, 0) << outHeadless;
    const std::string shot = dir.path() + "/level-up.png";
    auto [rc, out] = RunTarnwick("--script " + script("window") + " --level-file " + level + " --screenshot " + shot +
                                 " --set audio.backend=silent --set window.width=540 --set window.height=960 --data-dir " +
                                 dir.path() + "/window --config " + dir.path() + "/settings.json");
    ASSERT_EQ(rc, 0) << out;
    // The shot is of the frame where the script's end holds: 0.8 s at 60 frames a second.
    EXPECT_NE(out.find("Screenshot of frame 48 written"), std::string::npos) << out;
    const std::string headless = dump("headless");
    EXPECT_NE(headless.find("UpgradeShopScreen"), std::string::npos) << "the level-up cards are up\n" << headless;
    EXPECT_EQ(dump("window"), headless);
}

// Every wrong use of --script is a usage error of one line, before a window opens.
TEST(WindowCommand, ScriptUsageErrorsAreOneLine) {
    testing_support::TempDir dir;
    const std::string good = dir.path() + "/good.txt", bad = dir.path() + "/bad.txt";
    std::ofstream(good) << "until seconds 1\n";
    std::ofstream(bad) << "at 1 fly\nuntil seconds 2\n";
    const std::string noWaves = dir.path() + "/level.json";
    std::ofstream(noWaves) << R"({"waves": []})";
    const struct {
        std::string args, message;
    } cases[] = {
        {"--headless --script " + good, "tarnwick: --script needs the window; leave out --headless"},
        {"--level 3", "tarnwick: --level needs --script FILE"},
        {"--level-file " + good, "tarnwick: --level-file needs --script FILE"},
        {"--script " + bad, "bad.txt:1: unknown action 'fly'"},
        {"--script " + good + " --level 99", "tarnwick: there is no level 99: the levels are 1 to"},
        {"--script " + good + " --level-file " + noWaves, "level.json: waves: a level needs at least one wave"},
        {"--script " + good + " --stress 5", "tarnwick: --stress and --script cannot be used together"},
    };
    for (const auto& c : cases) {
        auto [rc, out] = RunTarnwick("--quiet --data-dir " + dir.path() + "/data " + c.args, "env -u DISPLAY");
        EXPECT_EQ(rc, 2) << c.args << "\n" << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.args << "\n" << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << c.args << "\n" << out;
    }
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
