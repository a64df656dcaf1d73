/*
 * Projects `position` through the main camera in LateUpdate and moves the element there.
 */
#include "ui/follow_realworld_in_ui.h"

#include "platform/core/object.h"
#include "platform/ui/camera.h"

void FollowRealworldInUI::LateUpdate() {
    eng::Camera* camera = eng::Camera::main();
    if (!camera) return;
    eng::RectTransform* rect = element.get();
    // Chosen anew each frame, so `element` can be set or emptied at run time.
    eng::Transform& target = rect ? rect->gameObject().transform() : gameObject().transform();
    eng::Vector3 screen = camera->WorldToScreenPoint(position);
    screen.z = 0.0f;
    target.SetPosition(screen);
}
