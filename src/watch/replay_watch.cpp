/*
 * Plays a recorded run through a headless session under a small state machine: Reading, then
 * Watching, with Seeking for jumps and Ended or Failed as stops. The constructor opens a first run
 * whose driver collects marks; when it ends, PlayFrames sorts them and StartRun opens a second run
 * to be shown. Advance turns wall time into frames while Watching and otherwise hands over to
 * Work, and both play through PlayFrames. Seek sets only the target and phase, rebuilding the run
 * if needed, and leaves the playing to later calls.
 */
#include "watch/replay_watch.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <variant>

#include "platform/core/registration.h"
#include "run/game_event_log.h"
#include "sim/state_hash.h"

namespace watch {

namespace {

// Hits closer together than this make one mark: a crowd's bites are one moment.
constexpr double kHitMergeSeconds = 1.0;

// An absent key, or a value that is not a number or bool, gives 0.0, so a wave event without
// "boss" counts as an ordinary wave.
double Number(std::initializer_list<GameEventField> fields, const char* key) {
    for (const GameEventField& f : fields) {
        if (std::string_view(f.key) != key) continue;
        if (const auto* i = std::get_if<int64_t>(&f.value)) return static_cast<double>(*i);
        if (const auto* d = std::get_if<double>(&f.value)) return *d;
        if (const auto* b = std::get_if<bool>(&f.value)) return *b ? 1.0 : 0.0;
    }
    return 0.0;
}

// The replay's player, and while reading the run also the marks from its game events.
class WatchDriver : public headless::LevelDriver {
public:
    WatchDriver(const sim::Replay& replay, std::vector<WatchMark>* marks) : player(replay), marks_(marks) {
        // 60 frames at a frame time of 1/60 s; rounding absorbs the inexact float.
        mergeFrames_ = std::llround(kHitMergeSeconds / static_cast<double>(replay.settings.frameTime));
    }

    void Begin(headless::LevelRun& run) override {
        player.Begin(run);
        // The shown run passes no list, so its events are not noted and the marks stay as the
        // reading left them.
        if (!marks_) return;
        observer_ = GameEventLog::AddFieldObserver(
            [this, &run](std::string_view event, std::initializer_list<GameEventField> fields) { Note(run, event, fields); });
    }
    void BeforeFrame(headless::LevelRun& run) override { player.BeforeFrame(run); }
    void AfterFrame(headless::LevelRun& run) override { player.AfterFrame(run); }
    bool Finished(headless::LevelRun& run) override { return player.Finished(run); }
    void End(headless::LevelRun& run, int status) override {
        player.End(run, status);
        // Drops the observer, whose callback holds a reference to this run.
        observer_ = {};
    }

    sim::ReplayPlayer player;

private:
    void Note(const headless::LevelRun& run, std::string_view event, std::initializer_list<GameEventField> fields) {
        // As the event log counts it: the frames played once this one is.
        const long long frame = run.Frame() + 1;
        using K = WatchMark::Kind;
        if (event == "wave_started") {
            // The event counts waves from 0, the mark from 1.
            const int wave = static_cast<int>(Number(fields, "wave")) + 1;
            marks_->push_back({K::Wave, frame, wave, Number(fields, "boss") != 0.0 ? "Boss wave" : fmt::format("Wave {}", wave)});
        } else if (event == "level_up") {
            const int level = static_cast<int>(Number(fields, "level"));
            marks_->push_back({K::LevelUp, frame, level, fmt::format("Level {}", level)});
        } else if (event == "damage_taken") {
            // Rounded up, so a hero with 0.3 left shows HP 1, not 0.
            const int hp = static_cast<int>(std::ceil(Number(fields, "hp")));
            // The gap is measured from the latest merged hit, so the window slides. At 60 frames,
            // hits of 3, 4 and 5 at frames 100, 150 and 205 become one mark at 100 reading "Hit
            // 12".
            hitTotal_ = lastHit_ && frame - lastHit_->frame <= mergeFrames_ ? hitTotal_ + Number(fields, "amount")
                                                                            : Number(fields, "amount");
            const std::string label = fmt::format("Hit {:.0f} (HP {})", hitTotal_, hp);
            if (lastHit_ && frame - lastHit_->frame <= mergeFrames_) {
                // The mark stays where the first bite was; its text takes the rest in.
                WatchMark& m = (*marks_)[lastHitIndex_];
                m.value = hp;
                m.label = label;
                lastHit_->frame = frame;
                return;
            }
            // An index and not a pointer: wave and level marks may be added before the next merge,
            // and growing the vector can move its elements.
            lastHitIndex_ = marks_->size();
            marks_->push_back({K::Damage, frame, hp, label});
            lastHit_ = WatchMark{K::Damage, frame, hp, label};
        }
    }

