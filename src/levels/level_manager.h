#pragma once
// The long-lived level manager: the state of every daily level (stored under
// "Levels" as the "&"-joined LevelState numbers), the calendar rule that opens
// them, the last played level (stored "LevelNumber"), and the way between the menu
// and a level: a load request covers the screen, waits its delay on unscaled time,
// then loads the menu (scene 1) or the level scene (scene 2). First instance wins
// and survives scene loads (LevelManager::Instance()).
//
// [SECTION] Fields
// [SECTION] Callbacks
// [SECTION] Level states and the calendar rule
// [SECTION] Loading
// [SECTION] The run's side (RunLevelManager)
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "levels/level_state.h"
#include "platform/core/behaviour.h"
#include "platform/core/single_instance.h"
#include "platform/core/weak_ref.h"
#include "run/run_neighbours.h"

class StorageService;
class TimeManager;
class ToastSystem;
namespace eng {
class ClipAnimation;
}

enum class StorageCommonKeyType : int32_t;
class StorageData;

class LevelManager : public eng::Behaviour, public RunLevelManager, public eng::SingleInstance<LevelManager> {
public:
    // Makes the manager's object and its loading screen (covering, as at start-up)
    // in the current scene build. `initialStates` are the first launch's states.
    static LevelManager& Create(eng::Engine& engine, std::vector<LevelState> initialStates);

    // [SECTION] Fields
    // Selects the calendar rule: true = every daily level open (as built).
    static constexpr bool IS_AFTER_JULY = true;
    static constexpr int totalDailyLevelsCount = 31;
    // The highest number the load check of old accepted; loads above the daily
    // levels are refused now (no level 32 or 33 exists).
    static constexpr int levelsCount = 33;
    static constexpr const char* kLoadingFailedToast = "Loading Failed. Please Try Again!";

    // The current scene's trusted time; looked up in the current scene whenever
    // unset or gone (each menu and level scene has its own).
    eng::WeakRef<TimeManager> timeManager;
    eng::WeakRef<StorageService> MemoryManager;
    // Looked up in the current scene the first time a toast is needed, and again
    // whenever the remembered one has gone with its scene.
    eng::WeakRef<ToastSystem> toastManager;
    // The loading screen: its clip "Loading" covers the screen, "Load" uncovers it.
    eng::WeakRef<eng::ClipAnimation> LoadingScreenObject;
    // State of each daily level; index = level number - 1. Holds the first launch's
    // states until UpdateData reads the stored ones; never empty.
    std::vector<LevelState> levelStates;
    bool isLoadingLevel = false;
    int loadingLevel = 0;  // the level being (or last) loaded; 0 or less: the menu
    float loadingLevelTimer = 0.0f;
    float loadingLevelDelay = 0.0f;
    // Run once after the next scene has loaded, then cleared.
    std::function<void()> OnStartCallback;
    bool hasBeenDeActive = false;  // the start-up uncovering has happened

    // [SECTION] Callbacks
    void Awake() override;
    void Start() override;
    void Update() override;  // the pending load, on unscaled time
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // [SECTION] Level states and the calendar rule
    // Reads the stored states (writing the current ones first when none are stored)
    // and applies the calendar rule. A damaged stored text is reported once and
    // repaired: entries that parse keep their state, the others take the default.
    void UpdateData();
    // Stores levelStates under "Levels".
    void SaveData();
    std::vector<int> GetLevelStatesFormatted() const;
    // Every daily level open; completed marks stay; exactly 31 entries.
    void AfterJulyUnlockAllLevels(const std::string& stored);
    // Levels 1 .. the trusted day of the month open; nothing changes without a trusted time.
    void InJulyCheckingEachDay(const std::string& stored);
    // The loaded level becomes completed; stored.
    void CompleteLevel() override;
    // Opens a locked level (0-based index); nothing for an open one or a bad index.
    void OpenLevel(int index);
    // Index of the first locked level, -1 when none.
    int GetLastLockedLevelIndex() const;
    // The trusted day of the month (0 without a trusted time).
    int GetLastOpenLevel();

    // [SECTION] Loading
    // Refused with the toast "Loading Failed. Please Try Again!" without a trusted
    // time. Otherwise resolves the target (storing it into "LevelNumber" for
    // nextLevel and currentLevel) and requests its load. `OnStartCB`, when given,
    // replaces a pending callback.
    // Answers whether the load was accepted.
    bool LoadLevel(LoadLevelType type, float delay, std::function<void()> OnStartCB = {});
    // Requests the load of level `levelNumber` (0: the menu) after `delay` unscaled
    // seconds. Refused with the toast, nothing loaded, for a number outside 0..31, a
    // locked level, or while another load is pending.
    bool LoadLevel(int levelNumber, float delay);
    // The menu's endless control: a currentLevel load whose scene is an endless run
    // (the stored EndlessMode request is written once the load is accepted; the
    // saved run is cleared).
    bool LoadEndless(float delay);
    void ActiveLoadingScreen();
    void DeactivateLoadingScreen();
    // The stored "LevelNumber" (1 when absent or damaged, which is logged).
    static int StoredLevelNumber();

    // [SECTION] The run's side (RunLevelManager)
    bool isSavedGame() const override { return savedGame_; }
    void SetSavedGame(bool value) override { savedGame_ = value; }

    // The scene's time manager (looked up when unset or gone), or nullptr.
    TimeManager* CurrentTimeManager();
    // The loading screen covers the game now.
    bool isCovered() const;

private:
    // Runs `fn` after `seconds` of unscaled time (while this manager lives).
    void After(float seconds, std::function<void()> fn);
    void SetCovered(bool covered);
    void Refuse(int levelNumber, const char* reason);
    void PushToast(const std::string& text);
    void OnSceneLoaded(int buildIndex);
    void UncoverAtStartup();
    void SubscribeToFirstTime();
    StorageData* Entry(StorageCommonKeyType key) const;
    void StoreLevelNumber(int n);
    std::string CurrentStatesText() const;
    static std::vector<std::string> SplitStored(const std::string& stored);
    // Parses stored entry i; none (remembered for the report) when damaged.
    std::optional<LevelState> ParseEntry(const std::vector<std::string>& entries, size_t i,
                                         std::vector<std::string>& damaged) const;
    void ReportDamaged(const std::string& stored, const std::vector<std::string>& damaged);

    bool savedGame_ = false;
    bool issuedLoad_ = false;  // the scene load in flight is one of ours
    bool covered_ = false;
    float uncoverLeft_ = 0.0f;  // unscaled seconds until the cover goes; 0: none pending
    std::string reportedDamage_;  // the damaged text reported last, so it is reported once
    eng::WeakRef<TimeManager> subscribedTo_;
};
