#pragma once
// Watching a replay: the recorded run played again through the level runner's own
// steps (headless::LevelSession with sim::ReplayPlayer as its driver, so every frame
// is checked against the recording), as fast or as slow as the viewer asks, and
// jumps to any moment of it.
//
// Before the run is shown it is read once without drawing, for its marks: the waves,
// the level-ups and the hits on the hero, each at its frame. A jump forward plays on
// to the moment; a jump back builds the run again from its start and plays to it,
// without drawing. Either way the state shown is the recorded one: speed only
// changes how many of the run's fixed frames are played per frame shown.
//
// The run is built on a store in memory holding the values it was recorded with:
// the player's stored progress is never opened.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "headless/level_run.h"
#include "sim/replay.h"

namespace eng {
class Engine;
}

namespace watch {

// A marked moment of the run.
struct WatchMark {
    enum class Kind { Wave, LevelUp, Damage };
    Kind kind = Kind::Wave;
    long long frame = 0;  // frames played once it happened (the game event log's "frame")
    int value = 0;        // the wave (1-based), the new level, the hit points after the hit
    std::string label;    // "Wave 3", "Level 5", "Hit 12 (HP 80)"
};

class ReplayWatch {
public:
    enum class Phase { Reading, Seeking, Watching, Ended, Failed };
    // The speeds a viewer picks from, slowest first.
    static constexpr double kSpeeds[] = {0.5, 1.0, 2.0, 4.0, 8.0};
    // A jump to a mark lands this long before it, so the moment plays.
    static constexpr double kLeadSeconds = 1.0;

    // `replay` is kept by reference and must outlive the watch; `path` names it in
    // messages. One watch at a time: its runs install the process's store, time
    // stand-in and event log, as RunLevel does.
    ReplayWatch(const sim::Replay& replay, std::string path, const headless::LevelRunContext& context);
    ~ReplayWatch();
    ReplayWatch(const ReplayWatch&) = delete;
    ReplayWatch& operator=(const ReplayWatch&) = delete;

    // Does up to `budget` frames of the work at hand: reading the marks, a jump, or
    // (while watching and not paused) playing on. Returns the frames played.
    long long Work(long long budget);
    // Plays the shown run by `wallSeconds` of the viewer's time at the chosen speed
    // (at most `maxFrames` frames), or works on a reading or a jump while there is one.
    long long Advance(double wallSeconds, long long maxFrames);

    // Shows the run at frame `frame` (frames played, 0..finalFrame()): on from here,
    // or from the start when it lies behind.
    void Seek(long long frame);
    // The mark before or after the shown frame (lead included); none at either end.
    std::optional<WatchMark> PreviousMark() const;
    std::optional<WatchMark> NextMark() const;
    // The frame a jump to `mark` lands on.
    long long JumpFrame(const WatchMark& mark) const;

    void SetPaused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }
    void SetSpeed(double speed) { speed_ = speed; }
    double speed() const { return speed_; }

    Phase phase() const { return phase_; }
    // How far the reading or the jump is, 0..1.
    double progress() const;
    // Frames of the shown run played so far, and in the whole recording.
    long long frame() const;
    long long finalFrame() const { return replay_.finalFrame; }
    double frameTime() const { return replay_.settings.frameTime; }
    const std::vector<WatchMark>& marks() const { return marks_; }
    // The shown run's engine; none while reading, jumping, or after a failure.
    eng::Engine* engine() const;
    // The shown run's state digest now (sim::StateHash); 0 without a run.
    uint64_t StateDigest() const;
    // Where the shown run first parted from the recording.
    std::optional<sim::ReplayDivergence> divergence() const;
    // What failed (Failed), with the runner's message.
    const std::string& failure() const { return failure_; }
    const std::string& path() const { return path_; }
    const sim::Replay& replay() const { return replay_; }

private:
    struct Run;
    void StartRun(bool reading);
    long long PlayFrames(long long frames);

    const sim::Replay& replay_;
    std::string path_;
    headless::LevelRunContext context_;
    headless::LevelRunOptions options_;
    std::unique_ptr<Run> run_;
    std::vector<WatchMark> marks_;
    Phase phase_ = Phase::Reading;
    long long target_ = 0;      // a jump's frame
    long long jumpFrom_ = 0;    // where the jump's playing started
    double owed_ = 0.0;         // frames owed to the speed, carried between shown frames
    double speed_ = 1.0;
    bool paused_ = false;
    std::string failure_;
};

}  // namespace watch
