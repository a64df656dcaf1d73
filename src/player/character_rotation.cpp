/*
 * Pointer movement between two frames shifts a target angle, and the shown angle eases towards it
 * in Update, whether or not a drag is on.
 */
#include "player/character_rotation.h"

#include "platform/core/engine.h"
#include "platform/core/mathf.h"
#include "platform/input/input_system.h"

namespace {

eng::Vector3 PointerPosition() {
    eng::InputSystem* input = eng::CurrentInput();
    if (!input) return {};
    const eng::Vector2 p = input->pointerPosition();
    return {p.x, p.y, 0.0f};
}

}  // namespace

void CharacterRotation::Start() {
    // Start from the pose the scene gave the model, not from a snap to zero.
    _rotation = _targetRotation = transform().eulerAngles();
}

void CharacterRotation::AllowToRotate() {
    rotating = true;
    // Both positions start at the pointer, so the way it moved between two drags does not turn the
    // model.
    currentMousePosition = _previousMousePosition = PointerPosition();
}

void CharacterRotation::StopRotate() { rotating = false; }

void CharacterRotation::Update() {
    if (rotating) currentMousePosition = PointerPosition();
    // A move of 10 units to the right gives 10 * -0.5 = -5 degrees. After a release both positions
    // are equal and the target stands still.
    const float b = (currentMousePosition.x - _previousMousePosition.x) * -0.5f;
    _targetRotation += eng::Vector3{0.0f, b, 0.0f};
    _rotation = eng::Vector3::Lerp(_rotation, _targetRotation, eng::Mathf::Clamp01(eng::Time::deltaTime() * rotationSmoothing));
    transform().SetEulerAngles(_rotation);
    _previousMousePosition = currentMousePosition;
}
