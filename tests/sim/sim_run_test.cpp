// Simulated runs on a short level: one seed gives one run, in this process or in a
// child; a recorded run replays to the same digests, and a replay that was changed
// is caught where the change is.
#include "build_paths.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "sim/batch.h"
#include "sim/replay.h"
#include "sim/sim_run.h"
#include "sim/stress.h"
#include "support/temp_dir.h"
#include "tools/level_command.h"
#include "tools/replay_command.h"

namespace {

// Plays short runs through sim::RunOne and sim::RunBatch and compares their results as JSON with
// the machine-dependent figures taken out. The replay tests share a fixture that records a won run
// of seed 11; they edit that recording as JSON, write it back over the same file and play it again
// through tools::RunReplay. They judge the replay by its return code and two text streams: 0 when
// it plays through, 1 when it parts from the recording, 2 when the file is refused. The stress
// tests at the end use neither the fixture nor the level file.
std::string ShortLevel() { return std::string(TARNWICK_SOURCE_DIR) + "/tests/sim/data/short_level.json"; }

// Two specs of equal seed are equal in every field set here, so a difference between their results
// comes from the run and not from its set-up.
sim::SimRunSpec Spec(long long seed) {
    sim::SimRunSpec s;
    s.level = 2;
    s.seed = seed;
    s.levelFile = ShortLevel();
    s.maxSeconds = 120.0;
    return s;
}

// The run's figures without the ones that measure this machine.
nlohmann::json Figures(const sim::SimRunResult& r) {
    nlohmann::json j = r.ToJson();
    // Erasing by key passes silently over a key that is absent, so a timing figure renamed in
    // ToJson would stay in the comparison and make equal runs look different.
    for (const char* k : {"wall_seconds", "step_ms_p50", "step_ms_p99", "step_ms_max", "rss_mb_5min", "rss_mb_end"})
        j.erase(k);
    return j;
}

TEST(SimRun, OneSeedGivesOneRunHereOrInAChildProcess) {
    const sim::SimRunResult first = sim::RunOne(Spec(7));
    ASSERT_EQ(first.outcome, "win") << first.error;
    // These floors show that the run had fights and waves in it, so the equalities below do not
    // merely compare two runs in which nothing happened.
    EXPECT_GT(first.TotalKills(), 3);
    EXPECT_GE(first.wavesReached, 2);
    EXPECT_FALSE(first.hp.empty());
    const sim::SimRunResult again = sim::RunOne(Spec(7));
    EXPECT_EQ(Figures(first), Figures(again));

    // The batch plays each run in a process of its own: the same figures, in order.
    std::vector<sim::SimRunSpec> runs{Spec(7), Spec(8), Spec(7)};
    size_t reported = 0;
    std::vector<sim::SimRunResult> batch =
        sim::RunBatch(runs, 2, [&](const sim::SimRunResult&, size_t done, size_t total) {
            EXPECT_EQ(total, 3u);
            // Each call overwrites the last, so the check after the batch sees the count given by
            // the final call, not how many calls there were.
            reported = done;
        });
    EXPECT_EQ(reported, 3u);
    // Stops the test here on a wrong size, because the lines below index the results directly.
    ASSERT_EQ(batch.size(), 3u);
    EXPECT_EQ(Figures(batch[0]), Figures(first));
    EXPECT_EQ(Figures(batch[2]), Figures(first));
    // Seed 8 stands between two runs of seed 7, so results handed back as 8, 7, 7 or 7, 7, 8 would
    // fail here.
    EXPECT_EQ(batch[1].seed, 8);
    EXPECT_NE(Figures(batch[1]), Figures(first)) << "another seed plays another run";

    // The summaries agree too (but for the speed, which is this machine's).
    auto summary = [](const std::vector<sim::SimRunResult>& rs) {
        nlohmann::json j = sim::SummaryJson(sim::Summarize(rs));
        // Taken by reference, so the erase changes j itself and not a copy of the entry.
        for (auto& l : j["levels"]) l.erase("speed_factor");
        return j;
    };
    EXPECT_EQ(summary({batch[0], batch[2]}), summary({first, again}));
}

// GoogleTest builds a new fixture for each test, so each one has its own fresh recording and may
// overwrite it freely. The price is one full simulated run per test.
class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = dir.path() + "/run.replay";
        sim::SimRunSpec s = Spec(11);
        s.record = file;
        recorded = sim::RunOne(s);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // recording of a run that was not won.
        ASSERT_EQ(recorded.outcome, "win") << recorded.error;
    }
    // Both strings are replaced on each call, not added to, so a caller can pass the same pair
    // again and see only the latest messages.
    int Replay(const std::string& path, std::string& out, std::string& err) {
        std::ostringstream o, e;
        headless::LevelRunContext ctx;
        int rc = tools::RunReplay(path, ctx, o, e);
        out = o.str();
        err = e.str();
        return rc;
    }
    // Reads whatever the file holds now, including earlier edits by the same test, and throws if
    // that is not JSON.
    nlohmann::json Json() {
        std::ifstream in(file);
        return nlohmann::json::parse(in);
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a following Replay opens the file.
    void Write(const nlohmann::json& j) { std::ofstream(file) << j.dump(); }

    testing_support::TempDir dir;
    std::string file;
    sim::SimRunResult recorded;
};

