/*
 * Carries a run's values between the StateManager, this record and the storage entries, and
 * decides whether a stored record may be resumed. Saving copies the run's values, looks up the
 * entries and writes them in one preference group. Loading looks up the entries, parses and checks
 * the values, and gives the record to the run only when level and wave fit. A refused record goes
 * through Refuse, which clears it so that it is not offered again. The entry pointers are shared
 * by these steps and must be filled by GetStorageRegisters before an entry is read or written
 * through them.
 */
#include "run/game_data.h"

#include <cmath>
#include <exception>
#include <stdexcept>

#include "persistence/storage_service.h"
#include "persistence/string_extensions.h"
#include "platform/core/log.h"
#include "platform/storage/preference_store.h"
#include "run/game_event_log.h"
#include "run/state_manager.h"

// [SECTION] Helpers
// [SECTION] Entries and the saved flag
// [SECTION] Saving and clearing
// [SECTION] Loading

namespace {

using Vantorel::CommonTools::StringExtensions;

constexpr const char* kTag = "<color=#0096FF>Game Data Storage Manager: </color>";

// [SECTION] Helpers

StorageData* Required(StorageService& storage, StorageCommonKeyType key) {
    // Fails at lookup, before a caller has written or parsed anything, so a storage that lacks an
    // entry never gets a partial record. The pointer is borrowed from the storage; nothing here
    // deletes it.
    StorageData* entry = storage.GetData(key);
    if (!entry)
        throw std::runtime_error("the storage has no entry '" + std::string(StorageCommonKeys::MemberName(key)) +
                                 "' for the saved run");
    return entry;
}

StorageData& Entry(StorageData* entry) {
    // Every operation fills the entries first; an empty one here is a bug of the caller.
    if (!entry) throw std::logic_error("GameData: GetStorageRegisters was not called");
    return *entry;
}

// The stored text of `entry` read by `parse`; a damaged text throws with the entry's key.
template <class Parse>
auto ReadEntry(StorageData* entry, Parse parse) -> decltype(parse(std::string_view{})) {
    // Outside the try on purpose: a forgotten GetStorageRegisters stays a logic_error and is not
    // reported as damaged text.
    StorageData& e = Entry(entry);
    try {
        return parse(e.Read());
    } catch (const std::exception& ex) {
        // Whatever std::exception the read or the parser threw, the caller sees a runtime_error
        // that names the key.
        throw std::runtime_error("the stored '" + e.Key() + "' cannot be read (" + ex.what() + ")");
    }
}

int ReadInt(StorageData* entry) {
    return ReadEntry(entry, [](std::string_view t) { return StringExtensions::ToInt(t); });
}

float ReadFloat(StorageData* entry) {
    // The finite check throws inside the parser, so ReadEntry adds the key and the record counts
    // as "damaged", not as an impossible value.
    return ReadEntry(entry, [](std::string_view t) {
        const float v = StringExtensions::ToFloat(t);
        // The record never holds a non-number (NaN or infinity would poison the vitals).
        if (!std::isfinite(v)) throw std::runtime_error("not a finite number");
        return v;
    });
}

// An empty stored list is one empty text: it holds no entries.
std::vector<std::string> ReadList(StorageData* entry) {
    std::vector<std::string> items = Entry(entry).ReadArray();
    // One empty text becomes no items; a longer list keeps its empty items, so {"a", ""} stays
    // two.
    if (items.size() == 1 && items.front().empty()) items.clear();
    return items;
}

// The level the level scene plays (the stored LevelNumber), or 0 when it cannot be read.
int StoredLevelNumber(StorageService& storage) {
    // Saving and loading both take the level from here, so the record's number and the current one
    // come from the same source and can be compared.
    StorageData* entry = storage.GetData(StorageCommonKeyType::LevelNumber);
    if (!entry) return 0;
    try {
        return StringExtensions::ToInt(entry->Read());
    } catch (const std::exception& e) {
        eng::Log::Errorf("{} the stored LevelNumber cannot be read ({})", kTag, e.what());
        return 0;
    }
}

}  // namespace

// [SECTION] Entries and the saved flag

