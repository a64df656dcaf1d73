// tarnwick: the game's one executable. Without a subcommand it plays the game
// (headless with --headless); subcommands are tools around it.
#include <CLI/CLI.hpp>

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
#include "platform/net/http_client.h"
#include "platform/net/http_server.h"
#include "platform/notifications/notification_service.h"
#include "services/time_service_stand_in.h"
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

void ApplySettings(const Options& o) {
    eng::Settings& s = eng::Settings::Global();
    s.LoadFile(o.configFile.empty() ? eng::Settings::DefaultConfigFile() : o.configFile);
    for (const std::string& kv : o.overrides) {
        size_t eq = kv.find('=');
        if (eq == std::string::npos || eq == 0) throw eng::SettingsError("--set expects KEY=VALUE, got '" + kv + "'");
        s.Set(kv.substr(0, eq), kv.substr(eq + 1));
    }
    if (!o.dataDir.empty()) s.Set("data_dir", o.dataDir);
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
    auto* exp = sub->add_option("--export", so.exportDir, "Write NAME.wav for every sound name into DIR");
    auto* play = sub->add_option("--play", so.play, "Play the sound NAME through the sound device");
    sub->add_option("--seconds", so.seconds, "With --play: how long a looping sound plays (default: twice its length)")
        ->check(CLI::PositiveNumber);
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
    cmd->add_option("--balls", po.balls, "Number of balls (default 5)")->check(CLI::Range(1, 200));
    cmd->add_option("--seconds", po.seconds, "Seconds of simulated time (default 3)")->check(CLI::PositiveNumber);
    return cmd;
}

int RunGame(const Options& o) {
    if (o.quiet) eng::Log::SetConsoleEnabled(false);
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
    cmd->add_option("--purpose", a.purpose, "Reward purpose (RewardAdType member)")->capture_default_str();
    cmd->add_option("--count", a.count, "Number of ads to show, one after the other")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    cmd->add_flag("--dump-ui", a.dumpUI, "Print the UI tree one second into each showing");
    return cmd;
}

// The headless game for the tools below: seeded (1 unless --seed), scenes and ads
// registered, the start-up scene loaded.
template <class Run>
int RunInHeadlessGame(const Options& o, Run&& run) {
    if (o.quiet) eng::Log::SetConsoleEnabled(false);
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
    cmd->add_option("--after", u.afterSeconds, "Seconds to run after the pushes")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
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
    sub->add_option("--port", st.port, "Port to listen on (0: any free port; printed on the first line)")
        ->check(CLI::Range(0, 65535));
    sub->add_option("--at", st.at, "Fixed Pacific wall-clock start, e.g. 2024-07-05T22:15:30 (then advances)");
    return sub;
}

int RunServeTime(const ServeTimeOptions& st) {
    std::optional<eng::DateTime> at;
    if (!st.at.empty()) {
        at = eng::DateTime::Parse(st.at);
        if (!at) throw std::runtime_error("--at expects a date and time such as 2024-07-05T22:15:30, got '" + st.at + "'");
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
    p.set = cmd->add_subcommand("set", "Write one entry through its typed write");
    auto* text = p.set->add_flag("--text", p.asText, "VALUE is a text (the default)");
    auto* asInt = p.set->add_flag("--int", p.asInt, "VALUE is an integer");
    auto* asFloat = p.set->add_flag("--float", p.asFloat, "VALUE is a float (stored with 7 significant digits)");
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
    CLI::App cli{"Tarnwick: a single-player 3D action game", "tarnwick"};
    cli.set_version_flag("--version", std::string("tarnwick ") + TARNWICK_VERSION);
    Options o;
    cli.add_option("--data-dir", o.dataDir, "Folder for saved progress and logs");
    cli.add_option("--config", o.configFile, "Settings file (JSON)");
    cli.add_option("--set", o.overrides, "Override a setting: KEY=VALUE (repeatable)");
    cli.add_flag("--headless", o.headless, "Run without a window");
    cli.add_option("--frames", o.frames, "Number of frames to run")->check(CLI::NonNegativeNumber);
    cli.add_option("--seconds", o.seconds, "Seconds of frame time to run")->check(CLI::NonNegativeNumber);
    auto* frameTime =
        cli.add_option("--frame-time", o.frameTime, "Fixed frame time in seconds (a window measures it otherwise)")
            ->check(CLI::PositiveNumber);
    cli.add_flag("--fullscreen", o.fullscreen, "Open the window fullscreen (F11 toggles)");
    auto* screenshot =
        cli.add_option("--screenshot", o.screenshot, "Write the last frame (see --frames) to FILE.png and exit");
    cli.add_option("--seed", o.seed, "Seed of the random source")->check(CLI::NonNegativeNumber);
    cli.add_flag("--quiet", o.quiet, "No log on the terminal");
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

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int rc = cli.exit(e);
        if (rc != 0 && (simCmd.Parsed() || replayCmd.Parsed())) return 2;
        return tools::LevelCommand::BadOptionStatus(levelCmd, rc);
    }
    o.frameTimeGiven = frameTime->count() > 0;
    if (screenshot->count() > 0 && o.headless) {
        std::fprintf(stderr, "tarnwick: --screenshot needs the window; leave out --headless\n");
        return 2;
    }
    if (screenshot->count() > 0 && o.frames < 0 && o.seconds < 0.0) o.frames = 1;
    try {
        ApplySettings(o);
        if (*adsCommand) return RunAdsCommand(o, adsOptions);
        if (*uiCommand) return RunUICommand(o, uiOptions);
        if (sounds->parsed()) return RunSounds(soundsOptions);
        if (*serveTimeCmd) return RunServeTime(serveTime);
        if (*prefsCommand) return RunPrefsCommand(o, prefsOptions);
        if (*notificationsCmd) return RunNotificationsCommand();
        if (*physicsCmd) return app::RunPhysicsCheck(physicsOptions, std::cout);
        if (levelCmd.Parsed()) return levelCmd.Run({o.frameTime, o.seed, o.quiet, {}});
        if (simCmd.Parsed()) return simCmd.Run({o.frameTime, o.seed, o.quiet, {}});
        if (replayCmd.Parsed()) return replayCmd.Run({o.frameTime, o.seed, o.quiet, {}});
        return RunGame(o);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarnwick: %s\n", e.what());
        return 1;
    }
}
