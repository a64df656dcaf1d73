/*
 * Connects the run to its stored record through the RunSavedGame interface. StateManager finds the
 * registered service and calls it to check, save, load or clear; each call fetches the storage
 * service and hands it to a temporary GameData. Without storage, the check answers false and the
 * other calls do nothing beyond logging.
 */
#include "run/saved_game_service.h"

#include <exception>

#include "persistence/storage_service.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/storage/preference_store.h"
#include "run/game_data.h"

namespace {

StorageService* Storage() {
    StorageService* s = StorageService::Instance();
    if (!s) eng::Log::Error("SavedGameService: there is no storage service; the saved run is out of reach");
    return s;
}

}  // namespace

SavedGameService& SavedGameService::Create(eng::Engine& engine) {
    SavedGameService* service = nullptr;
    engine.Build([&] { service = &engine.CreateObject("SavedGameService").AddComponent<SavedGameService>(); });
    return *service;
}

void SavedGameService::Awake() {
    // A duplicate leaves before registering, so the first instance remains the one found.
    if (!ClaimInstance(this, /*persistent=*/true)) return;
    RunNeighbour<RunSavedGame>::Register(*this);
}

bool SavedGameService::IsGameSaved() {
    StorageService* storage = Storage();
    return storage && GameData().IsGameSaved(*storage);
}

void SavedGameService::SaveCurrentGame(StateManager& run) {
    StorageService* storage = Storage();
    if (!storage) return;
    try {
        // StateManager saves before it stops time in Pause and IncreaseLevel too, so an escaping
        // exception would skip their freeze.
        GameData().SaveCurrentGame(run, *storage);
    } catch (const std::exception& e) {
        eng::Log::Errorf("SavedGameService: the run could not be saved ({}); the last saved run stays", e.what());
    }
}

void SavedGameService::LoadSavedGame(StateManager& run) {
    // Done before storage is touched, so the resume request is used up even when loading fails.
    WithNeighbour<RunLevelManager>([](RunLevelManager& levels) { levels.SetSavedGame(false); });
    StorageService* storage = Storage();
    if (!storage) return;
    try {
        GameData().LoadSavedGame(run, *storage);
    } catch (const std::exception& e) {
        eng::Log::Errorf("SavedGameService: the saved run could not be loaded ({})", e.what());
    }
}

void SavedGameService::ResetSavedData() {
    StorageService* storage = Storage();
    if (!storage) return;
    if (eng::PreferenceStore::Current().inGroup()) {
        // No catch here: swallowing the error would let Win or FinalLose commit the gem credit
        // without the cleared record.
        GameData().ResetSavedData(*storage);
        return;
    }
    try {
        GameData().ResetSavedData(*storage);
    } catch (const std::exception& e) {
        eng::Log::Errorf("SavedGameService: the saved run could not be cleared ({})", e.what());
    }
}
