// `tarnwick replay FILE --watch` through the executable, in a real window under
// Xvfb: it plays the recorded run to its recorded end, draws it, and never touches
// the player's stored progress; what it cannot play exactly it refuses before a
// window opens.
#include "build_paths.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/window/virtual_display.h"
#include "support/runner_fixture.h"
#include "support/window_fixture.h"

namespace {

// Every file under `folder` with its bytes.
std::map<std::string, std::string> Contents(const std::string& folder) {
    // Keys sort by relative path, so two snapshots compare equal whatever order the directory is
    // walked in. An empty file still gets an entry, with an empty string, while an empty folder
    // leaves no trace.
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        out[std::filesystem::relative(e.path(), folder).string()] = bytes.str();
    }
    return out;
}

class WatchWindowTest : public testing_support::RunnerTest {
protected:
    // Runs before each test, so each has its own recording. The script's end at 5 seconds is what
    // the expected numbers below rest on: 300 frames at 60 a second, and no start moment past 5. A
    // failed assertion here keeps the test body from running.
    void SetUp() override {
        // A run that walks, takes coins and a card, recorded on the player's own store.
        const std::string script = Write("walk.txt",
                                         "at 0.6 joystick 1 0\nat 1.2 joystick 0 -1\nat 2 release\nat 2.5 coin 1\n"
                                         "at 3 take-card\nat 3.5 damage 20\nat 4 joystick -0.5 0.5\nuntil seconds 5\n");
        const std::string level = std::string(TARNWICK_SOURCE_DIR) + "/tests/tools/data/two_wave_level.json";
        replay = dir.path() + "/walk.replay";
        testing_support::RunResult r = Run("level 2 --script " + script + " --level-file " + level + " --record " + replay);
        ASSERT_EQ(r.rc, 0) << r.out;
    }
    std::string replay;
};

TEST_F(WatchWindowTest, AWatchedReplayEndsAsRecordedAndLeavesTheStoredProgressAlone) {
    testing_support::SoftwareGLWithoutThreads();
    eng::VirtualDisplay display(1280, 1024);
    const std::string settings = Write("settings.json", "{}");
    const std::string shot = dir.path() + "/watch.png";
    // Taken after the recording and before any watching, so a later difference can only come from
    // the watch. The check that it is not empty keeps the comparison from passing on two empty
    // folders.
    const auto before = Contents(dir.path() + "/data");
    ASSERT_FALSE(before.empty()) << "the recording run stored its progress";
    // 300 frames at 8x are 38 frames shown; the rest show the end.
    testing_support::RunResult r =
        Run("replay " + replay + " --watch --speed 8 --screenshot " + shot + " --frames 45 --set audio.backend=silent "
            "--set window.width=640 --set window.height=480 --config " + settings);
    ASSERT_EQ(r.rc, 0) << r.out;
    EXPECT_NE(r.out.find("watched to the end, the same as the recording: 300 frames (5.00 s)"), std::string::npos) << r.out;
    std::ifstream in(shot, std::ios::binary);
    // A PNG opens with an 8-byte signature, then the IHDR chunk's 4-byte length and 4-byte type,
    // so the width starts at byte 16 and the height at byte 20. 24 bytes reach just past both; a
    // missing or shorter file fails the read.
    std::vector<unsigned char> head(24);
    in.read(reinterpret_cast<char*>(head.data()), 24);
    ASSERT_TRUE(in) << "no PNG at " << shot;
    // PNG integers are big-endian: 640 is stored as 0, 0, 2, 128, giving 2 * 256 + 128. The bytes
    // must be unsigned, or 128 would turn negative and spoil the result.
    auto be32 = [&](int at) { return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]; };
    EXPECT_EQ(be32(16), 640);
    EXPECT_EQ(be32(20), 480);
    EXPECT_EQ(Contents(dir.path() + "/data"), before) << "the data folder is as the recording left it";

    // Started at a moment and bounded before the end, it says how far it matched.
    testing_support::RunResult part =
        Run("replay " + replay + " --watch --from 2 --frames 30 --frame-time 0.0166666667 --set audio.backend=silent "
            "--set window.width=320 --set window.height=240 --config " + settings);
    // The start at 2 s is frame 120, and 30 shown frames of a sixtieth of a second add 30 more:
    // frame 150, or 2.50 s. The fixed frame time keeps that count independent of how fast the
    // machine draws.
    ASSERT_EQ(part.rc, 0) << part.out;
    EXPECT_NE(part.out.find("watched to frame 150 of 300 (2.50 s), the same as the recording so far"), std::string::npos)
        << part.out;
}

TEST_F(WatchWindowTest, WhatCannotBePlayedExactlyIsRefusedBeforeAWindowOpens) {
    nlohmann::json j = nlohmann::json::parse(std::ifstream(replay));
    j["game_version"] = "0.0.1";
    const std::string other = Write("other.replay", j.dump());
    // Read afresh so that this copy differs from the recording in its content alone; the changed
    // version would otherwise still be in it.
    j = nlohmann::json::parse(std::ifstream(replay));
    // The refusal quotes the first 12 digits, so the expected message shows zeros and not the
    // closing aa.
    j["content"] = "00000000000000aa";
    const std::string otherData = Write("other-data.replay", j.dump());
    std::string text;
    std::getline(std::ifstream(replay), text);
    // Half of the line loses the JSON's closing brace, so it can no longer be parsed.
    const std::string damaged = Write("damaged.replay", text.substr(0, text.size() / 2));
    // Exit code 2 goes with unusable arguments or an unreadable file, 1 with a readable replay of
    // another version or other data. The same file appears twice where two parts of one message
    // are checked.
    const struct {
        std::string args;
        int rc;
        std::string message;
    } cases[] = {
        {"replay " + damaged + " --watch", 2, "damaged.replay: not a tarnwick replay"},
        {"replay " + other + " --watch", 1, "recorded by tarnwick 0.0.1"},
        {"replay " + other + " --watch", 1, "--watch plays only a replay of this version and data"},
        {"replay " + otherData + " --watch", 1, "with other design data (000000000000; here "},
        {"replay " + replay + " --watch --speed 3", 2, "--speed expects 0.5, 1, 2, 4 or 8, got '3'"},
        {"replay " + replay + " --speed 2", 2, "--speed requires --watch"},
        {"--headless replay " + replay + " --watch", 2, "tarnwick replay: --watch needs the window; leave out --headless"},
        {"replay " + replay + " --watch --report " + dir.path() + "/r.html", 2, "--watch and --report cannot be used together"},
        {"replay " + replay + " --watch --from 9", 2, "--from 9.000000 lies past the replay's end"},
    };
    for (const auto& c : cases) {
        // With both display variables removed, an attempt to open a window has no display to
        // reach. The arguments come last so that a case can put --headless ahead of the replay
        // command.
        testing_support::RunResult r = testing_support::RunTarnwick("--quiet --data-dir " + dir.path() + "/data " + c.args,
                                                                    "env -u DISPLAY -u WAYLAND_DISPLAY");
        EXPECT_EQ(r.rc, c.rc) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
        EXPECT_EQ(r.out.find("cannot open a window"), std::string::npos) << c.args << "\n" << r.out;
    }
}

}  // namespace
