// The batch's figures: intervals, medians, the summary per level, and the outputs
// (JSON, CSV, the HTML report) of a few runs made up here.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>

#include "sim/batch.h"
#include "sim/report.h"
#include "support/temp_dir.h"

namespace {

// Follows a batch from its runs to its figures: made-up results go through Summarize, and the
// writers' files are read back from a temporary directory. Made sets the few values a test varies
// and gives the rest fixed contents, which the output checks rely on, such as four walkers and two
// runners. Level 0 stands for an endless run here. The last test covers the step before all this,
// turning a batch's settings into single runs.
sim::SimRunResult Made(int level, long long seed, const char* outcome, double seconds, double damage) {
    sim::SimRunResult r;
    r.level = level;
    r.endless = level == 0;
    r.seed = seed;
    r.outcome = outcome;
    r.gameSeconds = seconds;
    r.wallSeconds = seconds / 200.0;
    r.damageTaken = damage;
    r.wavesReached = 3;
    r.kills = {{"walker", 4}, {"runner", 2}};
    r.cards = {"Magnet", "Heavy Rounds"};
    r.guns = {"0@1"};
    r.hp = {100, 90, 80};
    r.killsPerWave = {2, 4};
    return r;
}

// A file that cannot be opened gives an empty string, so a missing output fails the checks on its
// content.
std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Batch, WilsonIntervalsAndMedians) {
    struct Case {
        int wins, n;
        double low, high;
    };
    // These are 95 % intervals. For 9 of 10 with z = 1.96 the centre is (0.9 + 0.192) / 1.384 =
    // 0.789 and the half width 0.193, giving 0.596 to 0.982. No wins in 10 still leaves an upper
    // limit of 0.2775, and 0 of 0 gives 0 to 0 instead of a division by zero.
    for (const Case& c : {Case{9, 10, 0.5958, 0.9821}, Case{0, 10, 0.0, 0.2775}, Case{10, 10, 0.7225, 1.0},
                          Case{35, 100, 0.2636, 0.4475}, Case{0, 0, 0.0, 0.0}}) {
        auto [low, high] = sim::WilsonInterval(c.wins, c.n);
        EXPECT_NEAR(low, c.low, 5e-4) << c.wins << "/" << c.n;
        EXPECT_NEAR(high, c.high, 5e-4) << c.wins << "/" << c.n;
    }
    EXPECT_EQ(sim::Median({}), 0.0);
    EXPECT_EQ(sim::Median({3, 1, 2}), 2.0);
    // The input need not be sorted, and an even count takes the mean of the middle two: 2 and 3
    // give 2.5.
    EXPECT_EQ(sim::Median({4, 1, 3, 2}), 2.5);
}

TEST(Batch, SummaryPerLevelLeavesFailedRunsOutOfTheRates) {
    // Level 1 has two wins, a loss and an error. The error's zeros would pull the medians down if
    // they were counted.
    const std::vector<sim::SimRunResult> runs{Made(1, 1, "win", 300, 50), Made(1, 2, "lose", 100, 150),
                                              Made(1, 3, "win", 320, 40),  Made(1, 4, "error", 0, 0),
                                              Made(2, 1, "timeout", 1800, 10), Made(0, 1, "lose", 600, 400)};
    const std::vector<sim::LevelSummary> s = sim::Summarize(runs);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].level, 1);
    EXPECT_EQ(s[0].runs, 4);
    EXPECT_EQ(s[0].errors, 1);
    EXPECT_EQ(s[0].wins, 2);
    // Two wins of the three runs that finished; the error counts in runs but not here.
    EXPECT_NEAR(s[0].winRate, 2.0 / 3.0, 1e-9);
    // The middle of 100, 300 and 320. With the error's 0 among them it would be 200.
    EXPECT_EQ(s[0].medianSeconds, 300.0);
    EXPECT_EQ(s[0].medianDamage, 50.0);
    EXPECT_EQ(s[1].timeouts, 1);
    EXPECT_EQ(s[1].winRate, 0.0);
    // Endless comes after the numbered levels, although its number is the smallest.
    EXPECT_EQ(s[2].level, 0);
    // The result is an index into the list of runs, not a length.
    EXPECT_EQ(sim::MedianRun(runs, 1), 0u);  // lengths 100, 300, 320: the 300 s run

    const nlohmann::json j = sim::SummaryJson(s);
    EXPECT_EQ(j["levels"][2]["level"], "endless");
    EXPECT_EQ(j["levels"][0]["win_rate_95"].size(), 2u);
    const std::string table = sim::SummaryTable(s);
    EXPECT_NE(table.find("endless"), std::string::npos) << table;
    EXPECT_NE(table.find(" 66.7 %"), std::string::npos) << table;
}

