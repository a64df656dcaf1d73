// Through the real executable: levels bought between runs (stored as the game stores
// them) raise the starting values the level runner logs in `run_values`.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

#include "support/run_tarnwick.h"
#include "support/temp_dir.h"

namespace {

TEST(UpgradesInARunTest, TheRunStartsWithTheValuesTheBoughtLevelsRaise) {
    testing_support::TempDir dir;
    const std::string base = "--quiet --data-dir " + dir.path() + "/data ";
    // Health bought to level 2 (+10 % twice), Power to level 1 (+5 damage).
    auto set = testing_support::RunTarnwick(base + "prefs set CK_CU '0@2&1@1'");
    ASSERT_EQ(set.rc, 0) << set.out;
    const std::string script = dir.path() + "/run.txt";
    std::ofstream(script) << "until seconds 0.5\n";
    const std::string events = dir.path() + "/events.jsonl";
    auto run = testing_support::RunTarnwick(base + "level 1 --script " + script + " --events " + events);
    ASSERT_EQ(run.rc, 0) << run.out;

    nlohmann::json values;
    bool started = false;
    std::ifstream in(events);
    for (std::string line; std::getline(in, line);) {
        auto e = nlohmann::json::parse(line);
        started = started || e["event"] == "run_started";
        if (e["event"] == "run_values") {
            EXPECT_TRUE(started) << "logged once the run has started";
            values = e;
        }
    }
    ASSERT_FALSE(values.is_null());
    EXPECT_FLOAT_EQ(values["max_hp"].get<float>(), 121.0f);  // data/run.json: 100
    EXPECT_FLOAT_EQ(values["damage"].get<float>(), 5.0f);    // data/run.json: 0
    EXPECT_FLOAT_EQ(values["speed"].get<float>(), 5.0f) << "no Agility bought";
}

}  // namespace
