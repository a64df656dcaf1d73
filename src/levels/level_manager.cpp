#include "levels/level_manager.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "levels/loading_screen.h"
#include "levels/scene_index.h"
#include "persistence/storage_service.h"
#include "persistence/string_extensions.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/core/startup_clock.h"
#include "platform/core/object.h"
#include "platform/presentation/clip_animation.h"
#include "run/game_event_log.h"
#include "services/time_manager.h"
#include "ui/toast_system.h"

// [SECTION] Creation and callbacks
// [SECTION] Level states and the calendar rule
// [SECTION] Loading
// [SECTION] Helpers

namespace {

using Vantorel::CommonTools::StringExtensions;

constexpr float kStartupUpdateDelay = 1.5f;
constexpr float kStartupSubscribeAt = 0.25f;  // then removal 0.25 s later and addition 0.5 s later
constexpr float kStartupUncoverAfterTime = 0.05f;
constexpr float kStartupUncoverLatest = 5.0f;
constexpr float kUncoverAfterLoad = 0.1f;

const char* kFirstTimeListener = "LevelManager.uncover";

}  // namespace

// [SECTION] Creation and callbacks

LevelManager& LevelManager::Create(eng::Engine& engine, std::vector<LevelState> initialStates) {
    eng::Object& screen = BuildLoadingScreen(engine);
    eng::Object& o = engine.CreateObject("LevelManager");
    auto& m = o.AddComponent<LevelManager>();
    m.levelStates = std::move(initialStates);
    m.LoadingScreenObject = screen.GetComponent<eng::ClipAnimation>();
    return m;
}

void LevelManager::Awake() {
    MemoryManager = StorageService::Instance();
    if (!ClaimInstance(this, /*persistent=*/true)) {
        // The loading screen made for this copy goes with it.
        if (eng::ClipAnimation* screen = LoadingScreenObject.get(); screen && !screen->gameObject().isPendingRemoval())
            engine().Destroy(screen->gameObject());
        return;
    }
    if (eng::ClipAnimation* screen = LoadingScreenObject.get()) {
        engine().DontDestroyOnLoad(screen->gameObject());
        SetCovered(true);  // the start-up uncovers it
    }
    // The list is what the first launch stores; it must never be empty.
    if (levelStates.empty()) levelStates.push_back(LevelState::UnlockAndNotCompleted);
    RunNeighbour<RunLevelManager>::Register(*this);
}

void LevelManager::OnEnable() {
    engine().sceneLoaded.AddListener(this, [this](int index) { OnSceneLoaded(index); }, "LevelManager.sceneLoaded");
}

void LevelManager::OnDisable() { engine().sceneLoaded.RemoveListener(this, "LevelManager.sceneLoaded"); }

void LevelManager::OnDestroy() {
    if (TimeManager* tm = subscribedTo_.get()) tm->OnTimeUpdatedForFirstTime.RemoveListener(this, kFirstTimeListener);
}

void LevelManager::Start() {
    After(kStartupUpdateDelay, [this] { UpdateData(); });
    TimeManager* tm = CurrentTimeManager();
    if (!tm || !tm->GetTime()) {
        // The scene's time manager may not exist yet (the start-up scene has none):
        // it is looked up when the listener is attached.
        After(kStartupSubscribeAt, [this] {
            After(0.25f, [this] {
                if (TimeManager* t = subscribedTo_.get()) t->OnTimeUpdatedForFirstTime.RemoveListener(this, kFirstTimeListener);
            });
            After(0.5f, [this] { SubscribeToFirstTime(); });
        });
    }
    After(kStartupUncoverLatest, [this] { UncoverAtStartup(); });
}

void LevelManager::Update() {
    const float dt = eng::Time::unscaledDeltaTime();
    if (isLoadingLevel) {
        loadingLevelTimer += dt;
        if (loadingLevelTimer > loadingLevelDelay) {
            eng::Log::Infof("Load Scene: {}", loadingLevel);
            issuedLoad_ = true;
            engine().LoadScene(loadingLevel <= 0 ? kMenuScene : kLevelScene);
            if (loadingLevel > 0) StoreLevelNumber(loadingLevel);
            isLoadingLevel = false;
            loadingLevelTimer = 0.0f;
            After(kUncoverAfterLoad, [this] { DeactivateLoadingScreen(); });
        }
    }

    if (uncoverLeft_ > 0.0f) {
        uncoverLeft_ -= dt;
        if (uncoverLeft_ <= 0.0f) SetCovered(false);
    }
}

