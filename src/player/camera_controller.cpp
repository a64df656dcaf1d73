/*
 * Looks the hero up when its weak reference is empty, so a frame without a hero leaves the rig in
 * place and the next one looks again.
 */
#include "player/camera_controller.h"

#include "platform/core/engine.h"
#include "player/player_controller.h"

void CameraController::LateUpdate() {
    if (!squadController) squadController = PlayerController::Instance();
    PlayerController* hero = squadController.get();
    if (!hero) return;
    const float dt = eng::Time::deltaTime();
    const eng::Vector3 goal = hero->transform().position() + offset;
    transform().SetPosition(eng::Vector3::SmoothDamp(transform().position(), goal, velocity, dt * 0.25f, dt));
}
