/*
 * Answers which key or button belongs to which action from one constant table indexed by
 * InputAction. Defaults copies the key and button columns into a new InputBindings, which the
 * player may then change; the fixed alternates stay in the table, so Binds and ConflictFor count
 * them whatever has been rebound.
 */
#include "platform/input/input_bindings.h"

namespace eng {

namespace {

// An absent entry is an empty string, not null: the Has... functions read its first character.
struct ActionInfo {
    const char* keyName;
    const char* label;
    const char* defaultKey;
    const char* defaultPad;
    const char* alternate;
};

// Rows must follow the order of InputAction, since Info casts the action to an index. A missing
// row would still compile and leave null pointers.
constexpr std::array<ActionInfo, kInputActionCount> kActions{{
    {"move_up", "Move up", "w", "GamepadDPadUp", "Up"},
    {"move_down", "Move down", "s", "GamepadDPadDown", "Down"},
    {"move_left", "Move left", "a", "GamepadDPadLeft", "Left"},
    {"move_right", "Move right", "d", "GamepadDPadRight", "Right"},
    {"pause", "Pause", "Escape", "GamepadStart", ""},
    {"boost", "Boost", "Space", "GamepadX", ""},
    {"fullscreen", "Fullscreen", "F11", "", ""},
    {"overlay", "Diagnostic overlay", "F3", "", ""},
    {"confirm", "Confirm", "", "GamepadA", ""},
}};

const ActionInfo& Info(InputAction a) { return kActions[static_cast<size_t>(a)]; }

}  // namespace

InputBindings InputBindings::Defaults() {
    InputBindings b;
    for (size_t i = 0; i < kActions.size(); ++i) {
        b.keys[i] = kActions[i].defaultKey;
        b.pads[i] = kActions[i].defaultPad;
    }
    return b;
}

// Returns the first holder in enum order. "Up" conflicts with Pause because MoveUp owns it as an
// alternate, though it appears in neither array.
std::optional<InputAction> InputBindings::ConflictFor(InputAction a, const std::string& key) const {
    for (int i = 0; i < kInputActionCount; ++i) {
        auto other = static_cast<InputAction>(i);
        if (other == a) continue;
        if (Binds(other, key)) return other;
    }
    return std::nullopt;
}

bool InputBindings::Binds(InputAction a, const std::string& k) const {
    // Without this, an empty name would match every action that has no key or no button.
    if (k.empty()) return false;
    return key(a) == k || pad(a) == k || k == FixedAlternateKey(a);
}

const char* ActionKeyName(InputAction a) { return Info(a).keyName; }
const char* ActionLabel(InputAction a) { return Info(a).label; }

std::optional<InputAction> ActionFromKeyName(const std::string& name) {
    for (int i = 0; i < kInputActionCount; ++i)
        if (name == kActions[static_cast<size_t>(i)].keyName) return static_cast<InputAction>(i);
    return std::nullopt;
}

// Looks at the defaults, not at the player's current bindings: it tells whether the action takes a
// key at all.
bool HasKeyboardBinding(InputAction a) { return *Info(a).defaultKey != '\0'; }
bool HasGamepadBinding(InputAction a) { return *Info(a).defaultPad != '\0'; }
// Tests the prefix alone, so "GamepadFoo" passes here but fails IsKnownGamepadButton.
bool IsGamepadKey(const std::string& key) { return key.rfind("Gamepad", 0) == 0; }
const char* FixedAlternateKey(InputAction a) { return Info(a).alternate; }
bool IsKnownGamepadButton(const std::string& key) {
    for (const char* b : {"GamepadA", "GamepadB", "GamepadX", "GamepadY", "GamepadBack", "GamepadGuide", "GamepadStart",
                          "GamepadLeftStick", "GamepadRightStick", "GamepadLeftShoulder", "GamepadRightShoulder",
                          "GamepadDPadUp", "GamepadDPadDown", "GamepadDPadLeft", "GamepadDPadRight"})
        if (key == b) return true;
    return false;
}

bool IsReservedKey(const std::string& key) { return key == "F12"; }

}  // namespace eng