TEST_F(ReplayTest, ARecordedRunReplaysToTheSameDigests) {
    const sim::Replay r = sim::Replay::Load(file);
    EXPECT_EQ(r.settings.source, "bot:default");
    EXPECT_EQ(r.settings.seed, 11);
    EXPECT_FALSE(r.settings.store.empty());
    EXPECT_FALSE(r.inputs.empty());
    EXPECT_FALSE(r.checkpoints.empty());
    EXPECT_EQ(r.outcome, "win");
    // There is one digest per frame, so finalFrame is a count: a run of 600 frames has digests 0
    // to 599.
    EXPECT_EQ(static_cast<size_t>(r.finalFrame), r.frameHashes.size());
    EXPECT_EQ(r.VersionMismatch(), "");
    std::string out, err;
    EXPECT_EQ(Replay(file, out, err), 0) << out << err;
    EXPECT_NE(out.find("the same to the end: " + std::to_string(r.finalFrame) + " frames"), std::string::npos) << out;
}

// The level file a replay carries is read from memory: a link planted in the
// temporary folder where a file of it could be expected is left alone.
TEST_F(ReplayTest, ItsLevelFileIsNeverWrittenToTheTemporaryFolder) {
    testing_support::TempDir tmp;
    const std::string victim = dir.path() + "/victim.txt";
    std::ofstream(victim) << "keep";
    // RunReplay is called in this process, so getpid here gives the same number it would see.
    const std::string planted = tmp.path() + "/tarnwick-replay-level-" + std::to_string(::getpid()) + ".json";
    std::filesystem::create_symlink(victim, planted);
    const char* old = std::getenv("TMPDIR");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    ::setenv("TMPDIR", tmp.path().c_str(), 1);
    std::string out, err;
    const int rc = Replay(file, out, err);
    old ? ::setenv("TMPDIR", saved.c_str(), 1) : ::unsetenv("TMPDIR");
    EXPECT_EQ(rc, 0) << out << err;
    std::ifstream in(victim);
    // Writing through the link would change this text, replacing the link would fail the symlink
    // check, and a file under another name would raise the count of entries above one.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
    EXPECT_TRUE(std::filesystem::is_symlink(planted));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}), 1);
}

TEST_F(ReplayTest, AChangeIsFoundWhereItIs) {
    nlohmann::json original = Json();
    // A finger moved a little differently at some frame past the first second.
    long long frame = -1;
    nlohmann::json moved = original;
    for (auto& in : moved["inputs"]) {
        if (in[1] == "move" && in[0].get<long long>() >= 60) {
            frame = in[0].get<long long>();
            // Only the first such move is shifted, say from 100 to 140, and the recorded digests
            // stay as they were, so the replay must part at exactly this frame.
            in[2] = in[2].get<double>() + 40.0;
            break;
        }
    }
    ASSERT_GE(frame, 0) << "the bot moved the joystick";
    // A thorough digest, and the end's, that the run does not reach.
    nlohmann::json checkpoint = original;
    const long long checkpointFrame = checkpoint["checkpoints"][0][0].get<long long>();
    checkpoint["checkpoints"][0][1] = "0123456789abcdef";
    nlohmann::json end = original;
    end["end"]["hash"] = "0123456789abcdef";
    // The end's frame is a count, so the last frame played is one less: 599 for a run of 600.
    const long long last = original["end"]["frame"].get<long long>() - 1;

    struct Case {
        const char* name;
        nlohmann::json file;
        long long frame;
        const char* what;
    };
    for (const Case& c : {Case{"input", moved, frame, "the frame digest"},
                          Case{"checkpoint", checkpoint, checkpointFrame, "the state digest"},
                          Case{"end", end, last, "the state digest at the end"}}) {
        Write(c.file);
        std::string out, err;
        EXPECT_EQ(Replay(file, out, err), 1) << c.name << "\n" << out << err;
        // The space after the number keeps frame 12 from matching a message about frame 120.
        EXPECT_NE(out.find("parted from the recording at frame " + std::to_string(c.frame) + " "), std::string::npos)
            << c.name << "\n" << out;
        // Adding " differs" tells the two state digests apart, since the message for the end has
        // "at the end" before that word.
        EXPECT_NE(out.find(std::string(c.what) + " differs"), std::string::npos) << c.name << "\n" << out;
    }
}