void LevelManager::OnSceneLoaded(int buildIndex) {
    const bool ours = std::exchange(issuedLoad_, false);
    // A level scene someone else loaded (the level runner, a tool) is shown at once:
    // no request of ours will uncover it.
    if (!ours && buildIndex == kLevelScene && covered_) DeactivateLoadingScreen();
    if (OnStartCallback) {
        std::function<void()> cb = std::exchange(OnStartCallback, {});
        cb();
    }
}

void LevelManager::SubscribeToFirstTime() {
    TimeManager* tm = CurrentTimeManager();
    if (!tm) return;  // the 5 s fallback uncovers
    subscribedTo_ = tm;
    tm->OnTimeUpdatedForFirstTime.AddListener(
        this, [this] { After(kStartupUncoverAfterTime, [this] { UncoverAtStartup(); }); }, kFirstTimeListener);
    // The first update may have finished before the listener came: waiting for the
    // event would then keep the screen covered until the fallback.
    if (tm->isUpdatedAtLeastOnce) After(kStartupUncoverAfterTime, [this] { UncoverAtStartup(); });
}

void LevelManager::UncoverAtStartup() {
    // A load requested meanwhile keeps the cover until its own uncovering.
    if (hasBeenDeActive || isLoadingLevel) {
        hasBeenDeActive = true;
        return;
    }
    DeactivateLoadingScreen();
}

// [SECTION] Level states and the calendar rule

void LevelManager::UpdateData() {
    StorageData* entry = Entry(StorageCommonKeyType::Levels);
    if (entry && !entry->Exists()) SaveData();
    std::string stored;
    if (entry) {
        try {
            stored = entry->Read();
        } catch (const std::exception& e) {
            // Nothing of it can be read; what is in memory is kept and stored again.
            eng::Log::Errorf("LevelManager: the stored level states 'CK_LV' cannot be read ({}); the states in memory are kept",
                             e.what());
            stored = CurrentStatesText();
        }
    } else {
        stored = CurrentStatesText();
    }
    if (IS_AFTER_JULY)
        AfterJulyUnlockAllLevels(stored);
    else
        InJulyCheckingEachDay(stored);
}

void LevelManager::SaveData() {
    StorageData* entry = Entry(StorageCommonKeyType::Levels);
    if (!entry) return;
    entry->Write(GetLevelStatesFormatted());
}

std::vector<int> LevelManager::GetLevelStatesFormatted() const {
    std::vector<int> out;
    out.reserve(levelStates.size());
    for (LevelState s : levelStates) out.push_back(static_cast<int>(s));
    return out;
}

void LevelManager::AfterJulyUnlockAllLevels(const std::string& stored) {
    const std::vector<std::string> entries = SplitStored(stored);
    std::vector<std::string> damaged;
    levelStates.clear();
    for (size_t i = 0; i < static_cast<size_t>(totalDailyLevelsCount); ++i) {
        std::optional<LevelState> s = i < entries.size() ? ParseEntry(entries, i, damaged) : std::nullopt;
        levelStates.push_back(s == LevelState::UnlockAndCompleted ? LevelState::UnlockAndCompleted
                                                                  : LevelState::UnlockAndNotCompleted);
    }
    ReportDamaged(stored, damaged);
    SaveData();
}

void LevelManager::InJulyCheckingEachDay(const std::string& stored) {
    TimeManager* tm = CurrentTimeManager();
    if (!tm || !tm->GetTime()) return;
    const int day = tm->GetCurrentDay();
    const std::vector<std::string> entries = SplitStored(stored);
    std::vector<std::string> damaged;
    levelStates.clear();
    for (size_t i = 0; i < static_cast<size_t>(totalDailyLevelsCount); ++i) {
        std::optional<LevelState> s = i < entries.size() ? ParseEntry(entries, i, damaged) : std::nullopt;
        levelStates.push_back(s.value_or(LevelState::Lock));
    }
    for (size_t i = 0; i < levelStates.size(); ++i)
        if (levelStates[i] == LevelState::Lock && static_cast<int>(i) < day)
            levelStates[i] = LevelState::UnlockAndNotCompleted;
    ReportDamaged(stored, damaged);
    SaveData();
}

