#pragma once
// The camera rig: after every per-frame update it moves to the hero's position plus
// `offset` by critically damped smoothing so short (a quarter of the frame time)
// that it follows almost rigidly while staying continuous.
#include "platform/core/behaviour.h"
#include "platform/core/vector3.h"
#include "platform/core/weak_ref.h"

class PlayerController;

class CameraController : public eng::Behaviour {
public:
    // The hero to follow; PlayerController::Instance() when unset.
    eng::WeakRef<PlayerController> squadController;
    // Rig position relative to the hero.
    eng::Vector3 offset{0.0f, 14.0f, -9.0f};
    // Smoothing state.
    eng::Vector3 velocity{};

    void LateUpdate() override;
};
