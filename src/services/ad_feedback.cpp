#include "services/ad_feedback.h"

#include <stdexcept>

#include "audio/sfx_service.h"
#include "persistence/storage_service.h"
#include "persistence/stored_counter.h"
#include "ui/toast_system.h"

namespace AdFeedback {

void PushToast(const std::string& text) { ToastSystem::PushToCurrentScene(text); }

// Without a sound service (tools, tests) there is nothing to silence; the freeze
// of time goes on regardless.
void SilenceSound() {
    SFXService* sound = SFXService::Instance();
    if (!sound) return;
    sound->UpdateSFXVolume(0.0f);
    sound->UpdateMusicVolume(0.0f);
}

void RestoreSound() {
    // Muting overwrote the live volumes, so the values come back from storage.
    if (SFXService* sound = SFXService::Instance()) sound->UpdateSoundSettingFromStorage();
}

void AddWatchedAd() {
    StorageService* storage = StorageService::Instance();
    if (!storage) throw std::runtime_error("AdEvents: there is no storage service for the watched-ads count");
    StoredCounter watched(storage, StorageCommonKeyType::RewardAd);
    if (!watched.Entry()) throw std::runtime_error("AdEvents: the storage has no entry for RewardAd");
    watched.Add(1);  // a damaged count throws to the listener's boundary and is left as it is
}

}  // namespace AdFeedback