void LevelManager::CompleteLevel() {
    // The level scene plays the stored number; a scene loaded by a tool has no
    // loadingLevel of ours.
    int n = loadingLevel;
    if (n < 1 || n > static_cast<int>(levelStates.size())) n = StoredLevelNumber();
    if (n < 1 || n > static_cast<int>(levelStates.size())) {
        eng::Log::Errorf("LevelManager: level {} has no state to complete (there are {} levels)", n,
                         levelStates.size());
        return;
    }
    levelStates[static_cast<size_t>(n - 1)] = LevelState::UnlockAndCompleted;
    SaveData();
    UpdateData();
    GameEventLog::Emit("level_completed", {{"level", n}});
}

void LevelManager::OpenLevel(int index) {
    if (index < 0 || index >= static_cast<int>(levelStates.size())) {
        eng::Log::Warningf("LevelManager: no level at index {} to open (there are {} levels)", index,
                           levelStates.size());
        return;
    }
    if (levelStates[static_cast<size_t>(index)] != LevelState::Lock) return;
    levelStates[static_cast<size_t>(index)] = LevelState::UnlockAndNotCompleted;
    SaveData();
    UpdateData();
}

int LevelManager::GetLastLockedLevelIndex() const {
    for (size_t i = 0; i < levelStates.size(); ++i)
        if (levelStates[i] == LevelState::Lock) return static_cast<int>(i);
    return -1;
}

int LevelManager::GetLastOpenLevel() {
    TimeManager* tm = CurrentTimeManager();
    return tm ? tm->GetCurrentDay() : 0;
}

// [SECTION] Loading

bool LevelManager::LoadLevel(LoadLevelType type, float delay, std::function<void()> OnStartCB) {
    TimeManager* tm = CurrentTimeManager();
    if (!tm || !tm->GetTime()) {
        Refuse(0, "no_trusted_time");
        return false;
    }
    UpdateData();
    const int a = StoredLevelNumber();
    int target = 0;
    switch (type) {
        case LoadLevelType::FirstLevel:
            target = 0;
            break;
        case LoadLevelType::currentLevel:
            target = a;
            StoreLevelNumber(a);
            break;
        case LoadLevelType::nextLevel: {
            const bool nextOpen = a >= 0 && a < static_cast<int>(levelStates.size()) &&
                                  levelStates[static_cast<size_t>(a)] != LevelState::Lock;
            target = nextOpen ? a + 1 : a;
            StoreLevelNumber(target);
            break;
        }
        default:
            target = 0;
            break;
    }
    if (!LoadLevel(target, delay)) return false;
    // Only an accepted load takes the callback: a refused one must not leave it to
    // run after some later, unrelated load.
    if (OnStartCB) OnStartCallback = std::move(OnStartCB);
    return true;
}

bool LevelManager::LoadLevel(int levelNumber, float delay) {
    if (levelNumber < 0 || levelNumber > totalDailyLevelsCount) {
        Refuse(levelNumber, "no_such_level");
        return false;
    }
    if (isLoadingLevel) {
        Refuse(levelNumber, "pending");
        return false;
    }
    if (levelStates.empty()) {
        Refuse(levelNumber, "no_states");
        return false;
    }
    const int i = std::clamp(levelNumber - 1, 0, static_cast<int>(levelStates.size()) - 1);
    if (levelStates[static_cast<size_t>(i)] == LevelState::Lock) {
        Refuse(levelNumber, "locked");
        return false;
    }
    ActiveLoadingScreen();
    loadingLevel = levelNumber;
    isLoadingLevel = true;
    loadingLevelDelay = delay;
    return true;
}

bool LevelManager::LoadEndless(float delay) {
    // The last played level stays the last played: an endless run is no day of the event.
    if (!LoadLevel(LoadLevelType::currentLevel, delay)) return false;
    // Written only once the load is accepted, so a refused request never turns the
    // next ordinary level into an endless run.
    if (StorageData* e = Entry(StorageCommonKeyType::EndlessMode)) e->Write(true);
    WithNeighbour<RunSavedGame>([](RunSavedGame& saved) { saved.ResetSavedData(); });
    return true;
}

void LevelManager::ActiveLoadingScreen() {
    uncoverLeft_ = 0.0f;
    eng::ClipAnimation* screen = LoadingScreenObject.get();
    if (!screen) return;
    SetCovered(true);
    screen->Play("Loading");
}

