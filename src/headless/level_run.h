#pragma once
// The headless level run: builds the game without a window at the fixed frame
// time, stores the level choice, plays the level scene frame by frame and hands
// each frame's inputs to a driver (the level command's script, the sim's bot, a
// replay). The game event log tells the run how far the game is.
//
// Exit status of RunLevel: 0 when the driver finished; 2 for a bad level file; 3
// when the safety limit (maxSeconds of the run's clock) ended the run first; 1 for
// any other failure (a click on an element that is not there, a store that cannot
// be opened, writes to the stored progress that failed during the run).
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/core/vector2.h"

namespace eng {
class Engine;
}
struct LevelScript;
struct LevelScriptAction;

namespace headless {

struct LevelRunOptions {
    int level = 1;
    bool endless = false;
    std::string script;
    std::string events;
    std::string levelFile;  // a wave table to play instead of the level's own
    // The level file's text when it comes from memory (a replay's); levelFile then
    // only names it in messages.
    std::optional<std::string> levelText;
    double maxSeconds = 3600.0;
    bool network = false;  // the configured time and IP-trace hosts instead of a local stand-in
    bool menu = false;     // start in the menu (N and --endless are not used)
    std::string record;    // write a replay of the run to this file
};

// What the game-wide options give the runner.
struct LevelRunContext {
    float frameTime = 1.0f / 60.0f;
    long long seed = -1;  // -1: 1
    bool quiet = false;
    // Installs the run's preference store; unset: the data folder's, as the game opens it.
    std::function<void()> openStore;
};


// A failure while the run is under way (exit status 1).
class RunFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the game events told the runner so far.
struct LevelRunEvents {
    bool won = false;
    bool lost = false;
    bool betweenWaves = false;  // a wave ended and the next has not started
    bool cardChoice = false;    // a level-up deals cards and none was taken yet

    void Observe(std::string_view event);
};

// One input as the runner sends it to the game, for recordings: a pointer event, or
// a script statement that acts on the run around the pointer ("coin 5", "next-wave").
struct LevelInputEvent {
    enum class Kind { Press, Move, Release, Action };
    Kind kind = Kind::Press;
    eng::Vector2 at{};
    std::string action;  // Action: the statement without its "at T"
};

// The run as its driver sees it: the engine, the run's clock, and the inputs a
// player has (the finger on the joystick, clicks on named UI elements), plus the
// script's actions on the run. Every input goes through here, so it can be recorded.
class LevelRun {
public:
    explicit LevelRun(eng::Engine& engine);

    eng::Engine& engine() const { return engine_; }
    // Seconds of the run's clock (unscaled, since the level scene was built).
    double Now() const;
    // Frames played since the level scene was built.
    long long Frame() const { return frame_; }
    const LevelRunEvents& events() const { return events_; }
    LevelRunEvents& events() { return events_; }

    // The finger holds the joystick at (x, y), each in -1..1: a press where the touch
    // zone is, then a drag next frame; while held, a new value moves the finger.
    void HoldJoystick(float x, float y);
    void ReleaseJoystick();
    bool joystickHeld() const { return held_; }
    // A press and a release at the centre of the active UI element `name` (whatever
    // is on top there takes it). Throws RunFailure (`what` first) when there is none.
    void Click(std::string_view name, const std::string& what = {});
    // The raw pointer, for replays.
    void Press(eng::Vector2 at);
    void Move(eng::Vector2 at);
    void Release(eng::Vector2 at);
    // A script statement other than joystick, release, click and dump-ui.
    void Apply(const LevelScriptAction& action);
    // The script's quit action has run (the engine was told to quit).
    bool quit() const { return quit_; }

    // Sees every input sent (the recorder).
    std::function<void(const LevelInputEvent&)> onInput;

    // The runner's own: the frame before the first pending joystick drag, a frame played.
    void BeginFrame();
    void FramePlayed() { ++frame_; }
    double startTime = 0.0;

private:
    void Send(const LevelInputEvent& event);

