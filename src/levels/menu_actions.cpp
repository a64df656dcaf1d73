#include "levels/menu_actions.h"

#include "persistence/storage_service.h"
#include "platform/core/log.h"
#include "run/run_neighbours.h"

namespace MenuActions {

namespace {
StorageData* Stored(StorageCommonKeyType key) {
    StorageService* s = StorageService::Instance();
    return s ? s->GetData(key) : nullptr;
}
}  // namespace

void ClearSavedRun() {
    if (RunSavedGame* saved = RunNeighbour<RunSavedGame>::Find()) {
        saved->ResetSavedData();
        return;
    }
    if (StorageData* flag = Stored(StorageCommonKeyType::SavedGame))
        flag->Write(false);
    else
        eng::Log::Warning("MenuActions: there is no storage; the saved run cannot be cleared");
}

void RequestEndless() {
    if (StorageData* e = Stored(StorageCommonKeyType::EndlessMode))
        e->Write(true);
    else
        eng::Log::Warning("MenuActions: there is no storage; the endless request cannot be stored");
}

std::function<void()> ClearSavedRunAction() {
    return [] { ClearSavedRun(); };
}

std::function<void()> EndlessRunAction() {
    return [] {
        ClearSavedRun();
        RequestEndless();
    };
}

}  // namespace MenuActions
