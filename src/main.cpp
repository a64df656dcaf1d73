// tarnwick: the game's one executable. Without a subcommand it plays the game
// (headless with --headless); subcommands are tools around it.
#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/design_data_checks.h"
#include "app/game_app.h"
#include "app/windowed_game.h"
#include "levels/scene_index.h"
#include "persistence/storage_setup.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/desktop_settings.h"
#include "platform/core/settings.h"
#include "platform/core/startup_clock.h"
#include "platform/crash/crash_handler.h"
#include "platform/net/http_server.h"
#include "headless/level_run.h"
#include "headless/level_script.h"
#include "levels/level_data.h"
#include "services/time_service_stand_in.h"
#include "sim/replay.h"
#include "tools/ad_check.h"
#include "tools/command.h"
#include "tools/command_line.h"
#include "tools/level_command.h"
#include "tools/notifications_command.h"
#include "tools/physics_check.h"
#include "tools/prefs_command.h"
#include "tools/replay_command.h"
#include "tools/serve_time_command.h"
#include "tools/sim_command.h"
#include "tools/sound_commands.h"
#include "tools/ui_dump.h"

namespace {

struct Options {
    std::string dataDir;
    std::string configFile;
    std::vector<std::string> overrides;
    bool headless = false;
    int frames = -1;
    double seconds = -1.0;
    float frameTime = 1.0f / 60.0f;
    long long seed = -1;
    bool quiet = false;
    bool fullscreen = false;
    std::string screenshot;
    bool frameTimeGiven = false;
    int stress = 0;
    std::string script;     // --script: the window plays a level script
    std::string levelFile;  // with --script
    int level = 1;
};

std::atomic<bool> g_stop{false};
// The handler does nothing but set the flag. The loops in RunGame and RunServeTime poll it, so the
// shutdown code runs in normal context and not inside the signal handler.
void OnSignal(int) { g_stop = true; }

// The subcommands, in the order --help lists them.
template <class... C>
std::vector<std::unique_ptr<tools::Command>> CommandTable() {
    std::vector<std::unique_ptr<tools::Command>> table;
    (table.push_back(std::make_unique<C>()), ...);
    return table;
}

// What the parser cannot see: the settings file named must be there (the default
// one may be absent), --set needs its '='.
void CheckOptions(const Options& o, bool configGiven) {
    if (configGiven) {
        std::error_code ec;
        if (!std::filesystem::exists(o.configFile, ec))
            throw tools::UsageError("tarnwick: --config expects a settings file, and '" + o.configFile +
                                    "' does not exist");
        if (std::filesystem::is_directory(o.configFile, ec))
            throw tools::UsageError("tarnwick: --config expects a settings file, and '" + o.configFile +
                                    "' is a folder");
    }
    for (const std::string& kv : o.overrides) {
        size_t eq = kv.find('=');
        if (eq == std::string::npos || eq == 0) throw tools::UsageError("tarnwick: --set expects KEY=VALUE, got '" + kv + "'");
    }
}

// A script and a level file that cannot be played, and a day the event month does
// not have, are usage errors found before the window opens.
void CheckScriptOptions(const Options& o) {
    try {
        (void)LevelScript::Load(o.script);
        if (!o.levelFile.empty()) headless::CheckLevelFile(o.levelFile, false);
    } catch (const std::exception& e) {
        throw tools::UsageError(std::string("tarnwick: ") + e.what());
    }
    const int count = static_cast<int>(LevelDataFiles::LoadLevels().levels.size());
    if (o.level > count)
        throw tools::UsageError("tarnwick: there is no level " + std::to_string(o.level) + ": the levels are 1 to " +
                                std::to_string(count));
}

void ApplySettings(const Options& o) {
    eng::Settings& s = eng::Settings::Global();
    s.LoadFile(o.configFile.empty() ? eng::Settings::DefaultConfigFile() : o.configFile);
    for (const std::string& kv : o.overrides) {
        size_t eq = kv.find('=');
        s.Set(kv.substr(0, eq), kv.substr(eq + 1));
    }
    if (!o.dataDir.empty()) s.Set("data_dir", o.dataDir);
}

// The sections of --help after the options, in the form help2man turns into the
// man page's FILES, ENVIRONMENT and EXIT STATUS.
std::string HelpSections() {
    return R"(Files:
  $XDG_CONFIG_HOME/tarnwick/settings.json (default ~/.config/tarnwick/)
      The settings file (JSON; --config FILE reads another). The window's size
      and place are kept beside it in window.json.
  $XDG_DATA_HOME/tarnwick/ (default ~/.local/share/tarnwick/), or --data-dir DIR
      Saved progress (preferences.db), the notification schedule
      (notifications.json) and screenshots/ (F12 writes a PNG file there).
  $XDG_STATE_HOME/tarnwick/tarnwick.log (default ~/.local/state/tarnwick/)
      The log (older runs in tarnwick.1.log, ...; the setting log_dir names
      another folder); a crash leaves a crash note crash-*.txt beside it.
  $XDG_CONFIG_HOME/tarnwick/gamecontrollerdb.txt
      Extra gamepad mappings, read at start when present.
  <prefix>/share/tarnwick/data/
      The game's design data, beside the installed program (the setting
      assets_dir names another folder).

Environment:
  TARNWICK_<KEY>
      Any setting, its key in upper case with '.' as '_' (TARNWICK_DATA_DIR,
      TARNWICK_AUDIO_BACKEND, TARNWICK_NET_TIME_HOST); it wins over the settings
      file, and --set KEY=VALUE wins over it.
  XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_STATE_HOME, HOME
      Where the files above live.
  DISPLAY, WAYLAND_DISPLAY, SDL_VIDEODRIVER
      The display the window opens on.

Exit status:
  0   Done.
  1   A runtime error (the message says what failed); sim: a run failed;
      replay: the replay parted from its recording (--watch: or is of another
      version or data, and was not played); prefs: the entry was not
      changed; physics: a ball did not come to rest; ads: no ad loaded;
      level: writes to the stored progress failed during the run.
  2   A usage error: an unknown option, a missing or malformed value, options
      that exclude each other (one line on stderr names the option and what it
      expects); level and sim: a bad script or level file; replay: no readable
      replay; sounds: no such sound or no sound device.
  3   Bad design data (the message names the file, the entry and the field);
      level: the safety limit (--max-seconds) ended the run first.
)";
}