    std::vector<WatchMark>* marks_;
    eng::Registration observer_;
    long long mergeFrames_ = 60;
    std::optional<WatchMark> lastHit_;  // its frame: the latest hit merged into the mark
    size_t lastHitIndex_ = 0;
    double hitTotal_ = 0.0;
};

}  // namespace

// One playing of the recording. The driver is declared before the session because members are
// built in that order and the session's constructor takes the driver.
struct ReplayWatch::Run {
    Run(const sim::Replay& replay, std::vector<WatchMark>* marks, const headless::LevelRunOptions& o,
        const headless::LevelRunContext& c)
        : driver(replay, marks), session(o, c, driver) {}
    WatchDriver driver;
    headless::LevelSession session;
    std::ostringstream err;
    bool ended = false;
    int status = 0;
};

ReplayWatch::ReplayWatch(const sim::Replay& replay, std::string path, const headless::LevelRunContext& context)
    : replay_(replay), path_(std::move(path)), context_(context) {
    // As `tarnwick replay` builds it: the level file from the replay's own text, the
    // seed and frame time it was recorded with, its stored values in memory.
    options_ = sim::ReplayRunOptions(replay_, path_);
    context_ = sim::ReplayRunContext(replay_, context);
    // A level that does not open leaves the object in Failed instead of throwing from here, so
    // callers check phase().
    StartRun(/*reading=*/true);
}

// Defined here because unique_ptr needs the complete Run to delete it, and the header only
// declares it.
ReplayWatch::~ReplayWatch() = default;

void ReplayWatch::StartRun(bool reading) {
    // The old run's engine goes before the new one is made: one engine is current.
    run_.reset();
    if (reading) marks_.clear();
    run_ = std::make_unique<Run>(replay_, reading ? &marks_ : nullptr, options_, context_);
    if (const int refused = run_->session.Open(run_->err); refused != 0) {
        // The message is copied out before the reset, since the stream lives in the run.
        failure_ = path_ + ": the recorded level does not load: " + run_->err.str();
        run_.reset();
        phase_ = Phase::Failed;
        return;
    }
    owed_ = 0.0;
    phase_ = reading ? Phase::Reading : Phase::Watching;
}

// Plays up to `frames` frames and handles the end of the run. The count returned leaves out the
// call that found the run over.
long long ReplayWatch::PlayFrames(long long frames) {
    if (!run_ || run_->ended) return 0;
    long long played = 0;
    while (played < frames) {
        if (!run_->session.PlayFrame(run_->err)) {
            // Marks the run ended so that a later call neither plays it on nor closes it a second
            // time.
            run_->ended = true;
            run_->status = run_->session.Close(run_->err);
            break;
        }
        ++played;
    }
    if (!run_->ended) return played;
    if (run_->status != 0) {
        failure_ = path_ + ": " + run_->err.str();
        phase_ = Phase::Failed;
    } else if (phase_ == Phase::Reading) {
        // Stable, so marks on the same frame keep the order in which they happened.
        std::stable_sort(marks_.begin(), marks_.end(), [](const WatchMark& a, const WatchMark& b) { return a.frame < b.frame; });
        // Replaces run_ and sets the phase to Watching or Failed, so nothing after this may rely
        // on the old run.
        StartRun(false);
    } else {
        phase_ = Phase::Ended;
    }
    return played;
}

long long ReplayWatch::Work(long long budget) {
    switch (phase_) {
        case Phase::Reading: return PlayFrames(budget);
        case Phase::Seeking: {
            // Limited to the frames still missing, so the jump stops exactly on its target.
            const long long played = PlayFrames(std::min(budget, target_ - frame()));
            // PlayFrames may have moved the phase to Ended or Failed, which must not be
            // overwritten.
            if (phase_ == Phase::Seeking && frame() >= target_) phase_ = Phase::Watching;
            return played;
        }
        case Phase::Watching: return paused_ ? 0 : PlayFrames(budget);
        case Phase::Ended:
        case Phase::Failed: return 0;
    }
    return 0;
}

long long ReplayWatch::Advance(double wallSeconds, long long maxFrames) {
    if (phase_ != Phase::Watching) return Work(maxFrames);
    if (paused_) {
        // Clears the leftover fraction, so resuming starts with nothing owed.
        owed_ = 0.0;
        return 0;
    }
    // With 1/30 s passed, speed 2 and a frame time of 1/60 s, 4 frames are owed. At speed 0.5 and
    // 1/60 s per call, half a frame is owed each time, so one plays on every second call.
    owed_ += wallSeconds * speed_ / static_cast<double>(replay_.settings.frameTime);
    // A whole frame owed is due now; what a slow frame could not play is dropped, so
    // the watch never races to catch up.
    const long long due = static_cast<long long>(std::floor(owed_ + 1e-6));
    const long long frames = std::min(due, maxFrames);
    // Takes off all that was due, not just what is played: 10 due with a limit of 4 drops 6, and
    // only the fraction carries over.
    owed_ -= static_cast<double>(due);
    return PlayFrames(frames);
}

void ReplayWatch::Seek(long long frame) {
    if (phase_ == Phase::Reading || phase_ == Phase::Failed) return;
    target_ = std::clamp<long long>(frame, 0, replay_.finalFrame);
    // A run can't go backwards. From frame 500, a jump to 800 plays 300 more frames, while a jump
    // to 200 builds a new run and plays 200.
    if (!run_ || run_->ended || target_ < this->frame()) StartRun(false);
    if (phase_ == Phase::Failed) return;
    // Read after the possible rebuild, so progress() counts from 0 when the run starts over. The
    // paused flag is untouched, so a jump made while paused lands paused.
    jumpFrom_ = this->frame();
    phase_ = target_ > jumpFrom_ ? Phase::Seeking : Phase::Watching;
}

long long ReplayWatch::JumpFrame(const WatchMark& mark) const {
    const long long lead = std::llround(kLeadSeconds / static_cast<double>(replay_.settings.frameTime));
    // At 1/60 s a mark at 300 gives 240, and one at 30 gives 0.
    return std::max<long long>(0, mark.frame - lead);
}

std::optional<WatchMark> ReplayWatch::PreviousMark() const {
    // Half a second of slack: pressed again right after a jump, it goes one further back.
    const long long slack = std::llround(0.5 / static_cast<double>(replay_.settings.frameTime));
    const long long now = frame();
    // With marks at 300 and 600, jumps land on 240 and 540 and the slack is 30 frames. At frame
    // 550 the later mark is still too near (570), so the one at 300 is returned; from 571 on it is
    // the one at 600.
    for (auto it = marks_.rbegin(); it != marks_.rend(); ++it)
        if (JumpFrame(*it) + slack < now) return *it;
    return std::nullopt;
}

std::optional<WatchMark> ReplayWatch::NextMark() const {
    const long long now = frame();
    // Compares landing frames, not the marks' own: after landing on 240 for the mark at 300, the
    // next press moves on to 600 instead of repeating 300.
    for (const WatchMark& m : marks_)
        if (JumpFrame(m) > now) return m;
    return std::nullopt;
}

double ReplayWatch::progress() const {
    if (phase_ == Phase::Reading)
        return replay_.finalFrame > 0 ? static_cast<double>(frame()) / static_cast<double>(replay_.finalFrame) : 1.0;
    // The second test also keeps the division below from dividing by zero.
    if (phase_ == Phase::Seeking && target_ > jumpFrom_)
        return static_cast<double>(frame() - jumpFrom_) / static_cast<double>(target_ - jumpFrom_);
    return 1.0;
}

long long ReplayWatch::frame() const { return run_ ? run_->session.run().Frame() : 0; }

eng::Engine* ReplayWatch::engine() const {
    // Withheld while reading or jumping, so the frames rushed through are not shown.
    if (!run_ || phase_ == Phase::Reading || phase_ == Phase::Seeking || phase_ == Phase::Failed) return nullptr;
    return &run_->session.engine();
}

uint64_t ReplayWatch::StateDigest() const { return run_ ? sim::StateHash(run_->session.engine()) : 0; }

// Belongs to the current run, so a rebuild by Seek starts the check afresh.
std::optional<sim::ReplayDivergence> ReplayWatch::divergence() const {
    if (!run_) return std::nullopt;
    return run_->driver.player.divergence();
}

}  // namespace watch