    eng::Engine& engine_;
    LevelRunEvents events_;
    long long frame_ = 0;
    bool quit_ = false;
    bool held_ = false;
    eng::Vector2 finger_{};
    std::unique_ptr<eng::Vector2> pendingMove_;
};

// Where a run's inputs come from, frame by frame: the script, the sim's bot, a replay.
class LevelDriver {
public:
    virtual ~LevelDriver() = default;
    // The level scene is built; its first frame is not played yet.
    virtual void Begin(LevelRun&) {}
    // Sends the inputs of the frame about to be played.
    virtual void BeforeFrame(LevelRun& run) = 0;
    // After each frame played.
    virtual void AfterFrame(LevelRun&) {}
    // The run is over for this driver (checked after BeforeFrame, before the frame).
    virtual bool Finished(LevelRun& run) = 0;
    // The run has ended with this exit status (0, 1 or 3); the engine is still there.
    virtual void End(LevelRun&, int /*status*/) {}
};

// Plays a level script's statements when they fall due (the level command's driver,
// and the window's with tarnwick --script); finished when its `until` holds.
class ScriptDriver : public LevelDriver {
public:
    explicit ScriptDriver(const LevelScript& script) : script_(script) {}
    // Runs every action due by now, in time and then line order.
    void BeforeFrame(LevelRun& run) override;
    bool Finished(LevelRun& run) override;

private:
    void Play(LevelRun& run, const LevelScriptAction& a);

    const LevelScript& script_;
    size_t next_ = 0;
};

// A script played in the window's engine (tarnwick --script): the same level start
// and the same actions at the same times of the run's clock as the level command,
// with the window playing the frames. Without `network`, the time and IP-trace
// answers come from the local stand-in, as for the runner.
class WindowScriptRun {
public:
    // Before the start-up scene: reads the level file (eng::DesignDataError when it is
    // bad), starts the stand-in and seeds the random source (-1: 1, as the runner).
    WindowScriptRun(eng::Engine& engine, const LevelRunOptions& options, const LevelScript& script, long long seed);
    ~WindowScriptRun();
    WindowScriptRun(const WindowScriptRun&) = delete;
    WindowScriptRun& operator=(const WindowScriptRun&) = delete;
    // After the start-up scene: stores the level choice, loads the level scene and
    // plays the actions due at its start (RunFailure when it cannot).
    void Start();
    // After each frame the window played: the next frame's actions; true once the
    // script's `until` holds (the window stops there, after its screenshot).
    bool AfterFrame();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Reads a --level-file as the runner does for a daily or an endless run (its wave
// table by the rule of data/levels.json); throws eng::DesignDataError naming the
// file, the entry and the field.
void CheckLevelFile(const std::string& path, bool endless);

// The runner's steps for a caller that plays the frames itself (the window's
// replay watch): the same build of the game and the same frame as RunLevel, which
// is Open, PlayFrame until false, Close. The session owns the engine; another
// session may be made after this one is gone (one engine is current at a time).
class LevelSession {
public:
    LevelSession(const LevelRunOptions& options, const LevelRunContext& context, LevelDriver& driver);
    ~LevelSession();  // closes an open session
    LevelSession(const LevelSession&) = delete;
    LevelSession& operator=(const LevelSession&) = delete;

    // Builds the game and loads the level (the driver's Begin). 0, or RunLevel's exit
    // status when nothing was built (a bad level file, bad design data, no store).
    // A failure after the build ends the session at once (Close gives 1).
    int Open(std::ostream& err);
    // Plays one frame (the driver's inputs, the tick, AfterFrame); false, playing
    // none, once the driver finished, at the safety limit or after a failure.
    bool PlayFrame(std::ostream& err);
    bool ended() const;
    // The driver's End and the exit status of RunLevel.
    int Close(std::ostream& err);

    // After Open returned 0.
    eng::Engine& engine() const;
    LevelRun& run() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The runner with any driver (options.script is not read). Exit status as above: 0
// when the driver finished, 3 at the safety limit, 1 for a failure (on `err`).
int RunLevel(const LevelRunOptions& options, const LevelRunContext& context, LevelDriver& driver,
             std::ostream& err);

}  // namespace headless