// "auto" is silent when headless (frames then run faster than the clock) and the
// sound device otherwise.
std::string AudioBackendName(bool headless) {
    std::string name = eng::Settings::Global().GetString("audio.backend", "auto");
    // Only "auto" depends on headless. A backend named in the settings is passed on unchanged,
    // even without a window.
    if (name == "auto") return headless ? "silent" : "openal";
    return name;
}

int RunGame(const Options& o) {
    if (o.quiet) eng::Log::SetConsoleEnabled(false);
    eng::Log::OpenFileFromSettings(eng::Settings::Global());
    uint64_t seed = o.seed >= 0 ? static_cast<uint64_t>(o.seed)
                                : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    eng::Random::InitState(seed);

    eng::Engine engine;
    // The desktop settings: each damaged value is reported once and its default used.
    eng::DesktopSettings::LoadCurrent();
    // The window opens beside the main thread from here, unseen until the game starts:
    // bad design data or a store that cannot be opened stop the start before it shows,
    // and without a display the start stops with its message before a frame is drawn
    // (RunWindowed).
    app::WindowedOptions wo{o.configFile.empty() ? eng::Settings::DefaultConfigFile() : o.configFile, o.fullscreen,
                            o.frames, o.seconds,
                            o.frameTimeGiven || !o.screenshot.empty() || !o.script.empty() ? o.frameTime : 0.0f,
                            o.screenshot, o.stress, {}, {}};
    std::unique_ptr<eng::FrontEndOpening> opening = o.headless ? nullptr : app::OpenWindow(engine, wo);
    // After the opening has started the window system: no worker allocates while it may fork.
    std::shared_future<SoundTable> sounds = app::PrepareSoundTable();
    // Bad content refuses the start with a message naming file, entry and field.
    {
        eng::StartupClock::Scope t("design data check");
        if (!app::CheckDesignData(std::cerr)) return 3;
    }
    std::string dataDir = eng::Settings::Global().DataDir();
    // Stored progress first: a store that cannot be opened stops the start with its message.
    // A stress run plays on a store in memory and asks a local stand-in for the time.
    eng::HttpServer stressTime;
    if (o.stress > 0) {
        sim::InstallMemoryStore({});
        TimeServiceStandIn().Install(stressTime);
        stressTime.Start(0);
        eng::Settings::Global().Set("net.time_host", stressTime.baseUrl());
        eng::Settings::Global().Set("net.trace_hosts", stressTime.baseUrl());
        eng::Settings::Global().Set("net.reachability", "online");
    } else {
        eng::StartupClock::Scope t("store");
        StorageSetup::OpenForGame(dataDir);
    }

    // A script's run: the level runner's start and actions, the window's frames.
    std::unique_ptr<headless::WindowScriptRun> scripted;
    LevelScript script;
    if (!o.script.empty()) {
        script = LevelScript::Load(o.script);
        headless::LevelRunOptions lo;
        lo.level = o.level;
        lo.script = o.script;
        lo.levelFile = o.levelFile;
        scripted = std::make_unique<headless::WindowScriptRun>(engine, lo, script, o.seed);
        wo.started = [&scripted] { scripted->Start(); };
        wo.afterTick = [&scripted] { return scripted->AfterFrame(); };
    }
    eng::AudioSystem::Install(engine, AudioBackendName(o.headless));
    {
        eng::StartupClock::Scope t("register scenes");
        app::RegisterScenes(engine, sounds);
    }
    eng::DesktopSettings::Current().ApplyTo(engine);
    app::RegisterAdvertising(engine, o.headless);
    if (opening) {
        std::unique_ptr<eng::FrontEnd> front;
        int rc = app::RunWindowed(engine, *opening, wo, front);
        engine.Quit();
        eng::Log::Infof("Ran {} frames ({:.2f} s of game time)", engine.time().frameCount, engine.time().time);
        return rc;
    }

    int frames = o.frames;
    double seconds = o.seconds;
    engine.LoadSceneNow(kStartupScene);
    if (frames >= 0) engine.RunFrames(frames, o.frameTime);
    if (seconds >= 0.0) engine.RunSeconds(seconds, o.frameTime);
    if (frames < 0 && seconds < 0.0) {
        // Headless without a bound runs until something quits or a signal arrives.
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        while (!engine.quitRequested() && !g_stop) engine.Tick(o.frameTime);
    }
    engine.Quit();
    eng::Log::Infof("Ran {} frames ({:.2f} s of game time)", engine.time().frameCount, engine.time().time);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    eng::StartupClock::Begin();
    // First, so that a crash anywhere leaves a note; the folder follows the settings below.
    eng::CrashHandler::Install(std::string("tarnwick ") + TARNWICK_VERSION, eng::Settings::Global().LogDir());
    // Under a file-size limit (ulimit -f) a write past it would kill the game with no
    // word; ignored, the write fails with EFBIG and is handled as a full disk is.
    std::signal(SIGXFSZ, SIG_IGN);
    CLI::App cli{"Tarnwick: a single-player 3D action game", "tarnwick"};
    // Before any subcommand: each takes the formatter over from here.
    cli.formatter(std::make_shared<tools::HelpFormatter>());
    cli.set_version_flag("--version", std::string("tarnwick ") + TARNWICK_VERSION);
    Options o;
    cli.add_option("--data-dir", o.dataDir, "Folder for saved progress and screenshots")->type_name("DIR");
    auto* config = cli.add_option("--config", o.configFile, "Settings file (JSON)")->type_name("FILE");
    cli.add_option("--set", o.overrides, "Override a setting: KEY=VALUE (repeatable)")->type_name("KEY=VALUE");
    auto* headless = cli.add_flag("--headless", o.headless, "Run without a window (not with --fullscreen)");
    auto* frames = tools::AddWholeNumber(cli, "--frames", o.frames, "Number of frames to run (not with --seconds)", 0);
    auto* seconds = tools::AddDecimal(cli, "--seconds", o.seconds, "Seconds of frame time to run (not with --frames)", 0.0, false);
    auto* frameTime = tools::AddDecimal(cli, "--frame-time", o.frameTime,
                                        "Fixed frame time in seconds (a window measures it otherwise)", 0.0, true);
    auto* fullscreen = cli.add_flag("--fullscreen", o.fullscreen, "Open the window fullscreen (F11 toggles; not with --headless)");
    auto* screenshot =
        cli.add_option("--screenshot", o.screenshot, "Write the last frame (see --frames) to FILE.png and exit")
            ->type_name("FILE");
    tools::AddWholeNumber(cli, "--seed", o.seed, "Seed of the random source", 0);
    cli.add_flag("--quiet", o.quiet, "No log on the terminal");
    auto* stress = tools::AddWholeNumber(cli, "--stress", o.stress,
                                         "Play map 0 in the window with N enemies chasing the hero (F3: the frame time)", 1,
                                         20000);
    auto* script = cli.add_option("--script", o.script,
                                  "Play a level script in the window (the format of tarnwick level; it ends the run)")
                       ->type_name("FILE");
    auto* levelFile = cli.add_option("--level-file", o.levelFile, "With --script: play this level file")->type_name("FILE");
    auto* level = tools::AddWholeNumber(cli, "--level", o.level, "With --script: the level number (default 1)", 1);
    frames->excludes(seconds);
    script->excludes(stress);
    fullscreen->excludes(headless);
    const std::vector<std::unique_ptr<tools::Command>> commands =
        CommandTable<tools::AdsCommand, tools::UICommand, tools::SoundsCommand, tools::ServeTimeCommand,
                     tools::PrefsCommand, tools::NotificationsCommand, tools::PhysicsCommand, tools::LevelCommand,
                     tools::SimCommand, tools::ReplayCommand>();
    std::vector<CLI::App*> subcommands;
    for (const auto& command : commands) subcommands.push_back(command->Add(cli));
    cli.require_subcommand(0, 1);
    // After the subcommands, which would each copy it: their pages point here instead.
    cli.footer(HelpSections());
    tools::RefuseOptionsAsValues(cli);

    if (std::optional<int> status = tools::ParseCommandLine(cli, argc, argv)) return *status;
    o.frameTimeGiven = frameTime->count() > 0;
    try {
        CheckOptions(o, config->count() > 0);
        if (screenshot->count() > 0 && o.headless)
            throw tools::UsageError("tarnwick: --screenshot needs the window; leave out --headless");
        if (script->count() > 0 && o.headless)
            throw tools::UsageError(
                "tarnwick: --script needs the window; leave out --headless (tarnwick level plays a script headless)");
        if ((level->count() > 0 || levelFile->count() > 0) && script->count() == 0)
            throw tools::UsageError(std::string("tarnwick: ") + (level->count() > 0 ? "--level" : "--level-file") +
                                    " needs --script FILE");
        if (stress->count() > 0 && o.headless)
            throw tools::UsageError(
                "tarnwick: --stress needs the window; leave out --headless (tarnwick sim --stress N plays it headless)");
    } catch (const tools::UsageError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return tools::kUsageStatus;
    }
    // With a script the shot is of the frame where the script's `until` holds.
    if (screenshot->count() > 0 && o.frames < 0 && o.seconds < 0.0 && script->count() == 0) o.frames = 1;
    try {
        ApplySettings(o);
        eng::CrashHandler::SetFolder(eng::Settings::Global().LogDir());
        if (script->count() > 0) CheckScriptOptions(o);
        for (size_t i = 0; i < commands.size(); ++i)
            if (subcommands[i]->parsed())
                return commands[i]->Run({o.frameTime, o.seed, o.quiet, o.configFile, o.fullscreen, o.frames, o.seconds,
                                         o.frameTimeGiven, o.screenshot, o.headless});
        return RunGame(o);
    } catch (const tools::UsageError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return tools::kUsageStatus;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarnwick: %s\n", e.what());
        return 1;
    }
}
