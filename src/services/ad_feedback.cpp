#include "services/ad_feedback.h"

#include <stdexcept>

#include "persistence/storage_service.h"
#include "persistence/string_extensions.h"
#include "ui/toast_system.h"

namespace AdFeedback {

void PushToast(const std::string& text) { ToastSystem::PushToCurrentScene(text); }

// Interim: sound is wired in as its subsystem lands.
void SilenceSound() {}
void RestoreSound() {}

void AddWatchedAd() {
    StorageService* storage = StorageService::Instance();
    if (!storage) throw std::runtime_error("AdEvents: there is no storage service for the watched-ads count");
    StorageData* entry = storage->GetData(StorageCommonKeyType::RewardAd);
    if (!entry) throw std::runtime_error("AdEvents: the storage has no entry for RewardAd");
    entry->Write(Vantorel::CommonTools::StringExtensions::ToInt(entry->Read()) + 1);
}

}  // namespace AdFeedback
