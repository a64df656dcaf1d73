#pragma once
// The on-screen joystick: appears where the primary pointer goes down inside the
// touch zone and reports the knob's offset as a vector in the unit disc. Without a
// touch drag the value comes from the desktop devices: a value set from outside
// (SetExternalValue: scripts, tools), else the input layer's movement axis (the
// keyboard and the gamepad stick). A touch drag in progress wins over both.
#include "platform/core/behaviour.h"
#include "platform/core/vector2.h"
#include "platform/core/weak_ref.h"

namespace eng {
class Image;
class Text;
}  // namespace eng

class Joystick : public eng::Behaviour {
public:
    // Diameter of the base, in screen units.
    float joystickSize = 250.0f;
    // The base ring (hidden while not touched) and the knob, a child of the base.
    eng::WeakRef<eng::Image> joystickBound;
    eng::WeakRef<eng::Image> joystickPointer;
    bool debugMode = false;
    eng::WeakRef<eng::Text> xValueText;
    eng::WeakRef<eng::Text> yValueText;
    bool _isMoving = false;
    eng::Vector2 _joystickValue{};
    // The finger is over the touch zone.
    bool zone = false;

    // The current input: the touch drag while one is in progress, else the desktop
    // devices' value; each component in [-1, 1], length at most 1.
    eng::Vector2 JoystickValue() const;
    // The desktop devices' value: the outside value when set, else the movement axis.
    eng::Vector2 DeviceValue() const;
    // True while a touch drag or a desktop device holds the stick off rest.
    bool IsHeld() const;
    // The touch zone's pointer-enter and pointer-exit events.
    void inZone() { zone = true; }
    void outZone() { zone = false; }
    // Keyboard or gamepad value, clamped to the unit disc; (0, 0) releases it.
    void SetExternalValue(eng::Vector2 value);

    void Start() override;
    void Update() override;

private:
    eng::Vector2 external_{};
};
