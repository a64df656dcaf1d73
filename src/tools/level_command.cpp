#include "tools/level_command.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <ostream>
#include <stdexcept>

#include "app/design_data_checks.h"
#include "app/game_app.h"
#include "persistence/storage_service.h"
#include "persistence/storage_setup.h"
#include "platform/audio/audio_system.h"
#include "levels/level_loader.h"
#include "platform/core/design_data.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/settings.h"
#include "platform/input/input_system.h"
#include "platform/net/http_server.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_tree_dump.h"
#include "run/game_event_log.h"
#include "run/run_neighbours.h"
#include "run/state_manager.h"
#include "services/time_service_stand_in.h"
#include "tools/level_script.h"

// [SECTION] Options
// [SECTION] The level of --level-file
// [SECTION] Script actions
// [SECTION] The run

namespace tools {

namespace {

constexpr int kBadInput = 2;
constexpr int kSafetyLimit = 3;

// Where the runner's finger holds the joystick: low in the middle of the screen,
// where the touch zone is, and how far one unit of the value moves it (half the
// joystick's 250-unit base).
constexpr eng::Vector2 kJoystickAnchor{540.0f, 480.0f};
constexpr float kJoystickReach = 125.0f;

// A failure while the run is under way (exit status 1).
class RunFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// [SECTION] Options

struct RawOptions {
    std::string level = "1";
    bool endless = false;
    std::string script;
    std::string events;
    std::string levelFile;
    std::string maxSeconds = "3600";
    bool network = false;
    bool menu = false;
};

RawOptions& Raw() {
    static RawOptions raw;
    return raw;
}

// [SECTION] The level of --level-file

// One level in the form of an entry of data/levels.json, over level N: its wave
// table, and the run's starting values, the enemy kinds and the boss where it names
// them (each optional here); level N's map and whatever else it leaves out stay.
struct LevelFile {
    std::vector<Wave> waves;
    std::optional<float> hp, shield, gain, difficulty;
    std::optional<int> currentLevel, rewardGems;
    // The enemy kinds (an empty list: none) and the boss ("": none), when the file
    // names them; otherwise level N's own stay.
    std::optional<std::vector<EnemyReg>> enemies;
    std::optional<std::string> boss;

    void ApplyTo(StateManager& run) const {
        run.Waves = waves;
        if (hp) run.HP = *hp;
        if (shield) run.Shield = *shield;
        if (currentLevel) run.CurrentLevel = *currentLevel;
        if (gain) run.LevelProgressGainInPercent = *gain;
        if (difficulty) run.LevelProgressDifficulty = *difficulty;
        if (rewardGems) run.RewardGemAmounts = *rewardGems;
        LevelLoader* loader = LevelLoader::Instance();
        if (loader && (enemies || boss)) {
            const Levels* own = loader->currentDefinition();
            loader->SetEnemies(enemies ? *enemies : (own ? own->enemyRegistry : std::vector<EnemyReg>{}),
                               boss ? *boss : (own ? own->boss : std::string()));
        }
    }
};

LevelFile LoadLevelFile(const std::string& path) {
    const eng::DataFile file = eng::DataFile::Load(path);
    const eng::DataNode root = file.root().Named("id");
    root.OnlyKeys({"id", "mapId", "boss", "enemyRegistry", "waves", "HP", "Shield", "CurrentLevel",
                   "LevelProgressGainInPercent", "LevelProgressDifficulty", "RewardGemAmounts"});
    LevelFile level;
    const eng::DataNode waves = root.Field("waves");
    for (const eng::DataNode& w : waves.Items()) {
        w.OnlyKeys({"Time", "SpawnRate"});
        level.waves.push_back({w.Field("Time").Int(1, 86400), w.Field("SpawnRate").Float(0.001f, 3600.0f)});
    }
    if (level.waves.empty()) waves.Fail("a level needs at least one wave");
    if (auto v = root.Optional("HP")) level.hp = v->Float(0.0f);
    if (auto v = root.Optional("Shield")) level.shield = v->Float(0.0f);
    // The progress per coin divides by both: a 0 is refused here, never divided by.
    if (auto v = root.Optional("CurrentLevel")) {
        level.currentLevel = v->Int();
        if (*level.currentLevel < 1) v->Fail("must be at least 1 (the level progress divides by it)");
    }
    if (auto v = root.Optional("LevelProgressDifficulty")) {
        level.difficulty = v->Float();
        if (!(*level.difficulty > 0.0f)) v->Fail("must be above 0 (the level progress divides by it)");
    }
    if (auto v = root.Optional("LevelProgressGainInPercent")) level.gain = v->Float(0.0f);
    if (auto v = root.Optional("RewardGemAmounts")) level.rewardGems = v->Int(0);
    if (auto v = root.Optional("enemyRegistry")) {
        level.enemies.emplace();
        for (const eng::DataNode& e : v->Items()) {
            e.OnlyKeys({"enemy", "chance"});
            level.enemies->push_back({e.Field("enemy").NonEmptyText(), e.Field("chance").Float(0.0f)});
        }
    }
    if (auto v = root.Optional("boss")) level.boss = v->Text();
    return level;
}

// [SECTION] Script actions

// What the game events told the runner so far.
struct RunEvents {
    bool won = false;
    bool lost = false;
    bool betweenWaves = false;  // a wave ended and the next has not started
    bool cardChoice = false;    // a level-up deals cards and none was taken yet

