#pragma once
// The desktop window: an SDL2 window with an OpenGL 3.3 core context, and the
// translation of its events into the engine: the mouse and the first finger drive
// the primary pointer, keys and text go to the input system, every connected
// gamepad's left stick and buttons feed the movement axis and the keys (pads come and
// go while the game runs), focus, minimise and hiding raise the app pause and focus
// events. The fullscreen key (F11) and the overlay key (F3) come from the input
// system's bindings; F12 asks for a screenshot. Gamepad buttons are fed as keys
// named "Gamepad<Button>" ("GamepadA", "GamepadDPadUp"); the one bound to Confirm
// also presses "Return".
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/vector2.h"
#include "platform/window/window_state.h"

struct SDL_Window;
struct _SDL_GameController;
union SDL_Event;

namespace eng {

class Engine;

// The window could not be opened; the message says why and what to do.
class WindowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct WindowOptions {
    std::string title = "Tarnwick";
    WindowState state;          // size, place, fullscreen to open with
    // The size is the default or a remembered one (not one the player set): shrunk,
    // keeping its shape, to 90 % of the usable area of the display it opens on, so a
    // window never opens taller or wider than the screen.
    bool fitToDisplay = false;
    bool hidden = false;        // tests and benchmarks: never shown
    bool vsync = true;
    bool pauseOnFocusLoss = true;  // setting window.pause_on_focus_loss
    // SDL's gamepad mapping database (gamecontrollerdb.txt lines), read at start when
    // the file exists; empty: none. A file that cannot be read is a warning.
    std::string gamepadMappings;
    // Enemy figures shorter on screen than this many pixels are drawn as pictures of
    // themselves (setting window.figure_picture_pixels; 0: always whole).
    float figurePicturePixels = 48.0f;
};

class Window {
public:
    // Opens the window and its GL context (current on return). Without a display
    // throws WindowError naming --headless.
    explicit Window(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles every waiting event; false once the window was asked to close.
    bool PumpEvents(Engine& engine);
    // One event (PumpEvents calls it; tests push events through SDL the same way).
    void HandleEvent(const SDL_Event& event, Engine& engine);
    void Swap();
    // The GL context is current on one thread at a time: the thread that opened the
    // window lets it go, the thread that draws takes it.
    void ReleaseContext();
    void MakeContextCurrent();
    // Shows a window opened hidden (maximised when its state says so).
    void Show();

    // Framebuffer pixels (HiDPI: can exceed the window's size in points).
    int drawableWidth() const;
    int drawableHeight() const;
    void SetFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }
    void SetVsync(bool on);
    bool vsync() const { return options_.vsync; }
    void SetPauseOnFocusLoss(bool on) { options_.pauseOnFocusLoss = on; }
    bool pauseOnFocusLoss() const { return options_.pauseOnFocusLoss; }
    // The fullscreen key was pressed since the last call (the front end turns it into
    // a change of the desktop settings, so it is remembered like the screen's toggle).
    bool TakeFullscreenToggle() {
        bool r = fullscreenToggleRequested_;
        fullscreenToggleRequested_ = false;
        return r;
    }
    // True while the game should not advance: minimised or hidden, or unfocused with
    // pauseOnFocusLoss.
    bool appPaused() const { return appPaused_; }
    bool overlayVisible() const { return overlayVisible_; }
    // Gamepads in use (every connected one SDL can map), in the order they came.
    std::vector<std::string> gamepadNames() const;
    // F12 was pressed since the last call.
    bool TakeScreenshotRequest() {
        bool r = screenshotRequested_;
        screenshotRequested_ = false;
        return r;
    }
    // The pose to remember (the windowed size and place, even while fullscreen).
    WindowState CurrentState() const;
    // The framebuffer as RGBA rows, top row first.
    std::vector<uint8_t> ReadPixels(int& width, int& height) const;

    SDL_Window* sdl() const { return window_; }
    void* glContext() const { return context_; }
    // Every event also goes here first (the overlay's ImGui back end).
    std::function<void(const SDL_Event&)> eventHook;

private:
    Vector2 ToScreen(float windowX, float windowY) const;
    // After a fullscreen change: the X window really takes the size SDL reports.
    void MatchX11Window();
    void KeyDown(Engine& engine, const std::string& key);
    void KeyUp(Engine& engine, const std::string& key);
    void ReleaseAllKeys(Engine& engine);
    void SetAppPaused(Engine& engine, bool paused);
    void UpdateStick(Engine& engine);
    void LoadGamepadMappings(const std::string& file);
    void GamepadAdded(int deviceIndex);
    void GamepadRemoved(Engine& engine, int instanceId);
    void GamepadButton(Engine& engine, int instanceId, const std::string& key, bool down);
    // Held while any pad holds it: one pad letting go leaves another's press alone.
    bool AnyPadHolds(const std::string& key) const;

    struct ControllerCloser {
        void operator()(_SDL_GameController* pad) const;
    };
    struct Gamepad {
        std::unique_ptr<_SDL_GameController, ControllerCloser> controller;
        int instanceId = -1;
        std::set<std::string> held;  // keys this pad holds down ("GamepadA", "Return")
    };

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::vector<Gamepad> pads_;
    WindowOptions options_;
    bool fullscreen_ = false;
    bool overlayVisible_ = false;
    bool screenshotRequested_ = false;
    bool fullscreenToggleRequested_ = false;
    bool focused_ = true, minimized_ = false, hidden_ = false, appPaused_ = false;
    long long primaryFinger_ = -1;
    bool fingerDown_ = false;
    std::set<std::string> keysDown_;
    WindowState windowed_;  // the last windowed pose
};

// Key names as the input system takes them: letters and digits lower case ("w"),
// others by SDL's name ("Return", "Escape", "Left", "Space", "Backspace").
std::string KeyName(int sdlKeycode);

}  // namespace eng
