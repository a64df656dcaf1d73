/*
 * Runs the tarnwick command line and checks each exit code, mostly together with a piece of the
 * output. The tests tell three results apart: 0 for a run that worked, 2 for wrong arguments and 3
 * for content data that was refused.
 */
#include "build_paths.h"
#include <gtest/gtest.h>

#include "support/run_tarnwick.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using testing_support::RunTarnwick;

TEST(Cli, HelpVersionAndHeadlessRun) {
    auto [rcHelp, help] = RunTarnwick("--help");
    EXPECT_EQ(rcHelp, 0);
    EXPECT_NE(help.find("--headless"), std::string::npos);
    auto [rcVersion, version] = RunTarnwick("--version");
    EXPECT_EQ(rcVersion, 0);
    EXPECT_NE(version.find("tarnwick " TARNWICK_VERSION), std::string::npos);
    testing_support::TempDir data;  // the store locks its folder: one per test run
    const std::string& dir = data.path();
    // With no frame time given, 60 frames must report 1.00 s, which is 1/60 s a frame.
    auto [rc, out] = RunTarnwick("--headless --frames 60 --seed 3 --data-dir " + dir);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("Ran 60 frames (1.00 s of game time)"), std::string::npos) << out;
    // The frame count is derived here: 2 s at 0.05 s a frame makes 40 frames. The folder is used
    // again, which works because the first run has ended.
    auto [rcS, outS] = RunTarnwick("--headless --seconds 2 --frame-time 0.05 --data-dir " + dir);
    EXPECT_EQ(rcS, 0);
    EXPECT_NE(outS.find("Ran 40 frames"), std::string::npos) << outS;
}

TEST(Cli, BadInputFailsWithAMessage) {
    auto [rc, out] = RunTarnwick("--frames -3");
    EXPECT_EQ(rc, 2) << out;
    EXPECT_NE(out.find("--frames expects a whole number of at least 0, got '-3'"), std::string::npos) << out;
    auto [rcSet, outSet] = RunTarnwick("--headless --frames 1 --set novalue");
    EXPECT_EQ(rcSet, 2) << outSet;
    EXPECT_NE(outSet.find("KEY=VALUE"), std::string::npos);
}

// A damaged content file stops the start with a message that names the file, the
// entry and the field, before anything is stored.
TEST(Cli, BadDesignDataRefusesToStart) {
    namespace fs = std::filesystem;
    // Two folders, so that the check for an empty data folder is not upset by the copied assets.
    testing_support::TempDir assets, data;
    // A full copy keeps every other content file valid and leaves the source tree untouched.
    fs::copy(TARNWICK_SOURCE_DIR "/data", assets.path(), fs::copy_options::recursive);
    // Replaces the whole file with one card whose upgradeLevels is a number instead of a list. The
    // temporary stream closes at the end of the statement, so the file is complete before the run
    // starts.
    std::ofstream(fs::path(assets.path()) / "cards.json") << R"({"cards": [{"title": "Fast", "upgradeLevels": 3}]})";
    auto [rc, out] = RunTarnwick("--headless --frames 1 --data-dir " + data.path() + " --set assets_dir=" + assets.path());
    EXPECT_EQ(rc, 3) << out;
    EXPECT_NE(out.find("cards.json: cards[0].upgradeLevels: expected a list, got a whole number"), std::string::npos)
        << out;
    EXPECT_TRUE(fs::is_empty(data.path())) << "nothing is stored by a start that was refused";
}

}  // namespace
