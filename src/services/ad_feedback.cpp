#include "services/ad_feedback.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "ui/toast_system.h"

namespace AdFeedback {

void PushToast(const std::string& text) {
    eng::Engine* engine = eng::Engine::CurrentOrNull();
    ToastSystem* toasts = engine ? engine->FindObjectOfType<ToastSystem>() : nullptr;
    if (!toasts) {
        // The start-up scene has no toasts; keep the message in the log at least.
        eng::Log::Warning("No ToastSystem in the current scene; toast not shown: " + text);
        return;
    }
    toasts->PushToast(text);
}

// Interim: sound and storage are wired in as their subsystems land.
void SilenceSound() {}
void RestoreSound() {}
void AddWatchedAd() { eng::Log::Info("Watched ads +1"); }

}  // namespace AdFeedback
