/*
 * Carries out what the buttons of the menu and of a run's screens have in common: clearing the
 * saved run, requesting an endless one, sounds and toasts. The first two go through storage or the
 * saved-run keeper. An absent service stops nothing: storage and toasts fall back to a warning in
 * the log, sound to silence.
 */
#include "levels/menu_actions.h"

#include "audio/sfx_service.h"
#include "persistence/storage_service.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "run/run_neighbours.h"
#include "ui/toast_system.h"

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
    // Captures nothing, so it can still run after the control that handed it over is gone.
    return [] { ClearSavedRun(); };
}

std::function<void()> EndlessRunAction() {
    return [] {
        ClearSavedRun();
        RequestEndless();
    };
}

void PlaySound(const char* name) {
    if (SFXService* sfx = SFXService::Instance()) sfx->Play(name);
}

void Toast(eng::WeakRef<ToastSystem>& cached, const std::string& text, const std::string& who) {
    ToastSystem* toasts = cached.get();
    // The reference can still name a toast system whose object is pending removal, hence the
    // second test. If none is found the cache ends up empty and the next call looks again.
    if (!toasts || toasts->gameObject().isPendingRemoval()) {
        toasts = ToastSystem::Current();
        cached = toasts;
    }
    if (toasts)
        toasts->PushToast(text);
    else
        eng::Log::Warningf("{}: no toast system in this scene for \"{}\"", who, text);
}

}  // namespace MenuActions
