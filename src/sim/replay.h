#pragma once
// Replays of level runs: what a run needs to be played again exactly (the seed, the
// run's settings, the stored values it started from, every input at its frame) and
// the digests to check it by (one per frame, a thorough one every few seconds and
// at the end).
//
// Frames are counted from the level's start, 0-based: an input recorded at frame N
// was sent before frame N was played, and the digest of frame N is taken after it.
//
// [SECTION] The file
// [SECTION] Stored values of a run
// [SECTION] Recording and playing back
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "headless/level_run.h"
#include "platform/core/file_text.h"

namespace sim {

// [SECTION] The file

// A replay file that cannot be used; the message names the file and the fault.
class ReplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ReplaySettings {
    std::string source = "script";  // what sent the inputs: "script", or "bot:<name>"
    int level = 1;
    bool endless = false;
    bool menu = false;  // the run started in the menu (tarnwick level --menu)
    long long seed = 1;
    float frameTime = 1.0f / 60.0f;
    double maxSeconds = 3600.0;
    std::string levelFile;                    // the --level-file played, as its text; empty: none
    std::map<std::string, std::string> store;  // stored values at the start, by key text
};

struct ReplayInput {
    long long frame = 0;
    headless::LevelInputEvent event;
};

struct Replay {
    static constexpr int kFormatVersion = 1;
    // Seconds of the run's clock between two thorough digests.
    static constexpr double kCheckpointSeconds = 3.0;

    // Raised whenever the same inputs give other trajectories (a change to the physics
    // step or the enemies' walk), so an older replay says so instead of failing to
    // verify. Replays from before the field existed are simulation 1.
    static constexpr int kSimulation = 2;

    std::string gameVersion;  // the tarnwick version that recorded it
    int simulation = kSimulation;  // the simulation revision that recorded it
    std::string content;      // ContentDigest() of the design data it was recorded with
    ReplaySettings settings;
    std::vector<ReplayInput> inputs;
    std::vector<uint32_t> frameHashes;                       // FrameHash after each frame
    std::vector<std::pair<long long, uint64_t>> checkpoints;  // (frame, StateHash)
    long long finalFrame = 0;  // frames played
    uint64_t finalHash = 0;    // StateHash at the end
    int status = 0;            // the runner's exit status
    std::string outcome;       // "win", "lose", "timeout", "failed" or "end"

    // Frames between two thorough digests at this frame time.
    static long long CheckpointFrames(float frameTime);

    // Throws ReplayError naming the file when it cannot be written.
    void Save(const std::string& path) const;
    // Throws ReplayError naming the file: unreadable, not a replay, a newer format,
    // a missing or malformed field.
    static Replay Load(const std::string& path);
    // Empty when this build and its data recorded it; otherwise one sentence saying
    // which version and data it comes from.
    std::string VersionMismatch() const;
};

// A digest of the design data files (every .json of the data folder, by name).
std::string ContentDigest();
// The whole file; throws std::runtime_error naming it, eng::FileTooLarge (naming the
// limit) past `maxBytes`. By default the limit of a level file.
std::string ReadWholeFile(const std::string& path, size_t maxBytes = eng::FileLimits::kDesignData,
                          std::string_view what = "a level file");

// [SECTION] Stored values of a run

// Every stored entry's value now (decrypted), by key text; entries never written
// are left out.
std::map<std::string, std::string> SnapshotStoredValues();
// Installs a fresh in-memory store with the first launch's defaults, then `values`
// (key text -> the entry's stored text). Throws std::runtime_error for a key that
// names no entry or a value its entry cannot hold.
void InstallMemoryStore(const std::map<std::string, std::string>& values);

// [SECTION] Recording and playing back

// Passes everything to the driver it wraps and records its inputs and the digests.
class ReplayRecorder : public headless::LevelDriver {
public:
    ReplayRecorder(headless::LevelDriver& inner, ReplaySettings settings);

    // Takes the stored values the run starts from (call once the run's store is installed).
    void SnapshotStore();
    void Begin(headless::LevelRun& run) override;
    void BeforeFrame(headless::LevelRun& run) override { inner_.BeforeFrame(run); }
    void AfterFrame(headless::LevelRun& run) override;
    bool Finished(headless::LevelRun& run) override { return inner_.Finished(run); }
    void End(headless::LevelRun& run, int status) override;

    const Replay& replay() const { return replay_; }
    void Save(const std::string& path) const { replay_.Save(path); }

private:
    headless::LevelDriver& inner_;
    Replay replay_;
    long long checkpointFrames_ = 180;
};

// The runner's options and context that play `replay` (read from `path`) again as it
// was recorded: its level, level file, seed, frame time and stored values (in a
// memory store, so playing it never writes the player's progress).
headless::LevelRunOptions ReplayRunOptions(const Replay& replay, const std::string& path);
headless::LevelRunContext ReplayRunContext(const Replay& replay, const headless::LevelRunContext& context);

// Where a replay first parted from its recording.
struct ReplayDivergence {
    long long frame = 0;
    double seconds = 0.0;    // the run's clock at that frame
    std::string what;        // "the frame digest", "the state digest", "the end"
};

// Plays a replay's inputs at their frames and compares the digests as it goes.
class ReplayPlayer : public headless::LevelDriver {
public:
    explicit ReplayPlayer(const Replay& replay);

    void BeforeFrame(headless::LevelRun& run) override;
    void AfterFrame(headless::LevelRun& run) override;
    bool Finished(headless::LevelRun& run) override { return run.Frame() >= replay_.finalFrame; }
    void End(headless::LevelRun& run, int status) override;

    // The first place the replay parted from the recording; none when it matched.
    const std::optional<ReplayDivergence>& divergence() const { return divergence_; }
    uint64_t finalHash() const { return finalHash_; }
    long long framesPlayed() const { return frames_; }

private:
    void Part(long long frame, double seconds, const std::string& what);

    const Replay& replay_;
    size_t next_ = 0;
    size_t nextCheckpoint_ = 0;
    std::optional<ReplayDivergence> divergence_;
    uint64_t finalHash_ = 0;
    long long frames_ = 0;
};

}  // namespace sim
