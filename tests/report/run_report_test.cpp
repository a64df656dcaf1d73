// The run report's figures: on a real run (a bot's run of a short level, replayed
// with the report listening and the event log written) every figure adds up to what
// the log holds, worked out here from the log's lines; and the builder's own rules
// on a small log.
#include "build_paths.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <numeric>
#include <sstream>
#include <string>

#include "headless/level_run.h"
#include "report/run_report.h"
#include "report/run_report_recorder.h"
#include "sim/replay.h"
#include "sim/sim_run.h"
#include "support/temp_dir.h"

namespace {

// The replay's player with a report listening from the level's start.
class ListeningPlayer : public headless::LevelDriver {
public:
    // The recorder stays null here: it needs the run's engine, which first arrives in Begin. Until
    // End runs, live holds an empty default report.
    explicit ListeningPlayer(const sim::Replay& r) : player(r) {}
    void Begin(headless::LevelRun& run) override { recorder = std::make_unique<report::RunReportRecorder>(run.engine()); }
    void BeforeFrame(headless::LevelRun& run) override { player.BeforeFrame(run); }
    void AfterFrame(headless::LevelRun& run) override { player.AfterFrame(run); }
    bool Finished(headless::LevelRun& run) override { return player.Finished(run); }
    // The order matters. The wrapped player finishes first, then the report is copied into live,
    // and the recorder is released last, while the run whose engine it was built on is still at
    // hand. Reading live after RunLevel returns therefore doesn't depend on the recorder.
    void End(headless::LevelRun& run, int status) override {
        player.End(run, status);
        live = recorder->report();
        recorder.reset();
    }
    // Public so that the test can ask the wrapped player about divergence once the run is over.
    sim::ReplayPlayer player;
    std::unique_ptr<report::RunReportRecorder> recorder;
    report::RunReport live;
};

// A file that can't be opened gives an empty string, not an error. In the first test the minimum
// counts of hits and kills would then fail.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(RunReport, FiguresOfARealRunAddUpToItsEventLog) {
    testing_support::TempDir dir;
    // The first pass plays the level without a listener and records it. The level, seed and file
    // are fixed, and the win is required here because the replayed report is later expected to say
    // "win" too.
    sim::SimRunSpec spec;
    spec.level = 2;
    spec.seed = 11;
    spec.levelFile = std::string(TARNWICK_SOURCE_DIR) + "/tests/sim/data/short_level.json";
    spec.maxSeconds = 120.0;
    spec.record = dir.path() + "/run.replay";
    ASSERT_EQ(sim::RunOne(spec).outcome, "win");

    const sim::Replay replay = sim::Replay::Load(spec.record);
    // The second pass replays that recording with the event log switched on, so the live report
    // and the log describe the same run and can be compared figure by figure.
    headless::LevelRunOptions o = sim::ReplayRunOptions(replay, spec.record);
    o.events = dir.path() + "/events.jsonl";
    ListeningPlayer player(replay);
    std::ostringstream err;
    ASSERT_EQ(headless::RunLevel(o, sim::ReplayRunContext(replay, {}), player, err), 0) << err.str();
    ASSERT_FALSE(player.player.divergence()) << "the report's listening changed the run";

    // The log's own sums.
    double dealt = 0, taken = 0, spent = 0, earned = 0;
    std::map<std::string, double> byGun, takenBy;
    // The balance starts at 0, so the first coins_changed line counts in full as earned.
    int hits = 0, kills = 0, levelUps = 0, coins = 0;
    bool started = false;
    std::istringstream lines(ReadAll(o.events));
    for (std::string line; std::getline(lines, line);) {
        const nlohmann::json e = nlohmann::json::parse(line);
        const std::string name = e["event"];
        // A latch: lines before run_started are skipped, and from that line on it stays true. The
        // small log below checks the same rule on the builder.
        started = started || name == "run_started";
        if (!started) continue;
        if (name == "bullet_hit") {
            dealt += e["damage"].get<double>();
            byGun[e["gun"].get<std::string>()] += e["damage"].get<double>();
            ++hits;
        } else if (name == "enemy_killed") {
            ++kills;
        } else if (name == "level_up") {
            ++levelUps;
        } else if (name == "gun_bought" || name == "gun_upgraded") {
            // Buying and upgrading go into one sum, as coinsSpent makes no difference between
            // them.
            spent += e["price"].get<double>();
        } else if (name == "coins_changed") {
            // The event carries the new balance, not the change, so earnings are the rises between
            // lines. A balance going 0, 30, 10, 25 earns 30 + 0 + 15 = 45. The previous balance
            // must be replaced after the subtraction, on falls as well as rises.
            earned += std::max(0, e["coins"].get<int>() - coins);
            coins = e["coins"].get<int>();
        } else if (name == "damage_taken") {
            const double through = std::max(0.0, e["amount"].get<double>() - e["armor"].get<double>());
            taken += through;
            // A hit that armour stops entirely makes no map entry. Adding a zero would create a
            // key and upset the comparison of map sizes below.
            if (through > 0) takenBy[e["by"].get<std::string>()] += through;
        }
    }
    // Without these minimums, an empty or nearly empty log would let the sums agree at zero and
    // prove nothing.
    ASSERT_GT(hits, 10);
    ASSERT_GT(kills, 3);