void LevelManager::DeactivateLoadingScreen() {
    hasBeenDeActive = true;  // whoever uncovers first, the start-up's uncovering is done
    eng::ClipAnimation* screen = LoadingScreenObject.get();
    if (!screen) return;
    screen->Play("Load");
    // What lies under the cover is playable from now on: a press goes through it.
    if (covered_) {
        SetLoadingScreenLeaving(screen->gameObject());
        // The start-up benchmark reads this line's time: the menu takes input from here.
        eng::Log::Infof("The loading screen lifts: input reaches the scene");
        eng::StartupClock::Mark("menu takes input");
        eng::StartupClock::Report(eng::Settings::Global().GetBool("log.startup_phases", false));
    }
    // The cover goes once the uncovering clip has played, counted on unscaled time so
    // a game left paused cannot keep it up.
    const float length = screen->HasClip("Load") ? screen->ClipLength("Load") : 0.0f;
    uncoverLeft_ = std::max(length, 1e-6f);
}

int LevelManager::StoredLevelNumber() {
    StorageService* service = StorageService::Instance();
    StorageData* entry = service ? service->GetData(StorageCommonKeyType::LevelNumber) : nullptr;
    if (!entry) return 1;
    try {
        return StringExtensions::ToInt(entry->Read());
    } catch (const std::exception& e) {
        eng::Log::Errorf("LevelManager: the stored LevelNumber cannot be read ({}); level 1 is used", e.what());
        return 1;
    }
}

TimeManager* LevelManager::CurrentTimeManager() {
    TimeManager* tm = timeManager.get();
    if (!tm || tm->gameObject().isPendingRemoval()) {
        tm = engine().FindObjectOfType<TimeManager>(/*includeInactive=*/true);
        timeManager = tm;
    }
    return tm;
}

bool LevelManager::isCovered() const { return covered_; }

// [SECTION] Helpers

void LevelManager::After(float seconds, std::function<void()> fn) {
    InvokeUnscaled("LevelManager.after", seconds, std::move(fn));
}

void LevelManager::SetCovered(bool covered) {
    covered_ = covered;
    if (eng::ClipAnimation* screen = LoadingScreenObject.get()) SetLoadingScreenCovered(screen->gameObject(), covered);
}

void LevelManager::Refuse(int levelNumber, const char* reason) {
    eng::Log::Warningf("LevelManager: the load of level {} is refused ({})", levelNumber, reason);
    GameEventLog::Emit("level_load_refused", {{"level", levelNumber}, {"reason", reason}});
    PushToast(kLoadingFailedToast);
}

void LevelManager::PushToast(const std::string& text) {
    ToastSystem* toasts = toastManager.get();
    if (!toasts || toasts->gameObject().isPendingRemoval()) {
        toasts = ToastSystem::Current();
        toastManager = toasts;
    }
    if (toasts)
        toasts->PushToast(text);
    else
        eng::Log::Warningf("LevelManager: no toast system in this scene for \"{}\"", text);
}

StorageData* LevelManager::Entry(StorageCommonKeyType key) const {
    StorageService* service = StorageService::Instance();
    if (!service) return nullptr;
    StorageData* entry = service->GetData(key);
    if (!entry) eng::Log::Errorf("LevelManager: no stored entry '{}'", StorageCommonKeys::MemberName(key));
    return entry;
}

void LevelManager::StoreLevelNumber(int n) {
    if (StorageData* e = Entry(StorageCommonKeyType::LevelNumber)) e->Write(n);
}

std::string LevelManager::CurrentStatesText() const {
    std::vector<std::string> texts;
    for (int v : GetLevelStatesFormatted()) texts.push_back(std::to_string(v));
    return StorageData::Join(texts);
}

std::vector<std::string> LevelManager::SplitStored(const std::string& stored) {
    // No text is no entries (Split would give one empty entry).
    if (stored.empty()) return {};
    return StorageData::Split(stored);
}

std::optional<LevelState> LevelManager::ParseEntry(const std::vector<std::string>& entries, size_t i,
                                                   std::vector<std::string>& damaged) const {
    try {
        if (std::optional<LevelState> s = LevelStateFromNumber(StringExtensions::ToInt(entries[i]))) return s;
    } catch (const std::exception&) {
    }
    damaged.push_back(std::to_string(i) + " (\"" + entries[i] + "\")");
    return std::nullopt;
}

void LevelManager::ReportDamaged(const std::string& stored, const std::vector<std::string>& damaged) {
    if (damaged.empty() || stored == reportedDamage_) return;
    reportedDamage_ = stored;
    std::string list;
    for (const std::string& d : damaged) list += (list.empty() ? "" : ", ") + d;
    eng::Log::Errorf("LevelManager: the stored level states 'CK_LV' \"{}\" are damaged at entries {}; those levels take their "
                     "default state, the others keep theirs",
                     stored, list);
}
