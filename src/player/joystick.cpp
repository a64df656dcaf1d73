/*
 * Update keeps a drag flag and a stick vector that the getters read. A press starts the drag where
 * it lands, the following frames turn the pointer's offset from that spot into the vector, and a
 * release clears both. While the flag is off, the getters work out the device value on each call,
 * so it never has to be cleared when a touch begins or ends.
 */
#include "player/joystick.h"

#include <cstdio>

#include "platform/core/object.h"
#include "platform/input/input_system.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace {

std::string Reading(const char* axis, float v) {
    char buf[32];
    // + 0.0f: a negative zero reads as "0.000", not "-0.000".
    std::snprintf(buf, sizeof buf, "%s: %.3f", axis, static_cast<double>(v + 0.0f));
    return buf;
}

}  // namespace

eng::Vector2 Joystick::JoystickValue() const { return _isMoving ? _joystickValue : DeviceValue(); }

eng::Vector2 Joystick::DeviceValue() const {
    // Zero counts as unset, so an outside value of (0, 0) hands the stick back to the movement
    // axis instead of holding it at rest.
    if (external_.SqrMagnitude() > 0.0f) return external_;
    const eng::InputSystem* input = eng::CurrentInput();
    return input ? eng::Vector2::ClampMagnitude(input->movementAxis(), 1.0f) : eng::Vector2{};
}

bool Joystick::IsHeld() const { return _isMoving || DeviceValue().SqrMagnitude() > 0.0f; }

void Joystick::SetExternalValue(eng::Vector2 value) { external_ = eng::Vector2::ClampMagnitude(value, 1.0f); }

void Joystick::Start() {
    if (auto* base = joystickBound.get()) {
        base->rectTransform().SetSizeDelta({joystickSize, joystickSize});
        base->gameObject().SetActive(false);
    }
    for (auto* t : {xValueText.get(), yValueText.get()})
        if (t) t->gameObject().SetActive(debugMode);
}

void Joystick::Update() {
    eng::InputSystem* input = eng::CurrentInput();
    if (!input) return;
    eng::Image* base = joystickBound.get();
    eng::Image* knob = joystickPointer.get();
    const eng::Vector2 touch = input->pointerPosition();

    // The zone is tested only at the press, so a drag goes on after the finger leaves it.
    if (input->pointerDown() && zone && base) {
        base->gameObject().SetActive(true);
        // The base's pivot is its centre; on a screen canvas world units are pixels.
        base->transform().SetPosition({touch.x, touch.y, base->transform().position().z});
        _joystickValue = {};
        if (knob) knob->transform().SetLocalPosition({});
        _isMoving = true;
    }
    // Handled after the press, so a press and release within one frame still end at rest.
    if (input->pointerUp()) {
        if (base) base->gameObject().SetActive(false);
        _isMoving = false;
        _joystickValue = {};
        return;
    }
    if (!_isMoving || !base) return;

    // Measured in the base's own units, so the knob stays under the finger whatever
    // the canvas scale.
    const eng::Vector3 local = base->transform().InverseTransformPoint({touch.x, touch.y, base->transform().position().z});
    const float radius = joystickSize / 2.0f;
    eng::Vector2 d = eng::Vector2::ClampMagnitude({local.x, local.y}, radius);
    if (knob) knob->transform().SetLocalPosition({d.x, d.y, 0.0f});
    // At size 250 the radius is 125: an offset of 50 gives 0.4, and one of 200 is cut to 125 and
    // gives 1. Size 0 gives rest instead of a division by zero.
    _joystickValue = radius > 0.0f ? d / radius : eng::Vector2{};
    if (debugMode) {
        if (auto* t = xValueText.get()) t->text = Reading("X", _joystickValue.x);
        if (auto* t = yValueText.get()) t->text = Reading("Y", _joystickValue.y);
    }
}
