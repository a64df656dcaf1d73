// `tarnwick sim` and `tarnwick replay` through the real executable: a short level
// simulated with every output, its replays, the stress measure, and the options it
// refuses.
#include "build_paths.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/run_tarnwick.h"
#include "support/runner_fixture.h"

namespace {

// Runs the sim, level and replay commands as a user would and judges them by exit code, printed
// text and the files they leave. The first test simulates two runs with every kind of output and
// replays both recordings. The second does the same for a run steered by a script instead of a
// bot. The last goes through a table of bad command lines, each of which must end with code 2 and
// a message that names the problem.
class SimCommandTest : public testing_support::RunnerTest {
protected:
    static std::string ShortLevel() { return std::string(TARNWICK_SOURCE_DIR) + "/tests/sim/data/short_level.json"; }
};

TEST_F(SimCommandTest, AShortLevelWithEveryOutputAndItsReplays) {
    // The test does not create this folder, so the command has to make it, and the replays folder
    // within it, before writing.
    const std::string out = dir.path() + "/out";
    testing_support::RunResult r =
        Run("sim --level 3 --runs 2 --jobs 2 --seed 5 --level-file " + ShortLevel() + " --json " + out + "/r.json --csv " +
            out + "/r.csv --report " + out + " --record " + out + "/replays");
    ASSERT_EQ(r.rc, 0) << r.out;
    // Not a terminal: one line per run, then the table.
    EXPECT_NE(r.out.find("run 2/2: level 3 seed "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("level     runs  wins  win rate"), std::string::npos) << r.out;
    // Level 3, two runs, two wins: 2 of 2 is 100.0 %. The spaces count, so a change to the column
    // widths breaks this line.
    EXPECT_NE(r.out.find("3            2     2   100.0 %"), std::string::npos) << r.out;

    std::ifstream json(out + "/r.json");
    const nlohmann::json j = nlohmann::json::parse(json);
    // Checked before the entries are read, because indexing a const JSON array past its end is
    // undefined.
    ASSERT_EQ(j["runs"].size(), 2u);
    // --seed gives the first run's seed and each further run adds one, so two runs from 5 use 5
    // and 6.
    EXPECT_EQ(j["runs"][0]["seed"], 5);
    EXPECT_EQ(j["runs"][1]["seed"], 6);
    EXPECT_EQ(j["summary"]["levels"][0]["wins"], 2);
    EXPECT_TRUE(std::filesystem::exists(out + "/r.csv"));
    EXPECT_TRUE(std::filesystem::exists(out + "/report.html"));

    // The stored progress of the player is never touched.
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/data/preferences.db"));

    // The file names pad the level to two digits and the seed to four: level 3 with seed 5 becomes
    // level03-seed0005.
    for (const char* name : {"level03-seed0005.replay", "level03-seed0006.replay"}) {
        testing_support::RunResult replay = Run("replay " + out + "/replays/" + name);
        EXPECT_EQ(replay.rc, 0) << replay.out;
        EXPECT_NE(replay.out.find("the same to the end"), std::string::npos) << replay.out;
    }
}

TEST_F(SimCommandTest, TheLevelRunnersRecordingReplays) {
    // Mixes stick moves, a release, a coin and a card, so the recording has to carry more than
    // movement to replay alike.
    const std::string script = Write("walk.txt",
                                     "at 0.6 joystick 1 0\nat 1.2 joystick 0 -1\nat 2 release\nat 2.5 coin 1\n"
                                     "at 3 take-card\nat 4 joystick -0.5 0.5\nuntil seconds 5\n");
    const std::string level = std::string(TARNWICK_SOURCE_DIR) + "/tests/tools/data/two_wave_level.json";
    testing_support::RunResult r =
        Run("level 2 --script " + script + " --level-file " + level + " --record " + dir.path() + "/walk.replay");
    ASSERT_EQ(r.rc, 0) << r.out;
    // The replay command is given the recording alone, without the script or the level file.
    testing_support::RunResult replay = Run("replay " + dir.path() + "/walk.replay");
    EXPECT_EQ(replay.rc, 0) << replay.out;
    // The script ends after 5 seconds, and 300 frames over 5 seconds is 60 frames a second.
    EXPECT_NE(replay.out.find("the same to the end: 300 frames"), std::string::npos) << replay.out;
}

TEST_F(SimCommandTest, BadOptionsAreClearErrors) {
    // Well-formed JSON with an unknown key, against a file that breaks off inside its object: the
    // two must give different messages. The broken file also serves as a bad level file.
    const std::string profile = Write("profile.json", "{\"NoSuchKey\": 5}");
    const std::string notJson = Write("broken.json", "{\"CK_CK\": ");
    // Strings rather than pointers, since several rows are joined from temporary paths and have to
    // outlive the expression that builds them.
    struct Case {
        std::string args;
        std::string message;
    };
    // Each message is only a part of the output. The level rows test both edges of 1 to 31 with 0
    // and 32, and for the range 1-40 the message names the end that does not exist.
    for (const Case& c : std::vector<Case>{
             {"sim", "give one of --level N, --levels A-B or --endless"},
             {"sim --level 32", "there is no level 32: the levels are 1 to 31"},
             {"sim --level 0", "there is no level 0"},
             {"sim --level two", "--level expects a level number from 1 to 31, got 'two'"},
             {"sim --levels 5-3", "the range 5-3 runs backwards"},
             {"sim --levels 1-40", "there is no level 40"},
             {"sim --level 1 --endless", "give one of"},
             {"sim --level 1 --bot perfect", "there is no bot 'perfect' (default, idle)"},
             {"sim --level 1 --runs 0", "tarnwick sim: --runs expects a whole number from 1 to 100000, got '0'"},
             {"sim --level 1 --jobs many", "--jobs expects a whole number from 1 to 1024, got 'many'"},
             {"sim --level 1 --profile " + profile, "no stored entry has the key 'NoSuchKey'"},
             {"sim --level 1 --profile " + notJson, "not a JSON object of stored values"},
             {"sim --level 1 --profile " + dir.path() + "/none.json", "cannot read"},
             {"sim --level 1 --from-my-progress", "there is no stored progress in"},
             {"sim --level 1 --level-file " + notJson, "--level-file"},
             {"sim --level 1 --runs 2 --events e.jsonl", "--events writes the log of one run"},
             {"sim --stress 0", "--stress expects a whole number from 1 to 20000"},
             {"sim --stress 10 --level 1", "--stress plays map 0 on its own"},
             {"sim --level 1 --no-such-option", "tarnwick sim: unknown option '--no-such-option'"},
             {"replay", "FILE is required"},
         }) {
        testing_support::RunResult r = Run(c.args);
        // The arguments are printed with a failure because every row shares these two checks.
        EXPECT_EQ(r.rc, 2) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
    }
}

}  // namespace
