#pragma once
// The desktop's question for the permission to post notifications: a small dialog
// over the current scene with Allow and Don't allow. The notification service
// remembers the answer, so the player sees it once.
#include "platform/core/engine.h"
#include "platform/core/behaviour.h"
#include "platform/notifications/notification_service.h"

// Makes the dialog the engine's notification permission prompt.
void InstallNotificationPermissionDialog(eng::Engine& engine);

// The dialog's root: answers once; closed unanswered (removed with its scene) it
// reports NotDetermined, so the question comes again later.
class NotificationPermissionDialog : public eng::Behaviour {
public:
    std::function<void(eng::NotificationPermission)> answer;
    void Answer(eng::NotificationPermission p);
    void OnDestroy() override;
};