TEST(Batch, JsonCsvAndTheReportCarryEveryRun) {
    testing_support::TempDir dir;
    std::vector<sim::SimRunResult> runs{Made(1, 1, "win", 300, 50), Made(1, 2, "lose", 100, 150)};
    // A comma and quotes in one title make the CSV writer quote the field.
    runs[1].cards = {"Odd, \"quoted\" card"};
    const auto summary = sim::Summarize(runs);
    sim::WriteJson(dir.path() + "/r.json", runs, summary);
    sim::WriteCsv(dir.path() + "/r.csv", runs);
    sim::WriteReport(dir.path(), runs, summary);

    const nlohmann::json j = nlohmann::json::parse(Read(dir.path() + "/r.json"));
    ASSERT_EQ(j["runs"].size(), 2u);
    for (const char* key : {"level", "seed", "outcome", "game_seconds", "wall_seconds", "waves_reached", "kills", "coins",
                            "gems", "damage_taken", "level_ups", "cards", "guns", "peak_enemies", "step_ms_p50",
                            "step_ms_p99", "step_ms_max"})
        EXPECT_TRUE(j["runs"][0].contains(key)) << key;
    EXPECT_EQ(j["runs"][0]["kills"]["walker"], 4);
    EXPECT_TRUE(j["summary"].contains("levels"));

    std::istringstream csv(Read(dir.path() + "/r.csv"));
    std::string header, first, second;
    std::getline(csv, header);
    std::getline(csv, first);
    std::getline(csv, second);
    // Tests only the start of the header, so columns after the kills may change freely.
    EXPECT_EQ(header.rfind("level,seed,outcome,game_seconds,wall_seconds,waves_reached,kills,", 0), 0u) << header;
    // All kills share one field as name:count pairs joined by semicolons. They are sorted by name:
    // Made lists the walker first, yet the runner leads here.
    EXPECT_NE(first.find(",runner:2;walker:4,"), std::string::npos) << first;
    // The whole field is put in quotes and each quote inside it is doubled, so the comma does not
    // split it.
    EXPECT_NE(second.find("\"Odd, \"\"quoted\"\" card\""), std::string::npos) << second;

    const std::string html = Read(dir.path() + "/report.html");
    size_t charts = 0;
    // Searching on from one past each hit counts every opening tag once.
    for (size_t at = html.find("<svg"); at != std::string::npos; at = html.find("<svg", at + 1)) ++charts;
    EXPECT_EQ(charts, 4u);  // win rates, run lengths, hit points of the median run, kills per wave
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find(" src="), std::string::npos);  // self-contained: nothing fetched
    EXPECT_EQ(html.find("<link"), std::string::npos);
    EXPECT_NE(Read(dir.path() + "/win_rate.svg").find("<svg"), std::string::npos);
}

TEST(Batch, RunsOfABatchAndTheirReplayNames) {
    sim::BatchSpec b;
    b.levels = {3, 4};
    b.runs = 2;
    b.seed = 40;
    b.recordDir = "/tmp/x";
    // Two levels with two runs each, level by level. The seeds start again at 40 for each level,
    // so both levels are played with 40 and 41.
    const std::vector<sim::SimRunSpec> runs = sim::ExpandRuns(b);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[1].level, 3);
    EXPECT_EQ(runs[1].seed, 41);
    EXPECT_EQ(runs[2].level, 4);
    EXPECT_EQ(runs[2].seed, 40);
    // The level is padded to two digits and the seed to four.
    EXPECT_EQ(runs[3].record, "/tmp/x/level04-seed0041.replay");
    EXPECT_EQ(runs[0].maxSeconds, 1800.0);
    // Endless takes the place of the levels: two runs come out, although levels still holds 3 and
    // 4.
    b.endless = true;
    const std::vector<sim::SimRunSpec> endless = sim::ExpandRuns(b);
    ASSERT_EQ(endless.size(), 2u);
    EXPECT_TRUE(endless[0].endless);
    EXPECT_EQ(endless[1].record, "/tmp/x/endless-seed0041.replay");
}

}  // namespace
