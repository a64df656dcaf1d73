// tarnwick: the game's one executable. Without a subcommand it plays the game
// (headless with --headless); subcommands are tools around it.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/ad_check.h"
#include "app/design_data_checks.h"
#include "app/game_app.h"
#include "app/physics_check.h"
#include "app/ui_dump.h"
#include "app/windowed_game.h"
#include "persistence/prefs_command.h"
#include "persistence/storage_setup.h"
#include "audio/sound_commands.h"
#include "platform/audio/audio_system.h"
#include "platform/core/date_time.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/desktop_settings.h"
#include "platform/core/settings.h"
#include "platform/crash/crash_handler.h"
#include "platform/net/http_client.h"
#include "platform/net/http_server.h"
#include "platform/notifications/notification_service.h"
#include "services/time_service_stand_in.h"
#include "tools/command_line.h"
#include "tools/level_command.h"
#include "tools/replay_command.h"
#include "tools/sim_command.h"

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
};

std::atomic<bool> g_stop{false};
void OnSignal(int) { g_stop = true; }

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
      replay: the replay parted from its recording; prefs: the entry was not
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
    if (name == "auto") return headless ? "silent" : "openal";
    return name;
}

struct SoundsOptions {
    std::string exportDir;
    std::string play;
    float seconds = 0.0f;
};

CLI::App* AddSoundsCommand(CLI::App& cli, SoundsOptions& so) {
    CLI::App* sub = cli.add_subcommand("sounds", "Write the game's sounds to WAV files, or play one");
    auto* exp = sub->add_option("--export", so.exportDir, "Write NAME.wav for every sound name into DIR")->type_name("DIR");
    auto* play = sub->add_option("--play", so.play, "Play the sound NAME through the sound device (not with --export)")->type_name("NAME");
    tools::AddDecimal(*sub, "--seconds", so.seconds, "With --play: how long a looping sound plays (default: twice its length)",
                      0.0, true);
    exp->excludes(play);
    return sub;
}

int RunSounds(const SoundsOptions& so) {
    if (!so.exportDir.empty()) return sound_commands::Export(so.exportDir, std::cout, std::cerr);
    if (!so.play.empty()) return sound_commands::Play(so.play, so.seconds, std::cout, std::cerr);
    std::fprintf(stderr, "tarnwick sounds: give --export DIR or --play NAME\n");
    return 2;
}

CLI::App* AddPhysicsCommand(CLI::App& cli, app::PhysicsCheckOptions& po) {
    CLI::App* cmd = cli.add_subcommand("physics", "Drop balls onto a ground box and report where they rest");
    tools::AddWholeNumber(*cmd, "--balls", po.balls, "Number of balls (default 5)", 1, 200);
    tools::AddDecimal(*cmd, "--seconds", po.seconds, "Seconds of simulated time (default 3)", 0.0, true);
    return cmd;
}

