#include "services/ad_feedback.h"

#include "platform/core/log.h"
#include "ui/toast_system.h"

namespace AdFeedback {

void PushToast(const std::string& text) { ToastSystem::PushToCurrentScene(text); }

// Interim: sound and storage are wired in as their subsystems land.
void SilenceSound() {}
void RestoreSound() {}
void AddWatchedAd() { eng::Log::Info("Watched ads +1"); }

}  // namespace AdFeedback