    const report::RunReport& r = player.live;
    EXPECT_EQ(r.outcome, "win");
    EXPECT_EQ(r.hits, hits);
    EXPECT_NEAR(r.damageDealt, dealt, 1e-3);
    // Equal sizes, together with finding each of the log's guns in the report, rule out an extra
    // gun there. A missing gun makes at() throw, which also fails the test.
    ASSERT_EQ(r.damageByGun.size(), byGun.size());
    double gunSum = 0;
    for (const auto& [gun, damage] : byGun) {
        EXPECT_NEAR(r.damageByGun.at(gun), damage, 1e-3) << gun;
        gunSum += r.damageByGun.at(gun);
    }
    EXPECT_NEAR(gunSum, dealt, 1e-3) << "damage by gun sums to the damage dealt";
    EXPECT_NEAR(r.gunShare + r.upgradeShare + r.criticalShare, dealt, 1e-3) << "and so do its shares by effect";
    EXPECT_GT(r.gunShare, 0.0);

    EXPECT_EQ(r.kills, kills);
    EXPECT_EQ(std::accumulate(r.killsPerWave.begin(), r.killsPerWave.end(), 0), kills) << "kills per wave sum to kills";
    // At least two waves must appear, or the split by wave would be tested on a single bucket.
    EXPECT_GE(r.killsPerWave.size(), 2u);
    EXPECT_EQ(static_cast<int>(r.levelUps.size()), levelUps);
    // Coin figures are compared exactly, while damage gets a tolerance of 1e-3 because sums of
    // fractions can differ slightly by rounding.
    EXPECT_EQ(static_cast<double>(r.coinsSpent), spent);
    EXPECT_EQ(static_cast<double>(r.coinsEarned), earned);
    EXPECT_GT(r.coinsEarned, 0);
    EXPECT_NEAR(r.damageTaken, taken, 1e-3);
    EXPECT_EQ(r.damageTakenBy.size(), takenBy.size());
    for (const auto& [kind, amount] : takenBy) EXPECT_NEAR(r.damageTakenBy.at(kind), amount, 1e-3) << kind;
    // A sample a second of play, in time order.
    ASSERT_GE(r.vitals.size(), 5u);
    // Neighbours are compared, starting from the second sample; equal times are allowed.
    for (size_t i = 1; i < r.vitals.size(); ++i) EXPECT_LE(r.vitals[i - 1].t, r.vitals[i].t) << i;
    EXPECT_GT(r.maxHp, 0.0);

    // Read back from the file, the log tells the same (its clock is the log's own).
    const report::RunReport fromFile = report::ReportFromEventLog(ReadAll(o.events));
    // Here the same builder result comes by the other route, from text instead of from the running
    // engine. Totals and counts are compared, not times.
    EXPECT_NEAR(fromFile.damageDealt, r.damageDealt, 1e-3);
    EXPECT_EQ(fromFile.killsPerWave, r.killsPerWave);
    EXPECT_EQ(fromFile.coinsEarned, r.coinsEarned);
    EXPECT_EQ(fromFile.levelUps.size(), r.levelUps.size());
    EXPECT_EQ(fromFile.TopDamageKind(), r.TopDamageKind());
    EXPECT_EQ(fromFile.vitals.size(), r.vitals.size());
}

