/*
 * Checks the options of a level run, plays it in the headless runner with a script as driver, and
 * turns the outcome into an exit status and a line on stdout. The drivers nest: a replay recorder
 * may wrap the script's driver, and a timing wrapper goes around whichever of the two is in front.
 * Parsing writes into the command's own fields, Run works on a copy of them, and RunLevel hands
 * over to the overload that takes a driver.
 */
#include "tools/level_command.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>

#include "headless/level_script.h"
#include "levels/level_data.h"
#include "persistence/storage_setup.h"
#include "platform/core/number_text.h"
#include "platform/core/settings.h"
#include "sim/replay.h"
#include "tools/command_line.h"

namespace tools {

namespace {

using headless::LevelDriver;
using headless::LevelRun;
using headless::LevelRunContext;
using headless::LevelRunOptions;
using headless::RunFailure;
using headless::ScriptDriver;

constexpr int kBadInput = 2;

}  // namespace

CLI::App* LevelCommand::Add(CLI::App& cli) {
    // CLI11 keeps references to these fields and fills them during the parse, so the command
    // object has to outlive it.
    headless::LevelRunOptions& raw = options_;
    CLI::App* sub = cli.add_subcommand("level", "Play a level headless from a script of timed inputs");
    sub->add_option("N", level_, "Level number, a day of the event month (default 1)");
    sub->add_flag("--endless", raw.endless, "Play an endless run");
    sub->add_option("--script", raw.script, "Script of timed inputs (required)")->type_name("FILE");
    sub->add_option("--events", raw.events, "Write the game events to this file, one JSON object per line")
        ->type_name("FILE");
    sub->add_option("--level-file", raw.levelFile, "Play this level (one entry in the form of data/levels.json) instead of level N")
        ->type_name("FILE");
    AddScreenOption(*sub);
    AddDecimal(*sub, "--max-seconds", raw.maxSeconds, "Safety limit in seconds of the run's clock (default 3600)", 0.0,
               true);
    sub->add_flag("--menu", raw.menu,
                  "Start in the menu, as a launch does; the script's clicks start a level (N and --endless are not used)");
    sub->add_flag("--network", raw.network,
                  "Use the configured time and IP-trace hosts (default: a local stand-in, so a run needs no network)");
    sub->add_option("--record", raw.record, "Write a replay of the run (seed, settings, every input) to FILE")
        ->type_name("FILE");
    // Options that this subcommand does not know go up to its parent, which is what lets the
    // global options stand after "level".
    sub->fallthrough();
    return sub;
}

int LevelCommand::Run(const CommandContext& context) {
    OpenLog(context);
    LevelRunOptions o = options_;
    auto bad = [](const std::string& what) {
        std::fprintf(stderr, "tarnwick level: %s\n", what.c_str());
        return kBadInput;
    };
    // A day the event month does not have is refused as sim refuses it, before
    // anything is stored (the run would otherwise play the last day under this number).
    int count = 0;
    try {
        // The upper limit for N comes from the level data. Failing to load that is not the user's
        // input error, so it ends with 1 instead of kBadInput.
        count = static_cast<int>(LevelDataFiles::LoadLevels().levels.size());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarnwick level: %s\n", e.what());
        return 1;
    }
    const std::optional<long long> level = eng::ReadWholeNumber(level_);
    if (!level) return bad("N expects a level number from 1 to " + std::to_string(count) + ", got '" + level_ + "'");
    // With 30 levels, 1 and 30 pass while 0 and 31 are refused. The check runs with --menu and
    // --endless as well.
    if (*level < 1 || *level > count)
        return bad("there is no level " + level_ + ": the levels are 1 to " + std::to_string(count));
    o.level = static_cast<int>(*level);
    if (o.script.empty()) return bad("--script FILE is required");
    return RunLevel(o, {context.frameTime, context.seed, context.quiet, {}}, std::cout, std::cerr);
}

int RunLevel(const LevelRunOptions& o, const LevelRunContext& context, std::ostream& out, std::ostream& err) {
    // Everything that can be wrong with the input is found before the run starts.
    LevelScript script;
    try {
        script = LevelScript::Load(o.script);
    } catch (const std::exception& e) {
        err << "tarnwick level: " << e.what() << "\n";
        return kBadInput;
    }
    ScriptDriver scriptDriver(script);
    std::unique_ptr<sim::ReplayRecorder> recorder;
    // Points at the front of the driver chain: the script's driver, or the recorder around it when
    // a replay is wanted.
    LevelDriver* driver = &scriptDriver;
    // A copy, because recording replaces the openStore hook and the caller's context is const.
    LevelRunContext ctx = context;
    if (!o.record.empty()) {
        sim::ReplaySettings settings;
        settings.level = o.level;
        settings.endless = o.endless;
        settings.menu = o.menu;
        // A seed that was not given is written as 1, so the replay names a definite one.
        settings.seed = context.seed >= 0 ? context.seed : 1;
        settings.frameTime = context.frameTime;
        settings.maxSeconds = o.maxSeconds;
        settings.source = "script";
        if (!o.levelFile.empty()) {
            try {
                // Level text already in memory takes precedence over the file. The replay receives
                // the level's content, not its path.
                settings.levelFile = o.levelText ? *o.levelText : sim::ReadWholeFile(o.levelFile);
            } catch (const std::exception& e) {
                err << "tarnwick level: " << e.what() << "\n";
                return kBadInput;
            }
        }
        recorder = std::make_unique<sim::ReplayRecorder>(scriptDriver, settings);
        driver = recorder.get();
        // The caller's own hook runs if there is one, else the game's store is opened here. The
        // snapshot has to come after that, as it records the store's contents. The raw pointer
        // stays valid because the recorder lives until this function returns.
        ctx.openStore = [open = context.openStore, rec = recorder.get()] {
            if (open)
                open();
            else
                StorageSetup::OpenForGame(eng::Settings::Global().DataDir());
            rec->SnapshotStore();
        };
    }
    double end = 0.0;
    // Forwards each call and notes the run's clock whenever Finished is asked, before the inner
    // driver answers. After the run, `end` therefore holds the time of the last such question,
    // which the message below prints.
    struct EndTime : LevelDriver {
        LevelDriver& inner;
        double& end;
        EndTime(LevelDriver& i, double& e) : inner(i), end(e) {}
        void Begin(LevelRun& r) override { inner.Begin(r); }
        void BeforeFrame(LevelRun& r) override { inner.BeforeFrame(r); }
        void AfterFrame(LevelRun& r) override { inner.AfterFrame(r); }
        bool Finished(LevelRun& r) override {
            end = r.Now();
            return inner.Finished(r);
        }
        void End(LevelRun& r, int status) override { inner.End(r, status); }
    } timed(*driver, end);
    int rc = RunLevel(o, ctx, timed, err);
    if (recorder) {
        try {
            // Saved whatever the run's status, so a failed run leaves a replay too. A failed save
            // turns 0 into 1 but does not hide an earlier error status.
            recorder->Save(o.record);
        } catch (const std::exception& e) {
            err << "tarnwick level: " << e.what() << "\n";
            if (rc == 0) rc = 1;
        }
    }
    if (rc == 0) {
        if (o.menu)
            out << "menu";
        else
            out << "level " << o.level << (o.endless ? " (endless)" : "");
        // Rounded to four decimals: 12.345678 becomes 123457 / 10000 and prints as 12.3457.
        out << ": the script's end was reached at " << std::round(end * 1e4) / 1e4 << " s\n";
    }
    return rc;
}

}  // namespace tools
