#pragma once
// Shakes the camera's local pose for a moment whenever the hero takes a hit. The
// camera's local pose is captured when the shake is created and restored exactly
// once a shake ends. The first instance wins.
#include "platform/core/behaviour.h"
#include "platform/core/quaternion.h"
#include "platform/core/single_instance.h"
#include "platform/core/vector3.h"
#include "platform/core/weak_ref.h"
#include "run/run_neighbours.h"

namespace eng {
class Object;
}

class CameraShake : public eng::Behaviour, public RunCameraShake, public eng::SingleInstance<CameraShake> {
public:
    // The camera whose local pose is shaken; the first Camera under this object
    // when unset.
    eng::WeakRef<eng::Object> mainCamera;
    float shakeAmount = 0.7f;
    float shakeDuration = 0.3f;
    eng::Vector3 positionIntensity{1, 1, 1};
    // Degrees.
    eng::Vector3 rotationIntensity{1, 1, 1};
    eng::Vector3 initialCameraPosition{};
    eng::Quaternion initialCameraRotation{};
    float shakeTimer = 0.0f;
    bool isShaking = false;

    // Starts (or restarts) a shake of shakeDuration seconds.
    void Shake() override;

    void Awake() override;
    void Update() override;
};
