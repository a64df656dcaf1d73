#pragma once
// Pointer and keyboard state, latched once per frame. A front end (the window, or a
// test) feeds raw events at any time between frames; the system turns them into
// per-frame state at the start of the frame's PreUpdate, so every reader in one
// frame sees the same answers. Add it before the UI system (eng::InstallUI does).
#include <set>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/vector2.h"
#include "platform/input/input_bindings.h"

namespace eng {

// Screen size in pixels, origin at the bottom left, y up.
struct ScreenSize {
    int width = 1080;
    int height = 1920;
};

class InputSystem : public EngineSystem {
public:
    // [SECTION] Feeding (front end or tests). Positions are screen pixels.
    void PointerPress(Vector2 position);
    void PointerMove(Vector2 position);
    void PointerRelease(Vector2 position);
    void KeyPress(const std::string& key);
    void KeyRelease(const std::string& key);
    // Text typed since the last frame (UTF-8), for focused text fields.
    void TypeText(const std::string& utf8);
    void SetScreenSize(int width, int height);
    // A gamepad's left stick, each axis -1..1 (dead zone applied by the front end),
    // y up (away from the player); (0, 0) when no pad is connected.
    void SetGamepadStick(Vector2 stick) { pendingStick_ = stick; }
    // The mouse wheel turned: notches since the last call, positive away from the
    // player (up the list). Adds up until the next frame.
    void ScrollWheel(float notches) { pendingWheel_ += notches; }

    // [SECTION] Per-frame state of the primary pointer (first touch or the mouse).
    bool pointerDown() const { return down_; }      // pressed this frame
    bool pointerHeld() const { return held_; }      // pressed now
    bool pointerUp() const { return up_; }          // released this frame
    Vector2 pointerPosition() const { return position_; }
    Vector2 pointerDelta() const { return delta_; }  // movement this frame
    // False until the first pointer event: no position to hover with yet.
    bool pointerPresent() const { return present_; }
    // Wheel notches this frame, positive away from the player; 0 when it did not turn.
    float wheelDelta() const { return wheel_; }
    // The gamepad's left stick as fed this frame (without the keys), y up.
    Vector2 gamepadStick() const { return stick_; }

    // [SECTION] Per-frame keyboard state; keys by name ("Return", "Escape", "a").
    bool GetKeyDown(const std::string& key) const { return keysDown_.count(key) != 0; }
    bool GetKey(const std::string& key) const { return keysHeld_.count(key) != 0; }
    bool GetKeyUp(const std::string& key) const { return keysUp_.count(key) != 0; }
    const std::string& typedText() const { return typed_; }

    // [SECTION] Per-frame movement and pause requests, for play without a touch screen.
    // The keyboard (WASD and the arrow keys) and the gamepad stick, combined and kept
    // inside the unit disc: x right, y up the screen (forward). The hero's joystick
    // uses it while no finger steers.
    Vector2 movementAxis() const { return movement_; }
    // The pause key or button went down this frame (Escape and Start unless rebound):
    // open the pause screen where the game has one. Never while a key is captured.
    bool pausePressed() const { return ActionDown(InputAction::Pause); }

    // [SECTION] Actions through the player's bindings (key or gamepad button).
    void SetBindings(const InputBindings& bindings) { bindings_ = bindings; }
    const InputBindings& bindings() const { return bindings_; }
    bool ActionHeld(InputAction a) const;
    // Went down this frame; false for every action while a key is being captured.
    bool ActionDown(InputAction a) const;
    // Key capture (the settings screen rebinding a key): while on, actions do not
    // fire and the window hands every key over instead of acting on it.
    void SetCapturingKeys(bool on) { capturing_ = on; }
    bool capturingKeys() const { return capturing_; }
    // Keys that went down this frame, in the order they were pressed.
    const std::vector<std::string>& keysPressedThisFrame() const { return pressedOrder_; }
    // The key name the front end feeds for the gamepad's Start button.
    static constexpr const char* kGamepadStartKey = "GamepadStart";

    ScreenSize screen() const { return screen_; }
    // The screen a new input system starts with until a front end sets its own: the
    // headless tools' --screen (process-wide; 1080 x 1920 unless set).
    static void SetHeadlessScreen(ScreenSize size);
    static ScreenSize headlessScreen();

    // Latches the events fed since the last frame.
    void PreUpdate() override;

private:
    enum class Kind { Press, Move, Release, KeyPress, KeyRelease, Text };
    struct RawEvent {
        Kind kind;
        Vector2 position;
        std::string key;
    };
    std::vector<RawEvent> pending_;
    bool down_ = false, held_ = false, up_ = false, present_ = false;
    Vector2 position_{}, delta_{};
    std::set<std::string> keysDown_, keysHeld_, keysUp_;
    std::vector<std::string> pressedOrder_;
    InputBindings bindings_ = InputBindings::Defaults();
    bool capturing_ = false;
    std::string typed_;
    Vector2 pendingStick_{}, movement_{}, stick_{};
    float pendingWheel_ = 0.0f, wheel_ = 0.0f;
    ScreenSize screen_ = headlessScreen();
};

// The current engine's input (nullptr when none was added).
InputSystem* CurrentInput();
// The screen size of the current engine's input, or the headless screen.
ScreenSize CurrentScreen();

}  // namespace eng
