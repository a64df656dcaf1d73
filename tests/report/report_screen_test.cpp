// The report screen in a level run: REPORT on the lose screen opens it with the
// run's figures, and its close button brings the lose screen back.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/runner_fixture.h"

namespace {

class ReportScreenTest : public testing_support::RunnerTest {
protected:
    std::string Dump(const std::string& name) {
        std::ifstream in(dir.path() + "/" + name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(ReportScreenTest, OpensFromTheLoseScreenWithTheRunsFiguresAndClosesBackToIt) {
    const std::string level = Write("level.json", R"({"waves": [{"Time": 8, "SpawnRate": 1}, {"Time": 0, "SpawnRate": 1}],
        "enemyRegistry": [], "HP": 100, "Shield": 30, "CurrentLevel": 1, "LevelProgressGainInPercent": 100,
        "LevelProgressDifficulty": 1, "RewardGemAmounts": 5})");
    const std::string d = dir.path();
    const std::string script = Write("run.txt", "at 0.4 coin 1\nat 0.8 click Card0\nat 1.5 damage 20\nat 2.5 damage 1000\n"
                                                "at 6.7 click ReportButton\nat 7.0 dump-ui " + d + "/open.txt\n"
                                                "at 7.2 click ReportCloseButton\nat 7.4 dump-ui " + d + "/closed.txt\n"
                                                "until seconds 7.6\n");
    const testing_support::RunResult r = Run("level 1 --level-file " + level + " --script " + script);
    ASSERT_EQ(r.rc, 0) << r.out;
    const std::string open = Dump("open.txt"), closed = Dump("closed.txt");
    EXPECT_NE(open.find("ReportScreen"), std::string::npos) << open;
    // The script's hits, the card's level-up, the loss; no gun hit anything. (What
    // lies below the view is scrolled out and not in the dump.)
    for (const char* text : {"\"RUN REPORT\"", "\"DEFEAT\"", "\"script\"", "\"LEVEL-UPS: 1\"", "\"none\""})
        EXPECT_NE(open.find(text), std::string::npos) << text << "\n" << open;
    EXPECT_EQ(closed.find("ReportScreen"), std::string::npos) << closed;
    EXPECT_NE(closed.find("LoseEndControls"), std::string::npos) << closed;
    EXPECT_NE(closed.find("ReportButton"), std::string::npos) << closed;
}

}  // namespace
