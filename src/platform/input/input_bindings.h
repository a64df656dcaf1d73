#pragma once
// Which key and which gamepad button does what: the player's bindings, plain data
// (stored by eng::DesktopSettings, read by the input system and the window).
// Keys are named as the input system takes them ("w", "Escape", "F11"); gamepad
// buttons as the key names the window feeds for them ("GamepadA", "GamepadDPadUp").
#include <array>
#include <optional>
#include <string>

namespace eng {

enum class InputAction {
    MoveUp,
    MoveDown,
    MoveLeft,
    MoveRight,
    Pause,
    Boost,
    Fullscreen,  // keyboard only: handled by the window
    Overlay,     // keyboard only: the diagnostic overlay
    Confirm,     // gamepad only: presses "Return" for the UI
};
inline constexpr int kInputActionCount = 9;

struct InputBindings {
    std::array<std::string, kInputActionCount> keys;  // empty: the action has no key
    std::array<std::string, kInputActionCount> pads;  // empty: the action has no button
    float stickDeadZone = 0.2f;                       // radial, 0 .. kMaxDeadZone

    static constexpr float kMaxDeadZone = 0.9f;
    // The arrow keys always move as well; F12 is the screenshot. Neither can be bound
    // to another action.
    static InputBindings Defaults();

    const std::string& key(InputAction a) const { return keys[static_cast<size_t>(a)]; }
    const std::string& pad(InputAction a) const { return pads[static_cast<size_t>(a)]; }

    // The action (other than `a`) that already uses `key` on its device, counting the
    // fixed keys; none when `key` is free for `a`.
    std::optional<InputAction> ConflictFor(InputAction a, const std::string& key) const;
    // Whether `key` is held by an action, counting the fixed arrow keys of movement.
    bool Binds(InputAction a, const std::string& key) const;

    bool operator==(const InputBindings&) const = default;
};

// "move_up", ... as in the settings file.
const char* ActionKeyName(InputAction a);
// "Move up", ... as the settings screen shows it.
const char* ActionLabel(InputAction a);
std::optional<InputAction> ActionFromKeyName(const std::string& name);
bool HasKeyboardBinding(InputAction a);
bool HasGamepadBinding(InputAction a);
// Names the window feeds for gamepad buttons all start with "Gamepad".
bool IsGamepadKey(const std::string& key);
// The fixed alternate of a movement action ("Up" for MoveUp), else empty.
const char* FixedAlternateKey(InputAction a);
// The gamepad buttons the window knows ("GamepadA", ... "GamepadDPadRight").
bool IsKnownGamepadButton(const std::string& key);
// Keys that can never be bound (the screenshot key).
bool IsReservedKey(const std::string& key);

}  // namespace eng
