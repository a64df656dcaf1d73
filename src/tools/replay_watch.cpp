/*
 * Reads the options of the replay window and opens it on a loaded replay. AddWatchOptions binds
 * them to one static WatchOptions, which WatchRequested and RunWatch read after parsing. RunWatch
 * makes its checks first and hands over to the watch window last, so a refusal comes before a
 * window opens.
 */
#include "tools/replay_watch.h"

#include <CLI/CLI.hpp>

#include <ostream>

#include "platform/core/settings.h"
#include "sim/replay.h"
#include "tools/replay_command.h"
#include "tools/command_line.h"
#include "watch/replay_watch.h"
#include "watch/watch_window.h"

namespace tools {

namespace {

struct WatchOptions {
    bool watch = false;
    // Kept as text until RunWatch, where ReadSpeed matches it against the names of the speeds.
    std::string speed = "1";
    double from = 0.0;
    CLI::Option* speedOption = nullptr;
    CLI::Option* fromOption = nullptr;
};

WatchOptions& Options() {
    static WatchOptions o;
    return o;
}

// Matches names, not numbers: "2" and "2x" both give 2.0, but "2.0" is refused. Whole speeds are
// named by their integer part, and a speed below 1 is named "0.5", so the table can hold just one
// such speed.
double ReadSpeed(const std::string& text) {
    for (double s : watch::ReplayWatch::kSpeeds) {
        const std::string name = s < 1.0 ? "0.5" : std::to_string(static_cast<int>(s));
        if (text == name || text == name + "x") return s;
    }
    throw UsageError("tarnwick replay: --speed expects 0.5, 1, 2, 4 or 8, got '" + text + "'");
}

}  // namespace

void AddWatchOptions(CLI::App& replay) {
    WatchOptions& o = Options();
    CLI::Option* watch = replay.add_flag("--watch", o.watch, "Play the replay in the window (play, pause, speeds, a timeline to jump by)");
    o.speedOption = replay.add_option("--speed", o.speed, "With --watch: the speed at the start: 0.5, 1, 2, 4 or 8")
                        ->type_name("X");
    o.fromOption = AddDecimal(replay, "--from", o.from, "With --watch: start at this moment of the run", 0.0, false);
    // Without --watch these two are refused by the parser, so they cannot be given and silently
    // ignored.
    o.speedOption->needs(watch);
    o.fromOption->needs(watch);
}

bool WatchRequested() { return Options().watch; }

int RunWatch(const std::string& path, const CommandContext& context, std::ostream& out, std::ostream& err) {
    const WatchOptions& o = Options();
    // Checked before the file is read: the two options contradict each other whatever the replay
    // holds.
    if (context.headless)
        throw UsageError("tarnwick replay: --watch needs the window; leave out --headless (without --watch the replay "
                         "is checked headless)");
    std::optional<sim::Replay> loaded = LoadReplayOrTell(path, err);
    if (!loaded) return kUsageStatus;
    sim::Replay& replay = *loaded;
    // Played by another build or on other data it would part from its recording
    // somewhere: not shown at all rather than shown wrong.
    if (const std::string mismatch = replay.VersionMismatch(); !mismatch.empty()) {
        err << "tarnwick replay: " << path << ": " << mismatch << "; --watch plays only a replay of this version and data\n";
        return 1;
    }
    watch::WatchWindowOptions w;
    w.speed = ReadSpeed(o.speed);
    w.fromSeconds = o.from;
    // The end is the last frame times the recorded step: 3600 frames at 1/60 s end at about 60 s,
    // so --from 75 is refused. The comparison is strict, so the end itself is allowed.
    if (o.from > static_cast<double>(replay.finalFrame) * static_cast<double>(replay.settings.frameTime))
        throw UsageError("tarnwick replay: --from " + std::to_string(o.from) + " lies past the replay's end");
    w.window.settingsFile = context.configFile.empty() ? eng::Settings::DefaultConfigFile() : context.configFile;
    w.window.fullscreen = context.fullscreen;
    w.window.frames = context.frames;
    w.window.seconds = context.seconds;
    w.window.screenshot = context.screenshot;
    // The command's frame time is passed on if it was given explicitly or a screenshot is wanted;
    // otherwise the window gets 0.
    w.window.frameTime = context.frameTimeGiven || !context.screenshot.empty() ? context.frameTime : 0.0f;
    return watch::RunWatchWindow(replay, path, w, out, err);
}

}  // namespace tools