// A small log whose figures are worked out by hand.
TEST(RunReport, ReadsTheLogByItsRules) {
    // Each line is there for one of the rules checked below. The text ends with an empty line, so
    // the reader has to pass over blank lines as well.
    const std::string log = R"({"event":"bullet_hit","t":0.1,"damage":99,"gun":"Old"}
{"event":"run_started","t":0.2}
{"event":"coins_changed","t":0.3,"coins":30}
{"event":"enemy_killed","t":0.4,"kind":"walker"}
{"event":"wave_started","t":0.5,"wave":0}
{"event":"bullet_hit","t":1.0,"damage":30.5,"gun":"Pistol","upgrade_bonus":5,"critical_bonus":10}
{"event":"bullet_hit","t":1.1,"damage":12,"gun":"Rifle","upgrade_bonus":2,"critical_bonus":0}
{"event":"enemy_killed","t":1.2,"kind":"walker"}
{"event":"gun_bought","t":2.0,"gun":"Rifle","price":20}
{"event":"coins_changed","t":2.0,"coins":10}
{"event":"coins_changed","t":2.5,"coins":25}
{"event":"wave_started","t":3.0,"wave":1}
{"event":"enemy_killed","t":3.5,"kind":"runner"}
{"event":"damage_taken","t":4.0,"amount":3,"armor":5,"shield":30,"hp":100,"by":"walker"}
{"event":"damage_taken","t":4.5,"amount":15,"armor":5,"shield":20,"hp":100,"by":"runner"}
{"event":"damage_taken","t":5.0,"amount":12,"armor":5,"shield":13,"hp":100,"by":"walker"}
{"event":"level_up","t":5.5,"level":2}
{"event":"lose","t":6.0,"wave":1}
{"event":"revived","t":7.0,"hp":100,"shield":30}

)";
    const report::RunReport r = report::ReportFromEventLog(log);
    // 30.5 + 12 = 42.5; the 99 at 0.1 s comes before run_started.
    EXPECT_DOUBLE_EQ(r.damageDealt, 42.5) << "the hit before the run's start is another run's";
    EXPECT_DOUBLE_EQ(r.damageByGun.at("Pistol"), 30.5);
    // The gun's share is what remains of each hit after both bonuses: 30.5 - 5 - 10 = 15.5 and 12
    // - 2 - 0 = 10, together 25.5.
    EXPECT_DOUBLE_EQ(r.gunShare, 25.5);
    EXPECT_DOUBLE_EQ(r.upgradeShare, 7.0);
    EXPECT_DOUBLE_EQ(r.criticalShare, 10.0);
    // The kills at 0.4 s and 1.2 s go to wave 0, the one at 3.5 s to wave 1.
    EXPECT_EQ(r.killsPerWave, (std::vector<int>{2, 1})) << "a kill before the first wave counts in it";
    // 30 from zero, then 10 to 25 adds 15. The fall from 30 to 10 is the purchase and takes
    // nothing off the earnings.
    EXPECT_EQ(r.coinsEarned, 45);
    EXPECT_EQ(r.coinsSpent, 20);
    // 3 against armour 5 never reached him; 10 from the runner beats 7 from the walkers.
    EXPECT_DOUBLE_EQ(r.damageTaken, 17.0);
    // The walker's first hit is held at 0 instead of counting as -2, so 12 - 5 = 7 is left. The
    // runner's 15 - 5 = 10 makes the total 17.
    EXPECT_DOUBLE_EQ(r.damageTakenBy.at("walker"), 7.0);
    EXPECT_EQ(r.TopDamageKind(), "runner");
    ASSERT_EQ(r.levelUps.size(), 1u);
    EXPECT_DOUBLE_EQ(r.levelUps[0].t, 5.5);
    EXPECT_EQ(r.outcome, "") << "the revive took the loss back";
    // As many samples as there are lines carrying hp and shield: three damage_taken and one
    // revived.
    EXPECT_EQ(r.vitals.size(), 4u);
    // The time of the last event as it stands in the log, not the 6.8 s since run_started.
    EXPECT_DOUBLE_EQ(r.seconds, 7.0);

    try {
        report::ReportFromEventLog("{\"event\":\"run_started\"}\nnot json\n");
        // FAIL returns from the test without throwing, so the handler below can't swallow it.
        FAIL() << "a line that is no event was read";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "line 2 of the event log is no game event");
    }
}

}  // namespace
