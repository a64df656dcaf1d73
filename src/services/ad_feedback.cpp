#include "services/ad_feedback.h"

#include "platform/core/log.h"

namespace AdFeedback {

// Interim: toasts and sound are wired in as their subsystems land.
void PushToast(const std::string& text) { eng::Log::Info("Toast: " + text); }
void SilenceSound() {}
void RestoreSound() {}
void AddWatchedAd() { eng::Log::Info("Watched ads +1"); }

}  // namespace AdFeedback
