#pragma once
// Turns a character model in a menu by dragging: while rotating, every screen unit
// the pointer moves right turns the model 0.5 degrees left about the vertical; the
// model glides towards that target and comes to rest after a release.
#include "platform/core/behaviour.h"
#include "platform/core/vector3.h"

class CharacterRotation : public eng::Behaviour {
public:
    eng::Vector3 _previousMousePosition{};
    eng::Vector3 _targetRotation{};
    eng::Vector3 _rotation{};
    eng::Vector3 currentMousePosition{};
    // Kept for the scenes that set it; the drag rate is fixed.
    float rotationSpeed = 5.0f;
    float rotationSmoothing = 0.1f;
    bool rotating = false;

    // The character view's pointer-down and pointer-up events.
    void AllowToRotate();
    void StopRotate();

    void Start() override;
    void Update() override;
};