void GameData::GetStorageRegisters(StorageService& storage) {
    savedGameRegister = Required(storage, StorageCommonKeyType::SavedGame);
    waveIndexRegister = Required(storage, StorageCommonKeyType::SavedCurrentWave);
    upgradesRegister = Required(storage, StorageCommonKeyType::SavedUpgrades);
    weaponsRegister = Required(storage, StorageCommonKeyType::SavedWeapons);
    equippedWeaponsRegister = Required(storage, StorageCommonKeyType::SavedEquippedWeapons);
    remainTimeRegister = Required(storage, StorageCommonKeyType::SavedRemainTime);
    levelProgressRegister = Required(storage, StorageCommonKeyType::SavedLevelProgress);
    coinsRegister = Required(storage, StorageCommonKeyType::SavedCurrentCoins);
    hpRegister = Required(storage, StorageCommonKeyType::SavedHP);
    shieldRegister = Required(storage, StorageCommonKeyType::SavedShield);
    // Looked up apart from the others because this key is a text and Required takes a
    // StorageCommonKeyType.
    levelNumberRegister = storage.GetData(kLevelNumberKey);
    if (!levelNumberRegister)
        throw std::runtime_error("the storage has no entry '" + std::string(kLevelNumberKey) +
                                 "' (the saved run's level number)");
}

// Reads the flag alone: true does not mean that the other entries can be read. A missing entry
// also counts as no record.
bool GameData::IsGameSaved(StorageService& storage) {
    StorageData* entry = storage.GetData(StorageCommonKeyType::SavedGame);
    if (!entry) return false;
    try {
        return StringExtensions::ToBool(entry->Read());
    } catch (const std::exception& e) {
        eng::Log::Errorf("{} the stored SavedGame cannot be read ({}); no saved run is offered", kTag, e.what());
        return false;
    }
}

// Needs GetStorageRegisters first; without it Entry throws a logic_error.
void GameData::UpdateSavedStatus(bool saved) { Entry(savedGameRegister).Write(saved); }

// [SECTION] Saving and clearing

void GameData::GetGameDataFromStateManager(StateManager& run) { *this = run.GetCurrentGameData(); }

void GameData::SaveCurrentGame(StateManager& run, StorageService& storage) {
    eng::Log::Infof("{} Saving Game to Memory...", kTag);
    // Must come first: it assigns the whole object, so entry pointers and a levelNumber set
    // earlier would be overwritten by those of the run's copy.
    GetGameDataFromStateManager(run);
    GetStorageRegisters(storage);
    levelNumber = StoredLevelNumber(storage);
    // One transaction: the flag and the values land together or not at all.
    eng::PreferenceGroup group(eng::PreferenceStore::Current());
    UpdateSavedStatus(true);
    // Stored as the run counts it, from 0 and without a shift; the step back by one is made on
    // loading.
    waveIndexRegister->Write(waveIndex);
    upgradesRegister->Write(upgrades);
    weaponsRegister->Write(weapons);
    equippedWeaponsRegister->Write(equippedWeapons);
    remainTimeRegister->Write(remainTime);
    levelProgressRegister->Write(levelProgress);
    coinsRegister->Write(coins);
    hpRegister->Write(hp);
    shieldRegister->Write(shield);
    levelNumberRegister->Write(levelNumber);
    group.Commit();
    // Emitted after the commit, so a save that throws leaves no `run_saved` event.
    GameEventLog::Emit("run_saved", {{"level", levelNumber},
                                     {"wave", waveIndex},
                                     {"time", remainTime},
                                     {"coins", coins},
                                     {"hp", hp},
                                     {"shield", shield},
                                     {"progress", levelProgress},
                                     {"guns", static_cast<int>(weapons.size())}});
}

// Clears the stored entries only; the values held in this object stay as they were.
void GameData::ResetSavedData(StorageService& storage) {
    GetStorageRegisters(storage);
    eng::PreferenceGroup group(eng::PreferenceStore::Current());
    UpdateSavedStatus(false);
    eng::Log::Infof("{} Removing Game Data...", kTag);
    // The flag is not in this list because it was written as false above, within the same group.
    for (StorageData* entry : {waveIndexRegister, upgradesRegister, weaponsRegister, equippedWeaponsRegister,
                               remainTimeRegister, levelProgressRegister, coinsRegister, hpRegister, shieldRegister,
                               levelNumberRegister})
        entry->Reset();
    group.Commit();
}

// [SECTION] Loading

