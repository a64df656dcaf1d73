#pragma once
// The saved run: the record of an interrupted run that the next launch can offer to
// resume. A plain object, made fresh for every save, load and clear; the run
// (StateManager) decides when to save and how a loaded record is applied.
//
// Stored entries (data/storage.json), in the storage's text encodings:
//   SavedGame             bool   true only between a save and the next clear
//   SavedCurrentWave      int    the run's CurrentWave (0-based) at saving
//   SavedUpgrades         array  the card registry's saved texts
//   SavedWeapons          array  the owned guns, "{id}@{level}"
//   SavedEquippedWeapons  array  the held guns, "{id}@{level}"
//   SavedRemainTime       int    seconds left in the wave
//   SavedLevelProgress    float  the character-level progress in percent
//   SavedCurrentCoins     int    the run's coins
//   SavedHP, SavedShield  float  the hero's vitals
//   "PS_SL" (custom key)  int    the level number the run was playing, so that a
//                                record is never loaded into another level
//
// Every save and every clear is one atomic group of the preference store: a kill at
// any moment leaves the old record or the new one, never a mix of both.
//
// [SECTION] Storage entries
// [SECTION] Values
// [SECTION] Operations
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class StateManager;
class StorageData;
class StorageService;

// A stored value of the record that reads as its kind but that no run can hold
// (negative coins, a hero at 0 hit points): the record is damaged.
class ImpossibleValue : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class GameData {
public:
    // The most level progress a record may hold, in percent: a hundred level-ups
    // waiting. Coins gathered while level-ups are held back (a wave's last seconds,
    // the boss wave) pile up a few hundred at most; far past this a float no longer
    // steps down by 100 at each level-up.
    static constexpr float kMostLevelProgress = 10000.0f;

    // The custom key of the record's level number.
    static constexpr std::string_view kLevelNumberKey = "PS_SL";

    // [SECTION] Storage entries (filled by GetStorageRegisters)
    StorageData* savedGameRegister = nullptr;
    StorageData* waveIndexRegister = nullptr;
    StorageData* upgradesRegister = nullptr;
    StorageData* weaponsRegister = nullptr;
    StorageData* equippedWeaponsRegister = nullptr;
    StorageData* remainTimeRegister = nullptr;
    StorageData* levelProgressRegister = nullptr;
    StorageData* coinsRegister = nullptr;
    StorageData* hpRegister = nullptr;
    StorageData* shieldRegister = nullptr;
    StorageData* levelNumberRegister = nullptr;

    // [SECTION] Values
    // After LoadGameDataFromMemory: the stored wave - 1, so that the wave start's
    // increment lands on the saved wave. After GetGameDataFromStateManager: CurrentWave.
    int waveIndex = 0;
    std::vector<std::string> upgrades;
    std::vector<std::string> weapons;
    std::vector<std::string> equippedWeapons;
    int remainTime = 0;
    float levelProgress = 0.0f;
    int coins = 0;
    float hp = 0.0f;
    float shield = 0.0f;
    int levelNumber = 0;  // the stored LevelNumber while the run was played

    // [SECTION] Operations
    // Fills the entries. Throws std::runtime_error naming an entry the service lacks.
    void GetStorageRegisters(StorageService& storage);
    // SavedGame read as a bool; a damaged text is logged and counts as no record.
    bool IsGameSaved(StorageService& storage);
    // The run's values (StateManager::GetCurrentGameData).
    void GetGameDataFromStateManager(StateManager& run);
    // Writes the record from the run's values, all entries in one group; logs
    // `run_saved`. Throws when the store refuses the group (nothing of it lands).
    void SaveCurrentGame(StateManager& run, StorageService& storage);
    // Reads the record into the values. Throws (StorageError, FormatError or
    // std::runtime_error) naming the entry whose stored text is damaged, and
    // ImpossibleValue naming the entry whose value no run holds: a negative wave,
    // time left, coins or shield, hit points at or below 0, level progress outside
    // 0..kMostLevelProgress. (Hit points and shield above the run's maximum are
    // clamped when the run applies the record.)
    void LoadGameDataFromMemory(StorageService& storage);
    // When a run is saved: reads it and, when it belongs to this level and its wave
    // is inside the level's table, applies it to the run (logs `run_resumed`; true).
    // A record that is damaged ("damaged"), holds an impossible value
    // ("impossible_value"), is of another level or an endless run ("other_level"), or
    // whose wave lies past the table ("wave_past_table") is refused with a log line
    // and `run_resume_refused` with that reason, and discarded; the run then starts
    // afresh (false).
    bool LoadSavedGame(StateManager& run, StorageService& storage);
    // Clears the record (SavedGame false, every value back to its default), in one
    // group. Throws when the store refuses the group.
    void ResetSavedData(StorageService& storage);
    // Writes the bool into SavedGame (inside the caller's group).
    void UpdateSavedStatus(bool saved);

private:
    void Refuse(StorageService& storage, const char* reason, const std::string& why);
};