TEST_F(ReplayTest, AnotherVersionOrABadFileSaysSo) {
    nlohmann::json older = Json();
    older["game_version"] = "0.0.1";
    Write(older);
    std::string out, err;
    EXPECT_EQ(Replay(file, out, err), 0) << out << err;
    EXPECT_NE(err.find("recorded by tarnwick 0.0.1"), std::string::npos) << err;
    EXPECT_NE(err.find("may not replay exactly"), std::string::npos) << err;

    // Recorded before the physics step changed: same version, no simulation field.
    nlohmann::json earlier = older;
    // With the current version put back, the absent simulation field is the one thing left to warn
    // about.
    earlier["game_version"] = TARNWICK_VERSION;
    earlier.erase("simulation");
    Write(earlier);
    EXPECT_EQ(sim::Replay::Load(file).simulation, 1);
    out.clear();
    err.clear();
    EXPECT_EQ(Replay(file, out, err), 0) << out << err;
    // The 2 is written out here, so this text has to change whenever the simulation number does.
    EXPECT_NE(err.find("recorded by tarnwick " TARNWICK_VERSION " with simulation 1 (here 2)"), std::string::npos) << err;
    EXPECT_NE(err.find("may not replay exactly"), std::string::npos) << err;

    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    // The file still holds the earlier recording at this point, so the damaged copies below have
    // no simulation field either.
    nlohmann::json newer = Json();
    newer["format_version"] = 99;
    nlohmann::json torn = Json();
    torn.erase("inputs");
    nlohmann::json huge = Json();  // a number no int holds, never cast
    huge["settings"]["level"] = 1e300;
    const long long end = Json()["end"]["frame"].get<long long>();
    nlohmann::json badAction = Json();
    // Placed at the end frame itself, one past the last frame played, which is still accepted as a
    // position: the refusal is for the action's text. The case five frames later is the one
    // refused for its place.
    badAction["inputs"].push_back({end, "action", "fly away"});
    nlohmann::json clickAction = Json();
    clickAction["inputs"].push_back({end, "action", "click PauseButton"});
    nlohmann::json pastTheEnd = Json();
    pastTheEnd["inputs"].push_back({end + 5, "press", 10.0, 10.0});
    auto withSeed = [&](const std::string& seed) {
        nlohmann::json j = Json();
        // Parsed from text because 2^64 fits no 64-bit integer. The parser yields a floating-point
        // number for it, an unsigned one for 2^64 - 1 and a signed one for -3, so the three seeds
        // reach the loader as different JSON number kinds.
        j["settings"]["seed"] = nlohmann::json::parse(seed);
        return j.dump();
    };
    // The whole list is built before the first pass overwrites the file. Calling withSeed inside
    // the loop would make it read an already damaged case, and throw once the file held "hello".
    for (const Case& c : {Case{"newer", newer.dump(), "a replay of format 99, newer than this tarnwick reads"},
                          Case{"torn", torn.dump(), "a missing or malformed field"},
                          Case{"damaged action", badAction.dump(),
                               "the input at frame " + std::to_string(end) + " is no action of a script ('fly away'"},
                          Case{"pointer as action", clickAction.dump(), "is no action of a script ('click PauseButton'"},
                          Case{"input past the end", pastTheEnd.dump(),
                               "an input at frame " + std::to_string(end + 5) + " lies past the replay's end"},
                          Case{"seed of 2^64", withSeed("18446744073709551616"), "settings.seed is not a whole number"},
                          Case{"seed of 2^64 - 1", withSeed("18446744073709551615"), "settings.seed is not a whole number"},
                          Case{"negative seed", withSeed("-3"), "settings.seed is not a whole number"},
                          Case{"huge", huge.dump(), "settings.level is not a whole number"},
                          Case{"other", "{\"runs\": []}", "not a tarnwick replay"},
                          Case{"text", "hello", "not a tarnwick replay"},
                          Case{"format of another kind", "{\"format\": {}}", "not a tarnwick replay"}}) {
        std::ofstream(file) << c.text;
        EXPECT_EQ(Replay(file, out, err), 2) << c.name;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
    }
    EXPECT_EQ(Replay(dir.path() + "/none.replay", out, err), 2);
    EXPECT_NE(err.find("cannot read"), std::string::npos) << err;
}

TEST(Stress, EnemiesAreKeptAtTheCountAndTheStepIsMeasured) {
    const sim::StressResult r = sim::Stress(30, 1.0f / 60.0f, 2.0);
    EXPECT_EQ(r.enemies, 30);
    EXPECT_GE(r.fewestEnemies, 25);  // the guns kill some between two top-ups
    EXPECT_LE(r.fewestEnemies, 30);
    EXPECT_GT(r.meanMs, 0.0);
    // A few very slow steps can lift the mean above the 99th percentile, so only half the mean is
    // asked for.
    EXPECT_GE(r.p99Ms, r.meanMs * 0.5);
    EXPECT_GE(r.maxMs, r.p99Ms);
    EXPECT_GT(r.peakResidentKiB, 0);
}

TEST(Stress, TheSeededRunEndsInTheSameStateEachTime) {
    // The end digest is how a faster step is shown to leave the game as it was.
    const sim::StressResult a = sim::Stress(40, 1.0f / 60.0f, 1.0);
    const sim::StressResult b = sim::Stress(40, 1.0f / 60.0f, 1.0);
    // Two digests left at zero would also be equal, so this has to hold for the comparison to mean
    // anything.
    EXPECT_NE(a.endState, 0u);
    EXPECT_EQ(a.endState, b.endState);
}

}  // namespace