void GameData::LoadGameDataFromMemory(StorageService& storage) {
    // The values below are assigned one at a time, so a throw part way leaves this object half
    // filled; it must not be applied to a run then.
    GetStorageRegisters(storage);
    eng::Log::Infof("{} Loading Game Data from Memory...", kTag);
    // Every value is checked against what a run can hold when it saves: a value no run
    // reaches is damage, and resuming it would give a dead hero, a debt or a level-up
    // that never ends.
    auto impossible = [](StorageData* entry, const std::string& value, const char* rule) {
        return ImpossibleValue("the stored '" + Entry(entry).Key() + "' " + value + " " + rule);
    };
    const int storedWave = ReadInt(waveIndexRegister);
    // A stored INT_MIN has no predecessor; it is no wave of any table either.
    if (storedWave < 0) throw impossible(waveIndexRegister, std::to_string(storedWave), "is negative");
    // A stored wave 0 gives -1 here, and LoadSavedGame adds the 1 back before it checks the table.
    waveIndex = storedWave - 1;
    upgrades = ReadList(upgradesRegister);
    weapons = ReadList(weaponsRegister);
    equippedWeapons = ReadList(equippedWeaponsRegister);
    remainTime = ReadInt(remainTimeRegister);
    if (remainTime < 0) throw impossible(remainTimeRegister, std::to_string(remainTime), "is negative");
    coins = ReadInt(coinsRegister);
    if (coins < 0) throw impossible(coinsRegister, std::to_string(coins), "is negative (a run never owes coins)");
    levelProgress = ReadFloat(levelProgressRegister);
    // Both ends are allowed: 0 and 10000 pass, 10001 is refused. ReadFloat has already refused
    // NaN, which would slip through these comparisons.
    if (levelProgress < 0.0f || levelProgress > kMostLevelProgress)
        throw impossible(levelProgressRegister, StringExtensions::ToText(levelProgress),
                         ("lies outside 0.." + StringExtensions::ToText(kMostLevelProgress)).c_str());
    hp = ReadFloat(hpRegister);
    // A run saves only while its hero stands: none is saved at 0 hit points.
    if (hp <= 0.0f) throw impossible(hpRegister, StringExtensions::ToText(hp), "is not above 0 (the hero would be dead)");
    shield = ReadFloat(shieldRegister);
    if (shield < 0.0f) throw impossible(shieldRegister, StringExtensions::ToText(shield), "is negative");
    // Not checked for range here; LoadSavedGame compares it with the level being played.
    levelNumber = ReadInt(levelNumberRegister);
}

// `reason` is the short fixed word for the event, `why` the full sentence for the log. Both are
// reported before the clearing, so the refusal is on record even if ResetSavedData throws, and
// that exception goes on to the caller of LoadSavedGame.
void GameData::Refuse(StorageService& storage, const char* reason, const std::string& why) {
    eng::Log::Warningf("{} the saved run is not resumed: {}; it is discarded", kTag, why);
    GameEventLog::Emit("run_resume_refused", {{"reason", reason}});
    ResetSavedData(storage);
}

// The run is untouched until every check has passed; a false return leaves it as it was.
bool GameData::LoadSavedGame(StateManager& run, StorageService& storage) {
    if (!IsGameSaved(storage)) return false;
    try {
        LoadGameDataFromMemory(storage);
    } catch (const ImpossibleValue& e) {
        // Must stand before the std::exception handler: ImpossibleValue derives from it and would
        // otherwise be reported as "damaged".
        Refuse(storage, "impossible_value", e.what());
        return false;
    } catch (const std::exception& e) {
        Refuse(storage, "damaged", e.what());
        return false;
    }
    const int current = StoredLevelNumber(storage);
    // Comes after the parsing, so an unreadable record is refused as "damaged" in an endless run
    // too.
    if (run.endlessMode) {
        Refuse(storage, "other_level", "an endless run never takes a saved run");
        return false;
    }
    if (levelNumber != current) {
        Refuse(storage, "other_level",
               "it was saved in level " + std::to_string(levelNumber) + ", this is level " + std::to_string(current));
        return false;
    }
    // Undoes the step back made on loading. With 20 waves the indices 0..19 fit; a stored 20 is
    // refused, and the message counts from 1: wave 21 is past the 20 waves.
    const int wave = waveIndex + 1;
    const int waves = static_cast<int>(run.Waves.size());
    if (wave >= waves) {
        Refuse(storage, "wave_past_table",
               "its wave " + std::to_string(wave + 1) + " is past the " + std::to_string(waves) + " waves of level " +
                   std::to_string(current));
        return false;
    }
    run.LoadSavedGame(*this);
    // Coins, vitals and progress are read from the run, not from the record, so the event shows
    // what the run holds after applying it.
    GameEventLog::Emit("run_resumed", {{"level", levelNumber},
                                       {"wave", wave},
                                       {"coins", run.Coins},
                                       {"hp", run.HP},
                                       {"shield", run.Shield},
                                       {"progress", run.LevelProgressInPercent},
                                       {"guns", static_cast<int>(weapons.size())}});
    return true;
}
