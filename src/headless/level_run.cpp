#include "headless/level_run.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "app/design_data_checks.h"
#include "app/game_app.h"
#include "headless/level_script.h"
#include "levels/level_data.h"
#include "levels/level_loader.h"
#include "levels/scene_index.h"
#include "persistence/storage_service.h"
#include "persistence/storage_setup.h"
#include "platform/audio/audio_system.h"
#include "platform/core/design_data.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/settings.h"
#include "platform/input/input_system.h"
#include "platform/net/http_client.h"
#include "platform/net/http_server.h"
#include "platform/storage/preference_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_tree_dump.h"
#include "run/game_event_log.h"
#include "run/resume_manager.h"
#include "run/run_neighbours.h"
#include "run/state_manager.h"
#include "services/time_service_stand_in.h"

namespace headless {

namespace {

constexpr int kBadInput = 2;
constexpr int kSafetyLimit = 3;

// Where the runner's finger holds the joystick: low in the middle of the screen,
// where the touch zone is, and how far one unit of the value moves it (half the
// joystick's 250-unit base).
// Given on the canvases' reference screen, scaled to the screen as the HUD's canvas is.
constexpr eng::Vector2 kJoystickAnchor{540.0f, 480.0f};
constexpr float kJoystickReach = 125.0f;

eng::Vector2 JoystickAnchor() {
    const eng::ScreenSize s = eng::CurrentScreen();
    return {static_cast<float>(s.width) * 0.5f, kJoystickAnchor.y * eng::Canvas::FitScale(s)};
}

// [SECTION] The level of --level-file

// One level in the form of an entry of data/levels.json, over level N: its wave
// table, and the run's starting values, the enemy kinds and the boss where it names
// them (each optional here); level N's map and whatever else it leaves out stay.
struct LevelFile {
    bool endless = false;  // read by the rule of an endless run's wave table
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

// The wave table is read by the game's own rule (LevelDataFiles::ReadWaves), so a
// level that data/levels.json accepts plays here too: a daily level's boss wave has
// Time 0, an endless run counts every wave down.
LevelFile ReadLevelFile(const eng::DataFile& file, bool endless) {
    const eng::DataNode root = file.root().Named("id");
    root.OnlyKeys({"id", "mapId", "boss", "enemyRegistry", "waves", "HP", "Shield", "CurrentLevel",
                   "LevelProgressGainInPercent", "LevelProgressDifficulty", "RewardGemAmounts"});
    LevelFile level;
    level.endless = endless;
    level.waves = LevelDataFiles::ReadWaves(root.Field("waves"), endless);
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
        for (const eng::DataNode& e : v->Items()) level.enemies->push_back(LevelDataFiles::ReadEnemyKind(e));
    }
    if (auto v = root.Optional("boss")) level.boss = v->Text();
    return level;
}

// The file, or the text a replay carries (never written to disk).
LevelFile LoadLevelFile(const LevelRunOptions& o, bool endless) {
    return ReadLevelFile(o.levelText ? eng::DataFile::Parse(*o.levelText, o.levelFile) : eng::DataFile::Load(o.levelFile),
                         endless);
}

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

// Every level scene (also one the script's clicks start) gets the level file
// before its run starts: the run reads its wave table at its start, in the next frame.
// A problem is left in `levelProblem` for the run to report.
void HandLevelFileToScenes(eng::Engine& engine, const LevelRunOptions& o, std::optional<LevelFile>& levelFile,
                           std::string& levelProblem) {
    engine.sceneLoaded.AddListener(&engine, [&engine, &o, &levelFile, &levelProblem](int index) {
        // The menu's resume offer judges a saved wave by the table the level scene will play.
        if (index == kMenuScene && levelFile) {
            if (auto* offer = engine.FindObjectOfType<ResumeManager>(/*includeInactive=*/true))
                offer->levelWaveCounts.assign(offer->levelWaveCounts.size(), static_cast<int>(levelFile->waves.size()));
            return;
        }
        if (index != kLevelScene) return;
        StateManager* state = StateManager::Instance();
        if (!state) {
            levelProblem = "the level scene has no run (StateManager)";
            return;
        }
        if (levelFile && levelFile->endless != state->endlessMode) {
            try {
                levelFile = LoadLevelFile(o, state->endlessMode);
            } catch (const std::exception& e) {
                levelProblem = e.what();
                return;
            }
        }
        if (levelFile) levelFile->ApplyTo(*state);
        if (state->Waves.empty())
            levelProblem = "level " + std::to_string(LevelLoader::Instance() ? LevelLoader::Instance()->levelNumber() : o.level) +
                           " has no wave table here; give --level-file FILE";
    }, "level runner");
}

// Without a network the game would cover the screen with its retry overlay: the
// time and IP-trace answers come from a stand-in on 127.0.0.1 instead.
void ServeTimeLocally(eng::HttpServer& server) {
    TimeServiceStandIn().Install(server);
    server.Start(0);
    eng::Settings& settings = eng::Settings::Global();
    settings.Set("net.time_host", server.baseUrl());
    settings.Set("net.trace_hosts", server.baseUrl());
    settings.Set("net.reachability", "online");
}

}  // namespace

// [SECTION] The run as its driver sees it

void LevelRunEvents::Observe(std::string_view event) {
    if (event == "win") won = true;
    if (event == "lose") lost = true;
    if (event == "wave_ended") betweenWaves = true;
    if (event == "wave_started") betweenWaves = false;
    if (event == "level_up") cardChoice = true;
    if (event == "card_chosen") cardChoice = false;
}

LevelRun::LevelRun(eng::Engine& engine) : engine_(engine) {}

double LevelRun::Now() const { return engine_.time().unscaledTime - startTime; }

void LevelRun::Send(const LevelInputEvent& event) {
    eng::InputSystem* input = engine_.GetSystem<eng::InputSystem>();
    if (!input) throw RunFailure("the engine has no input system");
    if (onInput) onInput(event);
    switch (event.kind) {
        case LevelInputEvent::Kind::Press: input->PointerPress(event.at); break;
        case LevelInputEvent::Kind::Move: input->PointerMove(event.at); break;
        case LevelInputEvent::Kind::Release: input->PointerRelease(event.at); break;
        case LevelInputEvent::Kind::Action: break;
    }
}

void LevelRun::Press(eng::Vector2 at) { Send({LevelInputEvent::Kind::Press, at, {}}); }
void LevelRun::Move(eng::Vector2 at) { Send({LevelInputEvent::Kind::Move, at, {}}); }
void LevelRun::Release(eng::Vector2 at) { Send({LevelInputEvent::Kind::Release, at, {}}); }

void LevelRun::BeginFrame() {
    if (pendingMove_) {
        eng::Vector2 to = *pendingMove_;
        pendingMove_.reset();
        Move(to);
    }
}

void LevelRun::HoldJoystick(float x, float y) {
    const eng::Vector2 anchor = JoystickAnchor();
    const float reach = kJoystickReach * eng::Canvas::FitScale(eng::CurrentScreen());
    eng::Vector2 target{anchor.x + x * reach, anchor.y + y * reach};
    if (!held_) {
        // The joystick appears where the finger lands; the drag comes next frame.
        Press(anchor);
        pendingMove_ = std::make_unique<eng::Vector2>(target);
        held_ = true;
    } else {
        pendingMove_.reset();
        Move(target);
    }
    finger_ = target;
}

void LevelRun::ReleaseJoystick() {
    if (held_) Release(finger_);
    held_ = false;
    pendingMove_.reset();
}

void LevelRun::Click(std::string_view name, const std::string& what) {
    eng::Object* target = engine_.Find(name);
    eng::RectTransform* rect = target ? target->GetComponent<eng::RectTransform>() : nullptr;
    if (!rect) throw RunFailure(what + "no active UI element is named '" + std::string(name) + "'");
    if (held_) throw RunFailure(what + "the joystick holds the pointer; release it first");
    eng::Vector2 at = rect->worldRect().center();
    Press(at);
    Release(at);
}

void LevelRun::Apply(const LevelScriptAction& a) {
    using Kind = LevelScriptAction::Kind;
    auto fail = [&a](const std::string& what) -> RunFailure {
        return RunFailure("line " + std::to_string(a.line) + " (" + a.source + "): " + what);
    };
    auto state = [&]() -> StateManager& {
        StateManager* run = StateManager::Instance();
        if (!run) throw fail("the level scene has no run (StateManager)");
        return *run;
    };
    // The statement as a replay plays it again: without its "at T".
    LevelInputEvent recorded{LevelInputEvent::Kind::Action, {}, {}};
    {
        std::string_view src(a.source);
        for (int word = 0; word < 2; ++word) {
            size_t sp = src.find_first_of(" \t");
            src = sp == std::string_view::npos ? std::string_view{} : src.substr(sp);
            while (!src.empty() && (src.front() == ' ' || src.front() == '\t')) src.remove_prefix(1);
        }
        recorded.action = std::string(src);
    }
    switch (a.kind) {
        case Kind::Joystick: HoldJoystick(a.x, a.y); return;
        case Kind::Release: ReleaseJoystick(); return;
        case Kind::Click: Click(a.text, "line " + std::to_string(a.line) + " (" + a.source + "): "); return;
        case Kind::DumpUI: return;
        default: break;
    }
    Send(recorded);
    switch (a.kind) {
        // With a HUD, its controls (so its screens open and close as for a player).
        case Kind::Pause:
            if (RunHud* hud = RunNeighbour<RunHud>::Find())
                hud->OnHitPause();
            else
                state().Pause();
            break;
        case Kind::Resume:
            if (RunHud* hud = RunNeighbour<RunHud>::Find())
                hud->OnHitResume();
            else
                state().Resume();
            break;
        case Kind::NextWave: {
            StateManager& run = state();
            // Only where the continue control is on screen: between two waves.
            if (!events_.betweenWaves || run.gameIsOver) throw fail("the run is not between two waves");
            if (RunHud* hud = RunNeighbour<RunHud>::Find())
                hud->OnStartNextWave();
            else
                run.StartWave();
            break;
        }
        case Kind::Coin: state().GetCoin(a.amount); break;
        case Kind::Gem: state().GetGem(a.amount); break;
        case Kind::Damage: state().TakeDamage(a.x, "script"); break;
        case Kind::TakeCard: {
            StateManager& run = state();
            if (!events_.cardChoice) throw fail("no level-up card choice is open");
            events_.cardChoice = false;
            run.OnPlayerUpgraded();
            break;
        }
        case Kind::Boost: state().EnableBoostSpeed(); break;
        case Kind::Revive:
        case Kind::DeclineRevive: {
            StateManager& run = state();
            if (run.reviveState != ReviveState::WaitForUser && run.reviveState != ReviveState::WaitForAdComplete)
                throw fail("no revive offer is open");
            run.reviveState = a.kind == Kind::Revive ? ReviveState::Revive : ReviveState::Canceled;
            break;
        }
        case Kind::BossKilled: {
            StateManager& run = state();
            if (!run.IsBossWave) throw fail("the boss wave is not in play");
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
        default: break;
    }
}

// [SECTION] The script's driver

void ScriptDriver::BeforeFrame(LevelRun& run) {
    const double now = run.Now();
    while (!run.quit() && next_ < script_.actions.size() && script_.actions[next_].at <= now + 1e-9)
        Play(run, script_.actions[next_++]);
}

bool ScriptDriver::Finished(LevelRun& run) {
    switch (script_.until) {
        case LevelScript::Until::Win: return run.events().won;
        case LevelScript::Until::Lose: return run.events().lost;
        case LevelScript::Until::Seconds: return run.Now() + 1e-9 >= script_.untilSeconds;
        case LevelScript::Until::Quit: return run.quit();
    }
    return false;
}

void ScriptDriver::Play(LevelRun& run, const LevelScriptAction& a) {
    using Kind = LevelScriptAction::Kind;
    switch (a.kind) {
        case Kind::Joystick: run.HoldJoystick(a.x, a.y); break;
        case Kind::Release: run.ReleaseJoystick(); break;
        case Kind::Click: run.Click(a.text, "line " + std::to_string(a.line) + " (" + a.source + "): "); break;
        case Kind::DumpUI: {
            std::ofstream out(a.text, std::ios::out | std::ios::trunc);
            if (out) out << eng::DumpUITree(run.engine());
            if (!out)
                throw RunFailure("line " + std::to_string(a.line) + " (" + a.source + "): cannot write '" + a.text + "'");
            break;
        }
        default: run.Apply(a); break;
    }
}

// [SECTION] A script in the window

struct WindowScriptRun::State {
    State(eng::Engine& e, const LevelRunOptions& o, const LevelScript& s) : options(o), run(e), driver(s) {}
    LevelRunOptions options;
    std::optional<LevelFile> levelFile;
    std::string levelProblem;
    eng::HttpServer timeService;
    LevelRun run;
    ScriptDriver driver;
    eng::Registration observer;

    void Check() const {
        if (!levelProblem.empty()) throw RunFailure(levelProblem);
    }
    // The runner's steps between two frames: the held drag, the due actions.
    bool NextFrame() {
        run.BeginFrame();
        driver.BeforeFrame(run);
        return driver.Finished(run);
    }
};

WindowScriptRun::WindowScriptRun(eng::Engine& engine, const LevelRunOptions& o, const LevelScript& script,
                                 long long seed)
    : state_(std::make_unique<State>(engine, o, script)) {
    if (!o.levelFile.empty()) state_->levelFile = LoadLevelFile(state_->options, o.endless);
    if (!o.network) ServeTimeLocally(state_->timeService);
    eng::Random::InitState(seed >= 0 ? static_cast<uint64_t>(seed) : 1);
    // Local answers in the frame after the request, as the runner has them.
    eng::HttpClient::Of(engine).WaitForLocalHosts(eng::Settings::Global().GetFloat("net.headless_local_wait_seconds", 5.0f));
}

WindowScriptRun::~WindowScriptRun() = default;

void WindowScriptRun::Start() {
    State& s = *state_;
    eng::Engine& engine = s.run.engine();
    s.observer = GameEventLog::AddObserver([&s](std::string_view event) { s.run.events().Observe(event); });
    HandLevelFileToScenes(engine, s.options, s.levelFile, s.levelProblem);
    StoreLevelChoice(s.options.level, s.options.endless);
    engine.LoadSceneNow(kLevelScene);
    s.Check();
    s.run.startTime = engine.time().unscaledTime;
    s.driver.Begin(s.run);
    if (s.NextFrame()) throw RunFailure("the script's end holds before its first frame");
}

bool WindowScriptRun::AfterFrame() {
    State& s = *state_;
    s.run.FramePlayed();
    s.Check();
    s.driver.AfterFrame(s.run);
    return s.NextFrame();
}

void CheckLevelFile(const std::string& path, bool endless) { (void)ReadLevelFile(eng::DataFile::Load(path), endless); }

// [SECTION] The run frame by frame

struct LevelSession::State {
    State(const LevelRunOptions& o, const LevelRunContext& c, LevelDriver& d) : options(o), context(c), driver(d) {}
    LevelRunOptions options;
    LevelRunContext context;
    LevelDriver& driver;
    std::optional<LevelFile> levelFile;
    int failedBefore = 0;
    // In this order: the listeners on the engine write `levelProblem`, the stand-in
    // answers until the engine is gone, the log closes before the observer goes.
    eng::HttpServer timeService;
    std::string levelProblem;
    std::unique_ptr<eng::Engine> engine;
    std::optional<LevelRun> run;
    eng::Registration observer;
    struct CloseLog {
        ~CloseLog() { GameEventLog::Close(); }
    };
    std::optional<CloseLog> closeLog;
    int status = 0;
    bool open = false;
    bool ended = false;
};

LevelSession::LevelSession(const LevelRunOptions& options, const LevelRunContext& context, LevelDriver& driver)
    : state_(std::make_unique<State>(options, context, driver)) {}

LevelSession::~LevelSession() {
    if (state_->open && !state_->ended) {
        std::ostringstream ignored;
        (void)Close(ignored);
    }
}

eng::Engine& LevelSession::engine() const { return *state_->engine; }
LevelRun& LevelSession::run() const { return *state_->run; }

int LevelSession::Open(std::ostream& err) {
    State& s = *state_;
    const LevelRunOptions& o = s.options;
    try {
        // From the menu the kind of run is known only once a level starts.
        if (!o.levelFile.empty()) s.levelFile = LoadLevelFile(o, o.endless && !o.menu);
    } catch (const std::exception& e) {
        err << "tarnwick level: " << e.what() << "\n";
        return kBadInput;
    }
    if (s.context.quiet) eng::Log::SetConsoleEnabled(false);
    // Bad content stops the runner as it stops the game, with file, entry and field.
    if (!app::CheckDesignData(err)) return 1;
    try {
        if (s.context.openStore)
            s.context.openStore();
        else
            StorageSetup::OpenForGame(eng::Settings::Global().DataDir());
    } catch (const std::exception& e) {
        err << "tarnwick level: " << e.what() << "\n";
        return 1;
    }
    s.failedBefore = eng::PreferenceStore::Current().failedWrites();
    if (!o.network) ServeTimeLocally(s.timeService);
    eng::Random::InitState(s.context.seed >= 0 ? static_cast<uint64_t>(s.context.seed) : 1);

    s.engine = std::make_unique<eng::Engine>();
    eng::Engine& engine = *s.engine;
    eng::AudioSystem::Install(engine, "silent");
    app::RegisterScenes(engine);
    app::RegisterAdvertising(engine, /*headless=*/true);
    // The run's clock is not the wall's: each answer of the stand-in (or of another
    // local host) comes in the frame after its request, so a script plays the same
    // every time.
    eng::HttpClient::Of(engine).WaitForLocalHosts(eng::Settings::Global().GetFloat("net.headless_local_wait_seconds", 5.0f));
    engine.LoadSceneNow(kStartupScene);

    s.run.emplace(engine);
    LevelRun& run = *s.run;
    s.observer = GameEventLog::AddObserver([&run](std::string_view event) { run.events().Observe(event); });
    s.closeLog.emplace();
    s.open = true;

    HandLevelFileToScenes(engine, o, s.levelFile, s.levelProblem);
    try {
        if (!o.menu) StoreLevelChoice(o.level, o.endless);
        if (!o.events.empty()) GameEventLog::Open(o.events);
        // From the menu the start-up scene goes on by itself, as at a launch.
        if (!o.menu) engine.LoadSceneNow(kLevelScene);
        if (!s.levelProblem.empty()) throw RunFailure(s.levelProblem);
        run.startTime = engine.time().unscaledTime;
        s.driver.Begin(run);
    } catch (const RunFailure& e) {
        err << "tarnwick level: " << e.what() << "\n";
        s.status = 1;
        s.ended = true;
    }
    return 0;
}

bool LevelSession::PlayFrame(std::ostream& err) {
    State& s = *state_;
    if (!s.open || s.ended) return false;
    LevelRun& run = *s.run;
    eng::Engine& engine = *s.engine;
    try {
        run.BeginFrame();
        s.driver.BeforeFrame(run);
        if (s.driver.Finished(run)) {
            s.ended = true;
            return false;
        }
        if (run.quit()) throw RunFailure("the script quit the game before its end");
        if (run.Now() + 1e-9 >= s.options.maxSeconds) {
            err << "tarnwick level: the safety limit of " << s.options.maxSeconds << " s ended the run first\n";
            s.status = kSafetyLimit;
            s.ended = true;
            return false;
        }
        engine.Tick(s.context.frameTime);
        run.FramePlayed();
        if (!s.levelProblem.empty()) throw RunFailure(s.levelProblem);
        s.driver.AfterFrame(run);
        if (engine.quitRequested()) throw RunFailure("the game quit before the script's end");
    } catch (const RunFailure& e) {
        err << "tarnwick level: " << e.what() << "\n";
        s.status = 1;
        s.ended = true;
        return false;
    }
    return true;
}

bool LevelSession::ended() const { return state_->ended; }

int LevelSession::Close(std::ostream& err) {
    State& s = *state_;
    if (!s.open) return s.status;
    s.open = false;
    s.ended = true;
    s.driver.End(*s.run, s.status);
    s.engine->Quit();
    // The game logs a refused save and plays on; the runner's caller must learn that
    // what the run stored is not all there (a full disk, a file-size limit).
    const eng::PreferenceStore& store = eng::PreferenceStore::Current();
    if (store.failedWrites() > s.failedBefore) {
        err << "tarnwick level: " << store.failedWrites() - s.failedBefore
            << " writes to the stored progress failed during the run, the last: " << store.lastWriteFailure() << "\n";
        if (s.status == 0) s.status = 1;
    }
    return s.status;
}

int RunLevel(const LevelRunOptions& o, const LevelRunContext& context, LevelDriver& driver, std::ostream& err) {
    LevelSession session(o, context, driver);
    if (const int refused = session.Open(err); refused != 0) return refused;
    while (session.PlayFrame(err)) {
    }
    return session.Close(err);
}

}  // namespace headless