    void Observe(std::string_view event) {
        if (event == "win") won = true;
        if (event == "lose") lost = true;
        if (event == "wave_ended") betweenWaves = true;
        if (event == "wave_started") betweenWaves = false;
        if (event == "level_up") cardChoice = true;
    }
};

class ScriptDriver {
public:
    ScriptDriver(eng::Engine& engine, const LevelScript& script, RunEvents& events)
        : engine_(engine), script_(script), events_(events) {}

    // The script's quit action has run.
    bool quit() const { return quit_; }

    // Runs every action due by `now`, in time and then line order.
    void RunDue(double now) {
        if (pendingMove_) {
            Input().PointerMove(*pendingMove_);
            pendingMove_.reset();
        }
        while (!quit_ && next_ < script_.actions.size() && script_.actions[next_].at <= now + 1e-9)
            Apply(script_.actions[next_++]);
    }

private:
    eng::InputSystem& Input() {
        eng::InputSystem* input = engine_.GetSystem<eng::InputSystem>();
        if (!input) throw RunFailure("the engine has no input system");
        return *input;
    }
    StateManager& Run(const LevelScriptAction& a) {
        StateManager* run = StateManager::Instance();
        if (!run) Fail(a, "the level scene has no run (StateManager)");
        return *run;
    }
    [[noreturn]] void Fail(const LevelScriptAction& a, const std::string& what) {
        throw RunFailure("line " + std::to_string(a.line) + " (" + a.source + "): " + what);
    }

    void Apply(const LevelScriptAction& a) {
        using Kind = LevelScriptAction::Kind;
        switch (a.kind) {
            case Kind::Joystick: {
                eng::Vector2 target{kJoystickAnchor.x + a.x * kJoystickReach, kJoystickAnchor.y + a.y * kJoystickReach};
                if (!held_) {
                    // The joystick appears where the finger lands; the drag comes next frame.
                    Input().PointerPress(kJoystickAnchor);
                    pendingMove_ = target;
                    held_ = true;
                } else {
                    Input().PointerMove(target);
                }
                finger_ = target;
                break;
            }
            case Kind::Release:
                if (held_) Input().PointerRelease(finger_);
                held_ = false;
                pendingMove_.reset();
                break;
            case Kind::Click: Click(a); break;
            // With a HUD, its controls (so its screens open and close as for a player).
            case Kind::Pause:
                if (RunHud* hud = RunNeighbour<RunHud>::Find())
                    hud->OnHitPause();
                else
                    Run(a).Pause();
                break;
            case Kind::Resume:
                if (RunHud* hud = RunNeighbour<RunHud>::Find())
                    hud->OnHitResume();
                else
                    Run(a).Resume();
                break;
            case Kind::DumpUI: {
                std::ofstream out(a.text, std::ios::out | std::ios::trunc);
                if (!out) Fail(a, "cannot write '" + a.text + "'");
                out << eng::DumpUITree(engine_);
                if (!out) Fail(a, "cannot write '" + a.text + "'");
                break;
            }
            case Kind::NextWave: {
                StateManager& run = Run(a);
                // Only where the continue control is on screen: between two waves.
                if (!events_.betweenWaves || run.gameIsOver) Fail(a, "the run is not between two waves");
                if (RunHud* hud = RunNeighbour<RunHud>::Find())
                    hud->OnStartNextWave();
                else
                    run.StartWave();
                break;
            }
            case Kind::Coin: Run(a).GetCoin(a.amount); break;
            case Kind::Gem: Run(a).GetGem(a.amount); break;
            case Kind::Damage: Run(a).TakeDamage(a.x); break;
            case Kind::TakeCard: {
                StateManager& run = Run(a);
                if (!events_.cardChoice) Fail(a, "no level-up card choice is open");
                events_.cardChoice = false;
                run.OnPlayerUpgraded();
                break;
            }
            case Kind::Boost: Run(a).EnableBoostSpeed(); break;
            case Kind::Revive:
            case Kind::DeclineRevive: {
                StateManager& run = Run(a);
                if (run.reviveState != ReviveState::WaitForUser && run.reviveState != ReviveState::WaitForAdComplete)
                    Fail(a, "no revive offer is open");
                run.reviveState = a.kind == Kind::Revive ? ReviveState::Revive : ReviveState::Canceled;
                break;
            }
            case Kind::BossKilled: {
                StateManager& run = Run(a);
                if (!run.IsBossWave) Fail(a, "the boss wave is not in play");
                run.Win();
                break;
            }
            // The window raises these on focus loss and minimising, and when it is closed.
            case Kind::AppPause: engine_.SendApplicationPause(true); break;
            case Kind::AppResume: engine_.SendApplicationPause(false); break;
            case Kind::Quit:
                engine_.Quit();
                quit_ = true;
                break;
        }
    }

