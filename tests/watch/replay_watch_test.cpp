// Watching a replay through the watch's own playback: a bot's recorded run played
// to the end, jumped about in and played at each speed stays the recorded run.
#include "build_paths.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "sim/replay.h"
#include "sim/sim_run.h"
#include "support/temp_dir.h"
#include "watch/replay_watch.h"

namespace {

using watch::ReplayWatch;
using watch::WatchMark;

class ReplayWatchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new testing_support::TempDir;
        sim::SimRunSpec s;
        s.level = 2;
        s.seed = 11;
        s.levelFile = std::string(TARNWICK_SOURCE_DIR) + "/tests/sim/data/short_level.json";
        s.maxSeconds = 120.0;
        s.record = dir_->path() + "/run.replay";
        s.events = dir_->path() + "/run.jsonl";
        const sim::SimRunResult r = sim::RunOne(s);
        ASSERT_EQ(r.outcome, "win") << r.error;
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override { replay = sim::Replay::Load(dir_->path() + "/run.replay"); }

    // Plays on until the watch stops (the end, or a failure).
    static void PlayOut(ReplayWatch& w) {
        while (w.phase() != ReplayWatch::Phase::Ended && w.phase() != ReplayWatch::Phase::Failed)
            ASSERT_GT(w.Work(1000), 0) << w.failure();
    }
    static void ReadMarks(ReplayWatch& w) {
        while (w.phase() == ReplayWatch::Phase::Reading) ASSERT_GT(w.Work(1000), 0) << w.failure();
        ASSERT_EQ(w.phase(), ReplayWatch::Phase::Watching) << w.failure();
    }
    // The shown run's digest at `frame`, reached by plain playing from the start.
    uint64_t DigestAt(long long frame) {
        ReplayWatch w(replay, "run.replay", {});
        ReadMarks(w);
        while (w.frame() < frame) w.Work(std::min<long long>(1000, frame - w.frame()));
        EXPECT_EQ(w.frame(), frame);
        return w.StateDigest();
    }

    static testing_support::TempDir* dir_;
    sim::Replay replay;
};

testing_support::TempDir* ReplayWatchTest::dir_ = nullptr;

TEST_F(ReplayWatchTest, PlayedToTheEndItIsTheRecordedRunWithItsMomentsMarked) {
    ReplayWatch w(replay, "run.replay", {});
    EXPECT_EQ(w.engine(), nullptr) << "nothing to show while the run is read";
    ReadMarks(w);
    EXPECT_EQ(w.frame(), 0);
    ASSERT_NE(w.engine(), nullptr);
    PlayOut(w);
    ASSERT_EQ(w.phase(), ReplayWatch::Phase::Ended) << w.failure();
    EXPECT_FALSE(w.divergence()) << w.divergence()->what << " at " << w.divergence()->frame;
    EXPECT_EQ(w.frame(), replay.finalFrame);
    EXPECT_EQ(w.StateDigest(), replay.finalHash);

    // The marks are the run's own events, at the frames its event log gives them.
    std::vector<std::pair<std::string, long long>> logged, marked;
    std::ifstream in(dir_->path() + "/run.jsonl");
    for (std::string line; std::getline(in, line);) {
        const nlohmann::json e = nlohmann::json::parse(line);
        if (e["event"] == "wave_started" || e["event"] == "level_up") logged.emplace_back(e["event"], e["frame"]);
    }
    for (const WatchMark& m : w.marks())
        if (m.kind != WatchMark::Kind::Damage)
            marked.emplace_back(m.kind == WatchMark::Kind::Wave ? "wave_started" : "level_up", m.frame);
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(marked, logged);
    EXPECT_EQ(w.marks().front().label, "Wave 1");
}

// A jump back builds the run again and plays to the moment: the state there is the
// one plain playing reaches, and playing on ends as recorded.
TEST_F(ReplayWatchTest, AJumpBackToAMarkThenPlayingOnIsThePlainRun) {
    // One run at a time: the store, the stand-in and the log are the process's.
    WatchMark before, mark;
    std::optional<WatchMark> after;
    long long landing = 0;
    {
        ReplayWatch probe(replay, "run.replay", {});
        ReadMarks(probe);
        ASSERT_GE(probe.marks().size(), 2u);
        before = probe.marks()[0];
        mark = probe.marks()[1];
        if (probe.marks().size() > 2) after = probe.marks()[2];
        landing = probe.JumpFrame(mark);
    }
    ASSERT_GT(landing, 0);
    const uint64_t plain = DigestAt(landing);

    ReplayWatch w(replay, "run.replay", {});
    ReadMarks(w);
    PlayOut(w);  // from the end, so the jump is a rebuild
    w.Seek(landing);
    EXPECT_EQ(w.phase(), ReplayWatch::Phase::Seeking);
    EXPECT_EQ(w.engine(), nullptr) << "nothing drawn on the way";
    while (w.phase() == ReplayWatch::Phase::Seeking) w.Work(100);
    ASSERT_EQ(w.phase(), ReplayWatch::Phase::Watching) << w.failure();
    EXPECT_EQ(w.frame(), landing);
    EXPECT_EQ(w.StateDigest(), plain);
    // From the landing, the marks before and after are its neighbours.
    ASSERT_TRUE(w.PreviousMark());
    EXPECT_EQ(w.PreviousMark()->frame, before.frame);
    if (after) {
        ASSERT_TRUE(w.NextMark());
        EXPECT_EQ(w.NextMark()->frame, after->frame);
    }

    // A jump forward plays on from here; the end is the recorded one.
    w.Seek(replay.finalFrame - 5);
    while (w.phase() == ReplayWatch::Phase::Seeking) w.Work(100);
    EXPECT_EQ(w.frame(), replay.finalFrame - 5);
    PlayOut(w);
    EXPECT_FALSE(w.divergence());
    EXPECT_EQ(w.StateDigest(), replay.finalHash);
}

TEST_F(ReplayWatchTest, SpeedIsFramesPerShownFrame) {
    ReplayWatch w(replay, "run.replay", {});
    ReadMarks(w);
    const double shown = static_cast<double>(replay.settings.frameTime);  // a display at the run's own rate
    const struct {
        double speed;
        long long framesOverFour;
    } cases[] = {{0.5, 2}, {1.0, 4}, {2.0, 8}, {4.0, 16}, {8.0, 32}};
    for (const auto& c : cases) {
        w.SetSpeed(c.speed);
        const long long before = w.frame();
        for (int i = 0; i < 4; ++i) w.Advance(shown, 64);
        EXPECT_EQ(w.frame() - before, c.framesOverFour) << c.speed;
    }
    w.SetPaused(true);
    const long long held = w.frame();
    w.Advance(1.0, 64);
    EXPECT_EQ(w.frame(), held) << "paused";
    // A slow frame plays at most its cap, and what it could not play is not owed later.
    w.SetPaused(false);
    w.SetSpeed(8.0);
    EXPECT_EQ(w.Advance(10.0, 20), 20);
    EXPECT_EQ(w.Advance(shown, 64), 8);
}

}  // namespace
