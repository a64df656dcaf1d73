/*
 * Plays a replay headless with a recorder listening and writes what it heard as an HTML page.
 * RunReplayReport loads the replay, runs the level with a ReportingPlayer as its driver, and then
 * asks that driver for the divergence and the report. The page is written last, after each reason
 * to refuse has been ruled out, so a refused replay leaves no page behind.
 */
#include "tools/replay_report.h"

#include <memory>
#include <optional>
#include <ostream>
#include <sstream>

#include "report/report_html.h"
#include "report/run_report_recorder.h"
#include "report/svg_chart.h"
#include "sim/replay.h"
#include "tools/replay_command.h"

namespace tools {

namespace {

// The replay's own player, with the report listening from the level's start.
class ReportingPlayer : public headless::LevelDriver {
public:
    // Hands each driver call on to the real player, so the replay takes its course as in the plain
    // check; the recorder is added around it in Begin and End.
    explicit ReportingPlayer(const sim::Replay& replay) : player_(replay) {}

    void Begin(headless::LevelRun& run) override {
        // Made before the player begins, so that events set off by the player's own Begin are
        // heard as well.
        recorder_ = std::make_unique<report::RunReportRecorder>(run.engine());
        player_.Begin(run);
    }
    void BeforeFrame(headless::LevelRun& run) override { player_.BeforeFrame(run); }
    void AfterFrame(headless::LevelRun& run) override { player_.AfterFrame(run); }
    bool Finished(headless::LevelRun& run) override { return player_.Finished(run); }
    void End(headless::LevelRun& run, int status) override {
        // The player ends first, while the recorder still listens; the report is taken after that.
        // The test covers an End without a Begin, where report_ stays empty.
        player_.End(run, status);
        // Taken while the engine is there; the recorder's listening ends with it.
        if (recorder_) report_ = recorder_->report();
        recorder_.reset();
    }

    const sim::ReplayPlayer& player() const { return player_; }
    const std::optional<report::RunReport>& report() const { return report_; }

private:
    sim::ReplayPlayer player_;
    std::unique_ptr<report::RunReportRecorder> recorder_;
    // Empty until End has run with a recorder. RunReplayReport reads an empty one as a run that
    // did not start.
    std::optional<report::RunReport> report_;
};

}  // namespace

// Nothing is played until the file has loaded and its version matches. Status 2 stands for a
// replay that cannot be used here, 1 for one that failed while playing or writing.
int RunReplayReport(const std::string& path, const std::string& htmlPath, const headless::LevelRunContext& context,
                    std::ostream& out, std::ostream& err) {
    std::optional<sim::Replay> loaded = LoadReplayOrTell(path, err);
    if (!loaded) return 2;
    sim::Replay& replay = *loaded;
    // A report of a run that may play differently here would show another run.
    if (const std::string mismatch = replay.VersionMismatch(); !mismatch.empty()) {
        err << "tarnwick replay: " << path << ": " << mismatch << "; no report is written\n";
        return 2;
    }
    const headless::LevelRunOptions o = sim::ReplayRunOptions(replay, path);
    const headless::LevelRunContext ctx = sim::ReplayRunContext(replay, context);
    ReportingPlayer player(replay);
    std::ostringstream runErr;
    const int status = headless::RunLevel(o, ctx, player, runErr);
    if (status == 2) {
        err << "tarnwick replay: " << path << ": the recorded level does not load: " << runErr.str();
        return 2;
    }
    // Asked before the report, because a run that parted from its recording can still have filled
    // one in End.
    if (const auto& d = player.player().divergence()) {
        err << "tarnwick replay: " << path << ": parted from the recording at frame " << d->frame << ": " << d->what
            << " differs; no report is written\n";
        if (!runErr.str().empty()) err << runErr.str();
        return 1;
    }
    if (!player.report()) {
        err << "tarnwick replay: " << path << ": the run did not start; no report is written\n" << runErr.str();
        return 1;
    }
    // A replay of level 3 with seed 7 gets the heading "PATH: level 3, seed 7, recorded by SOURCE,
    // tarnwick VERSION"; an endless one has "endless" in place of the level.
    const std::string heading = path + ": " +
                                (replay.settings.endless ? std::string("endless")
                                                         : "level " + std::to_string(replay.settings.level)) +
                                ", seed " + std::to_string(replay.settings.seed) + ", recorded by " +
                                replay.settings.source + ", tarnwick " + replay.gameVersion;
    // Building the page and writing it share the try block, so a failure of either is told and
    // gives 1.
    try {
        report::svg::WriteFile(htmlPath, report::RunReportHtml(*player.report(), heading));
    } catch (const std::exception& e) {
        err << "tarnwick replay: " << e.what() << "\n";
        return 1;
    }
    out << "replay " << path << ": the report is in " << htmlPath << " (outcome " << replay.outcome << ", "
        << player.report()->kills << " kills)\n";
    return 0;
}

}  // namespace tools