    // A press and a release in one frame: the element under its centre is clicked,
    // as a tap would click it (whatever is on top takes it).
    void Click(const LevelScriptAction& a) {
        eng::Object* target = engine_.Find(a.text);
        eng::RectTransform* rect = target ? target->GetComponent<eng::RectTransform>() : nullptr;
        if (!rect) Fail(a, "no active UI element is named '" + a.text + "'");
        if (held_) Fail(a, "the joystick holds the pointer; release it first");
        eng::Vector2 at = rect->worldRect().center();
        Input().PointerPress(at);
        Input().PointerRelease(at);
    }

    eng::Engine& engine_;
    const LevelScript& script_;
    RunEvents& events_;
    size_t next_ = 0;
    bool quit_ = false;
    bool held_ = false;
    eng::Vector2 finger_{};
    std::optional<eng::Vector2> pendingMove_;
};

// Stores what the level scene reads at its start: the level number and the endless request.
void StoreLevelChoice(int level, bool endless) {
    StorageService* storage = StorageService::Instance();
    if (!storage) throw RunFailure("the start-up scene has no storage service");
    StorageData* number = storage->GetData(StorageCommonKeyType::LevelNumber);
    StorageData* endlessMode = storage->GetData(StorageCommonKeyType::EndlessMode);
    if (!number || !endlessMode) throw RunFailure("the stored entries LevelNumber and EndlessMode are missing");
    StorageService::WriteGroup([&] {
        number->Write(level);
        endlessMode->Write(endless);
    });
}

bool ParseDouble(const std::string& s, double& out) {
    auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    return res.ec == std::errc() && res.ptr == s.data() + s.size() && std::isfinite(out);
}

bool ParseInt(const std::string& s, int& out) {
    auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    return res.ec == std::errc() && res.ptr == s.data() + s.size();
}

}  // namespace

// [SECTION] The run

LevelCommand& LevelCommand::Add(CLI::App& cli) {
    static LevelCommand command;
    RawOptions& raw = Raw();
    CLI::App* sub = cli.add_subcommand("level", "Play a level headless from a script of timed inputs");
    sub->add_option("N", raw.level, "Level number (default 1)");
    sub->add_flag("--endless", raw.endless, "Play an endless run");
    sub->add_option("--script", raw.script, "Script of timed inputs (required)");
    sub->add_option("--events", raw.events, "Write the game events to this file, one JSON object per line");
    sub->add_option("--level-file", raw.levelFile, "Play this level (one entry in the form of data/levels.json) instead of level N");
    sub->add_option("--max-seconds", raw.maxSeconds, "Safety limit in seconds of the run's clock (default 3600)");
    sub->add_flag("--menu", raw.menu,
                  "Start in the menu, as a launch does; the script's clicks start a level (N and --endless are not used)");
    sub->add_flag("--network", raw.network,
                  "Use the configured time and IP-trace hosts (default: a local stand-in, so a run needs no network)");
    sub->fallthrough();
    command.sub_ = sub;
    return command;
}

bool LevelCommand::Parsed() const { return sub_ && sub_->parsed(); }

int LevelCommand::BadOptionStatus(const LevelCommand& command, int status) {
    return status != 0 && command.Parsed() ? kBadInput : status;
}

int LevelCommand::Run(const LevelRunContext& context) const {
    const RawOptions& raw = Raw();
    LevelCommandOptions o;
    auto bad = [](const std::string& what) {
        std::fprintf(stderr, "tarnwick level: %s\n", what.c_str());
        return kBadInput;
    };
    if (!ParseInt(raw.level, o.level) || o.level < 1 || o.level > 1000)
        return bad("N must be a level number from 1, got '" + raw.level + "'");
    if (!ParseDouble(raw.maxSeconds, o.maxSeconds) || o.maxSeconds <= 0)
        return bad("--max-seconds must be a number above 0, got '" + raw.maxSeconds + "'");
    if (raw.script.empty()) return bad("--script FILE is required");
    o.endless = raw.endless;
    o.script = raw.script;
    o.events = raw.events;
    o.levelFile = raw.levelFile;
    o.network = raw.network;
    o.menu = raw.menu;
    return RunLevel(o, context, std::cout, std::cerr);
}

int RunLevel(const LevelCommandOptions& o, const LevelRunContext& context, std::ostream& out, std::ostream& err) {
    // Everything that can be wrong with the input is found before the run starts.
    LevelScript script;
    std::optional<LevelFile> levelFile;
    try {
        script = LevelScript::Load(o.script);
        if (!o.levelFile.empty()) levelFile = LoadLevelFile(o.levelFile);
    } catch (const std::exception& e) {
        err << "tarnwick level: " << e.what() << "\n";
        return kBadInput;
    }
    if (context.quiet) eng::Log::SetConsoleEnabled(false);
    // Bad content stops the runner as it stops the game, with file, entry and field.
    if (!app::CheckDesignData(err)) return 1;
    StorageSetup::OpenForGame(eng::Settings::Global().DataDir());
    // Without a network the game would cover the screen with its retry overlay: the
    // time and IP-trace answers come from a stand-in on 127.0.0.1 instead.
    eng::HttpServer timeService;
    if (!o.network) {
        TimeServiceStandIn().Install(timeService);
        timeService.Start(0);
        eng::Settings& settings = eng::Settings::Global();
        settings.Set("net.time_host", timeService.baseUrl());
        settings.Set("net.trace_hosts", timeService.baseUrl());
        settings.Set("net.reachability", "online");
    }
    eng::Random::InitState(context.seed >= 0 ? static_cast<uint64_t>(context.seed) : 1);

    std::string levelProblem;  // before the engine: its listener below writes it
    eng::Engine engine;
    eng::AudioSystem::Install(engine, "silent");
    app::RegisterScenes(engine);
    app::RegisterAdvertising(engine, /*headless=*/true);
    engine.LoadSceneNow(app::kStartupScene);

    RunEvents events;
    int observer = GameEventLog::AddObserver([&events](std::string_view event) { events.Observe(event); });
    struct Cleanup {
        int observer;
        ~Cleanup() {
            GameEventLog::RemoveObserver(observer);
            GameEventLog::Close();
        }
    } cleanup{observer};

    // Every level scene (also one the script's clicks start) gets the level file
    // before its run starts: the run reads its wave table at its start, in the next frame.
    engine.sceneLoaded.AddListener(&engine, [&](int index) {
        if (index != app::kLevelScene) return;
        StateManager* run = StateManager::Instance();
        if (!run) {
            levelProblem = "the level scene has no run (StateManager)";
            return;
        }
        if (levelFile) levelFile->ApplyTo(*run);
        if (run->Waves.empty())
            levelProblem = "level " + std::to_string(LevelLoader::Instance() ? LevelLoader::Instance()->levelNumber() : o.level) +
                           " has no wave table here; give --level-file FILE";
    }, "level runner");

    try {
        if (!o.menu) StoreLevelChoice(o.level, o.endless);
        if (!o.events.empty()) GameEventLog::Open(o.events);
        // From the menu the start-up scene goes on by itself, as at a launch.
        if (!o.menu) engine.LoadSceneNow(app::kLevelScene);
        if (!levelProblem.empty()) throw RunFailure(levelProblem);

        ScriptDriver driver(engine, script, events);
        const double start = engine.time().unscaledTime;
        auto clock = [&] { return engine.time().unscaledTime - start; };
        auto reached = [&](double now) {
            switch (script.until) {
                case LevelScript::Until::Win: return events.won;
                case LevelScript::Until::Lose: return events.lost;
                case LevelScript::Until::Seconds: return now + 1e-9 >= script.untilSeconds;
                case LevelScript::Until::Quit: return driver.quit();
            }
            return false;
        };
        for (;;) {
            double now = clock();
            driver.RunDue(now);
            if (reached(now)) break;
            if (driver.quit()) throw RunFailure("the script quit the game before its end");
            if (now + 1e-9 >= o.maxSeconds) {
                err << "tarnwick level: the safety limit of " << o.maxSeconds << " s ended the run first\n";
                engine.Quit();
                return kSafetyLimit;
            }
            engine.Tick(context.frameTime);
            if (!levelProblem.empty()) throw RunFailure(levelProblem);
            if (engine.quitRequested()) throw RunFailure("the game quit before the script's end");
        }
        if (o.menu)
            out << "menu";
        else
            out << "level " << o.level << (o.endless ? " (endless)" : "");
        out << ": the script's end was reached at "
            << std::round(clock() * 1e4) / 1e4 << " s\n";
        engine.Quit();
        return 0;
    } catch (const RunFailure& e) {
        err << "tarnwick level: " << e.what() << "\n";
        engine.Quit();
        return 1;
    }
}

}  // namespace tools