int RunGame(const Options& o) {
    if (o.quiet) eng::Log::SetConsoleEnabled(false);
    eng::Log::OpenFileFromSettings(eng::Settings::Global());
    // Bad content refuses the start with a message naming file, entry and field.
    if (!app::CheckDesignData(std::cerr)) return 3;
    std::string dataDir = eng::Settings::Global().DataDir();
    // Stored progress first: a store that cannot be opened stops the start with its message.
    StorageSetup::OpenForGame(dataDir);

    uint64_t seed = o.seed >= 0 ? static_cast<uint64_t>(o.seed)
                                : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    eng::Random::InitState(seed);

    eng::Engine engine;
    // The desktop settings: each damaged value is reported once and its default used.
    eng::DesktopSettings::LoadCurrent();
    // The window first: without a display the start stops here with its message.
    app::WindowedOptions wo{o.configFile.empty() ? eng::Settings::DefaultConfigFile() : o.configFile, o.fullscreen,
                            o.frames, o.seconds, o.frameTimeGiven || !o.screenshot.empty() ? o.frameTime : 0.0f,
                            o.screenshot};
    std::unique_ptr<eng::FrontEnd> front = o.headless ? nullptr : app::OpenWindow(engine, wo);
    eng::AudioSystem::Install(engine, AudioBackendName(o.headless));
    app::RegisterScenes(engine);
    eng::DesktopSettings::Current().ApplyTo(engine);
    app::RegisterAdvertising(engine, o.headless);
    if (front) {
        int rc = app::RunWindowed(engine, *front, wo);
        engine.Quit();
        eng::Log::Infof("Ran {} frames ({:.2f} s of game time)", engine.time().frameCount, engine.time().time);
        return rc;
    }

    int frames = o.frames;
    double seconds = o.seconds;
    engine.LoadSceneNow(app::kStartupScene);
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

// `tarnwick ads`: shows rewarded ads in the headless game and reports each showing.
CLI::App* AddAdsCommand(CLI::App& cli, app::AdCheckOptions& a) {
    CLI::App* cmd = cli.add_subcommand("ads", "Show rewarded ads in the headless game and report what happened");
    cmd->add_option("--purpose", a.purpose, "Reward purpose (RewardAdType member)")
        ->capture_default_str()
        ->type_name("NAME")
        ->check(CLI::Validator(
            [](std::string& name) -> std::string {
                const std::vector<std::string> names = app::RewardPurposeNames();
                if (std::find(names.begin(), names.end(), name) != names.end()) return {};
                std::string list;
                for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
                throw tools::UsageError("tarnwick ads: --purpose expects a reward purpose (" + list + "), got '" +
                                        name + "'");
            },
            ""));
    tools::AddWholeNumber(*cmd, "--count", a.count, "Number of ads to show, one after the other (default 1)", 1);
    cmd->add_flag("--dump-ui", a.dumpUI, "Print the UI tree one second into each showing");
    return cmd;
}

// The headless game for the tools below: seeded (1 unless --seed), scenes and ads
// registered, the start-up scene loaded.
template <class Run>
int RunInHeadlessGame(const Options& o, Run&& run) {
    if (o.quiet) eng::Log::SetConsoleEnabled(false);
    eng::Log::OpenFileFromSettings(eng::Settings::Global());
    eng::Random::InitState(o.seed >= 0 ? static_cast<uint64_t>(o.seed) : 1);
    eng::Engine engine;
    app::RegisterScenes(engine);
    app::RegisterAdvertising(engine, /*headless=*/true);
    // Local hosts answer in the frame after the request, however fast the headless clock runs.
    eng::HttpClient::Of(engine).WaitForLocalHosts(eng::Settings::Global().GetFloat("net.headless_local_wait_seconds", 5.0f));
    engine.LoadSceneNow(app::kStartupScene);
    return run(engine);
}

int RunAdsCommand(const Options& o, app::AdCheckOptions a) {
    a.frameTime = o.frameTime;
    return RunInHeadlessGame(o, [&](eng::Engine& engine) { return app::RunAdCheck(engine, a); });
}

// `tarnwick ui`: the tree dump of the headless menu with the given toasts.
CLI::App* AddUICommand(CLI::App& cli, app::UIDumpOptions& u) {
    CLI::App* cmd = cli.add_subcommand("ui", "Print the UI tree of the headless menu, with toasts pushed");
    cmd->add_option("--toast", u.toasts, "A toast message to push (repeatable)");
    tools::AddDecimal(*cmd, "--after", u.afterSeconds, "Seconds to run after the pushes (default 1.5)", 0.0, false);
    tools::AddScreenOption(*cmd);
    return cmd;
}

int RunUICommand(const Options& o, app::UIDumpOptions u) {
    u.frameTime = o.frameTime;
    return RunInHeadlessGame(o, [&](eng::Engine& engine) { return app::RunUIDump(engine, u); });
}

// [SECTION] tarnwick serve-time: the local stand-in of the time and IP-trace services.

struct ServeTimeOptions {
    int port = 0;
    std::string at;
};

CLI::App* AddServeTime(CLI::App& cli, ServeTimeOptions& st) {
    CLI::App* sub = cli.add_subcommand("serve-time", "Serve the time service and the IP-trace endpoint on 127.0.0.1");
    sub->alias("timeserver");
    tools::AddWholeNumber(*sub, "--port", st.port, "Port to listen on (0: any free port; printed on the first line)", 0,
                          65535);
    sub->add_option("--at", st.at, "Fixed Pacific wall-clock start, e.g. 2024-07-05T22:15:30 (then advances)");
    return sub;
}

int RunServeTime(const ServeTimeOptions& st) {
    std::optional<eng::DateTime> at;
    if (!st.at.empty()) {
        at = eng::DateTime::Parse(st.at);
        if (!at)
            throw tools::UsageError("tarnwick serve-time: --at expects a date and time such as 2024-07-05T22:15:30, got '" +
                                    st.at + "'");
    }
    eng::HttpServer::Limits limits;
    limits.requestSeconds = eng::Settings::Global().GetFloat("serve_time.request_seconds", 5.0f);
    limits.workers = eng::Settings::Global().GetInt("serve_time.workers", limits.workers);
    eng::HttpServer server(limits);
    TimeServiceStandIn(at).Install(server);
    int port = server.Start(st.port);
    std::printf("%d\n", port);
    std::fflush(stdout);
    std::fprintf(stderr, "serving the time service and /cdn-cgi/trace at %s (set net.time_host and net.trace_hosts to it)\n",
                 server.baseUrl().c_str());
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    server.Stop();
    return 0;
}

// `tarnwick prefs`: inspects and edits stored progress through the game's entries.
struct PrefsOptions {
    std::string key;
    std::string value;
    bool asText = false, asInt = false, asFloat = false, asBool = false;
    CLI::App *list = nullptr, *get = nullptr, *set = nullptr, *reset = nullptr;
};

CLI::App* AddPrefsCommand(CLI::App& cli, PrefsOptions& p) {
    CLI::App* cmd = cli.add_subcommand("prefs", "Inspect and edit stored progress (the game must not be running)");
    cmd->require_subcommand(1, 1);
    cmd->fallthrough();
    p.list = cmd->add_subcommand("list", "Every entry: key text and value");
    p.get = cmd->add_subcommand("get", "Print the value of one entry");
    p.get->add_option("KEY", p.key, "Key text, for example CK_CK")->required();
    p.set = cmd->add_subcommand("set",
                                "Write one entry through its typed write (at most one of --text, --int, --float, --bool)");
    auto* text = p.set->add_flag("--text", p.asText, "VALUE is a text (the default)");
    auto* asInt = p.set->add_flag("--int", p.asInt, "VALUE is an integer");
    auto* asFloat = p.set->add_flag("--float", p.asFloat,
                                    "VALUE is a float, with a decimal point: 0.5 (stored with 7 significant digits)");
    auto* asBool = p.set->add_flag("--bool", p.asBool, "VALUE is true or false (stored as True/False)");
    text->excludes(asInt, asFloat, asBool);
    asInt->excludes(asFloat, asBool);
    asFloat->excludes(asBool);
    p.set->add_option("KEY", p.key, "Key text, for example CK_CK")->required();
    p.set->add_option("VALUE", p.value, "The value")->required();
    p.reset = cmd->add_subcommand("reset", "Reset one entry, or every entry, to its default");
    p.reset->add_option("KEY", p.key, "Key text; all entries when left out");
    for (CLI::App* sub : {p.list, p.get, p.set, p.reset}) sub->fallthrough();
    return cmd;
}

int RunPrefsCommand(const Options& o, const PrefsOptions& p) {
    if (o.quiet) eng::Log::SetConsoleEnabled(false);
    PrefsCommand prefs;
    if (*p.list) return prefs.List(std::cout, std::cerr);
    if (*p.get) return prefs.Get(p.key, std::cout, std::cerr);
    if (*p.reset) return prefs.Reset(p.key, std::cerr);
    PrefsCommand::Kind kind = p.asInt     ? PrefsCommand::Kind::Int
                              : p.asFloat ? PrefsCommand::Kind::Float
                              : p.asBool  ? PrefsCommand::Kind::Bool
                                          : PrefsCommand::Kind::Text;
    return prefs.Set(kind, p.key, p.value, std::cerr);
}

// [SECTION] tarnwick notifications: the local notification schedule.

int RunNotificationsCommand() {
    std::fputs(eng::DesktopNotifications::DescribeFile(eng::DesktopNotifications::DefaultFile()).c_str(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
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
    frames->excludes(seconds);
    fullscreen->excludes(headless);
    app::AdCheckOptions adsOptions;
    CLI::App* adsCommand = AddAdsCommand(cli, adsOptions);
    app::UIDumpOptions uiOptions;
    CLI::App* uiCommand = AddUICommand(cli, uiOptions);
    SoundsOptions soundsOptions;
    CLI::App* sounds = AddSoundsCommand(cli, soundsOptions);
    ServeTimeOptions serveTime;
    CLI::App* serveTimeCmd = AddServeTime(cli, serveTime);
    PrefsOptions prefsOptions;
    CLI::App* prefsCommand = AddPrefsCommand(cli, prefsOptions);
    CLI::App* notificationsCmd = cli.add_subcommand("notifications", "List the local notification schedule");
    app::PhysicsCheckOptions physicsOptions;
    CLI::App* physicsCmd = AddPhysicsCommand(cli, physicsOptions);
    tools::LevelCommand& levelCmd = tools::LevelCommand::Add(cli);
    tools::SimCommand& simCmd = tools::SimCommand::Add(cli);
    tools::ReplayCommand& replayCmd = tools::ReplayCommand::Add(cli);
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
    } catch (const tools::UsageError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return tools::kUsageStatus;
    }
    if (screenshot->count() > 0 && o.frames < 0 && o.seconds < 0.0) o.frames = 1;
    try {
        ApplySettings(o);
        eng::CrashHandler::SetFolder(eng::Settings::Global().LogDir());
        if (*adsCommand) return RunAdsCommand(o, adsOptions);
        if (*uiCommand) return RunUICommand(o, uiOptions);
        if (sounds->parsed()) return RunSounds(soundsOptions);
        if (*serveTimeCmd) return RunServeTime(serveTime);
        if (*prefsCommand) return RunPrefsCommand(o, prefsOptions);
        if (*notificationsCmd) return RunNotificationsCommand();
        if (*physicsCmd) return app::RunPhysicsCheck(physicsOptions, std::cout);
        if (levelCmd.Parsed() || simCmd.Parsed() || replayCmd.Parsed()) {
            if (o.quiet) eng::Log::SetConsoleEnabled(false);
            eng::Log::OpenFileFromSettings(eng::Settings::Global());
        }
        if (levelCmd.Parsed()) return levelCmd.Run({o.frameTime, o.seed, o.quiet, {}});
        if (simCmd.Parsed()) return simCmd.Run({o.frameTime, o.seed, o.quiet, {}});
        if (replayCmd.Parsed()) return replayCmd.Run({o.frameTime, o.seed, o.quiet, {}});
        return RunGame(o);
    } catch (const tools::UsageError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return tools::kUsageStatus;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarnwick: %s\n", e.what());
        return 1;
    }
}
