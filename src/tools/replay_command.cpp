/*
 * Plays a recorded run again and says whether it came out the same, and sends the other two replay
 * modes on their way. Add binds the options to statics that Run reads after parsing; Run then goes
 * to the window, the HTML report or the plain check in RunReplay. The modes share
 * LoadReplayOrTell, which turns an unreadable file into a message and an empty result.
 */
#include "tools/replay_command.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <sstream>

#include "sim/replay.h"
#include "tools/command_line.h"
#include "tools/replay_report.h"
#include "tools/replay_watch.h"

namespace tools {

namespace {

// CLI11 writes through the reference it is given, so the text must outlive Add. The static keeps
// it until Run reads it.
std::string& File() {
    static std::string file;
    return file;
}

// Empty means that no report was asked for.
std::string& ReportFile() {
    static std::string file;
    return file;
}

}  // namespace

CLI::App* ReplayCommand::Add(CLI::App& cli) {
    CLI::App* sub = cli.add_subcommand("replay", "Play a recorded run again and check that it comes out the same");
    sub->add_option("FILE", File(), "A replay of tarnwick level --record or tarnwick sim --record")->required();
    AddWatchOptions(*sub);
    sub->add_option("--report", ReportFile(),
                    "Write the run's report (damage, vitals, kills, coins, level-ups) to this HTML file instead of "
                    "checking the digests; a replay of another version or data is refused");
    sub->fallthrough();
    return sub;
}

int ReplayCommand::Run(const CommandContext& context) {
    OpenLog(context);
    // Refused before the file is touched, since each of the two options replaces the plain check
    // with a mode of its own.
    if (WatchRequested() && !ReportFile().empty())
        throw UsageError("tarnwick replay: --watch and --report cannot be used together");
    if (WatchRequested()) return RunWatch(File(), context, std::cout, std::cerr);
    if (!ReportFile().empty())
        return RunReplayReport(File(), ReportFile(), {context.frameTime, context.seed, context.quiet, {}}, std::cout,
                               std::cerr);
    return RunReplay(File(), {context.frameTime, context.seed, context.quiet, {}}, std::cout, std::cerr);
}

// Turns only a ReplayError into a message; other exceptions pass through to the caller.
std::optional<sim::Replay> LoadReplayOrTell(const std::string& path, std::ostream& err) {
    try {
        return sim::Replay::Load(path);
    } catch (const sim::ReplayError& e) {
        err << "tarnwick replay: " << e.what() << "\n";
        return std::nullopt;
    }
}

// The verdict comes from the player's divergence, not from the level's own exit status: of that,
// only 2 is looked at. A replay of another version is still played here, with a warning first,
// while the report and the window refuse it.
int RunReplay(const std::string& path, const headless::LevelRunContext& context, std::ostream& out, std::ostream& err) {
    std::optional<sim::Replay> loaded = LoadReplayOrTell(path, err);
    if (!loaded) return 2;
    sim::Replay& replay = *loaded;
    const std::string mismatch = replay.VersionMismatch();
    if (!mismatch.empty()) err << "tarnwick replay: " << path << ": " << mismatch << "\n";

    const headless::LevelRunOptions o = sim::ReplayRunOptions(replay, path);
    const headless::LevelRunContext ctx = sim::ReplayRunContext(replay, context);
    sim::ReplayPlayer player(replay);
    // The run's messages are held back, so that they can follow this command's own line or be left
    // out when the replay matches.
    std::ostringstream runErr;
    const int status = headless::RunLevel(o, ctx, player, runErr);
    if (status == 2) {
        err << "tarnwick replay: " << path << ": the recorded level does not load: " << runErr.str();
        return 2;
    }
    char when[64];
    if (const auto& d = player.divergence()) {
        std::snprintf(when, sizeof when, "%.4f", d->seconds);
        out << "replay " << path << ": parted from the recording at frame " << d->frame << " (t = " << when
            << " s): " << d->what << " differs" << (mismatch.empty() ? "" : " (recorded by another version)") << "\n";
        if (!runErr.str().empty()) err << runErr.str();
        return 1;
    }
    // The run's length is frames times the step: 3600 frames at 1/60 s print as 60.00.
    std::snprintf(when, sizeof when, "%.2f", static_cast<double>(player.framesPlayed()) * ctx.frameTime);
    out << "replay " << path << ": the same to the end: " << player.framesPlayed() << " frames (" << when
        << " s), outcome " << replay.outcome << "\n";
    return 0;
}

}  // namespace tools
