/*
 * Owns an SDL window with its OpenGL 3.3 core context and turns SDL's events into calls on an
 * engine's input system. PumpEvents drains the queue through HandleEvent, then sends the pads'
 * summed stick once. Keyboard keys and pad buttons share one set of held keys, keysDown_, so a key
 * held twice is pressed once and losing focus can release them all. The focused, minimised and
 * hidden flags together decide when the engine is paused or resumed. The GL calls need the context
 * current on the calling thread; ReleaseContext and MakeContextCurrent move it from one thread to
 * another.
 */
#include "platform/window/window.h"
#include "platform/window/x11_window.h"

#include <SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input_system.h"

// The sanitizer build's leak check ignores what the system's GL, X11 and font
// libraries keep until exit; the game's own allocations are still checked.
extern "C" const char* __lsan_default_suppressions() {
    // One pattern a line; the leak checker drops a leak when a pattern matches part of a module,
    // function or file name in its allocation stack.
    return "leak:libGLX_mesa\nleak:libGLX\nleak:swrast_dri\nleak:libLLVM\nleak:libX11\nleak:libxcb\nleak:libSDL2\n"
           "leak:libfontconfig\nleak:libdbus\nleak:libEGL\nleak:libgallium\nleak:libglapi\nleak:libasound\n"
           "leak:libopenal\nleak:libpulse\nleak:libudev\n";
}

// GCC marks an address-sanitized build by a macro, clang by a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define TARNWICK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARNWICK_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef TARNWICK_ADDRESS_SANITIZER
// Defined either way, so the code below tests its value with a plain #if.
#define TARNWICK_ADDRESS_SANITIZER 0
#endif

namespace eng {

namespace {

// SDL's button names as the game's key names.
const char* PadKey(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return "GamepadA";
        case SDL_CONTROLLER_BUTTON_B: return "GamepadB";
        case SDL_CONTROLLER_BUTTON_X: return "GamepadX";
        case SDL_CONTROLLER_BUTTON_Y: return "GamepadY";
        case SDL_CONTROLLER_BUTTON_BACK: return "GamepadBack";
        case SDL_CONTROLLER_BUTTON_GUIDE: return "GamepadGuide";
        case SDL_CONTROLLER_BUTTON_START: return InputSystem::kGamepadStartKey;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return "GamepadLeftStick";
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return "GamepadRightStick";
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "GamepadLeftShoulder";
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "GamepadRightShoulder";
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return "GamepadDPadUp";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "GamepadDPadDown";
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "GamepadDPadLeft";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "GamepadDPadRight";
        // Buttons without a name here give null, and HandleEvent drops their events.
        default: return nullptr;
    }
}

// The GL vendor library and the driver are loaded and unloaded behind our back; in
// the sanitizer build they stay loaded, so that what they keep until exit is named
// (and suppressed above) instead of coming from an unknown module.
void PinGLDriversForLeakCheck() {
#if TARNWICK_ADDRESS_SANITIZER
    // RTLD_NODELETE keeps a library mapped even after the driver loader closes it. One that is
    // missing merely gives null, which is ignored.
    for (const char* lib : {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
#endif
}

std::string NoDisplay(const std::string& what) {
    return "cannot open a window (" + what + "): no display here; run with --headless to play without a window";
}

// The display the window opens on: the one holding its remembered place, else the first.
void FitToDisplay(const WindowState& s, int& width, int& height) {
    int display = 0;
    if (s.x && s.y) {
        // The probe lies a little inside the window's top left corner, so a window pushed slightly
        // off the edge still finds its display: a corner at (-10, -5) probes (30, 15).
        SDL_Point p{*s.x + 40, *s.y + 20};
        for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
            SDL_Rect r;
            if (SDL_GetDisplayBounds(d, &r) == 0 && SDL_PointInRect(&p, &r)) display = d;
        }
    }
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    // The tighter side sets one factor for both, which keeps the proportions. A 1920 x 1080 window
    // on 1600 x 900 usable pixels gets 0.75 and becomes 1440 x 810; a factor of 1 or more leaves
    // the size as asked.
    const double limit = std::min(usable.w * 0.9 / width, usable.h * 0.9 / height);
    if (limit >= 1.0) return;
    // The floor of 160 holds for each side alone, so at very small sizes the proportions can
    // change.
    width = std::max(160, static_cast<int>(width * limit));
    height = std::max(160, static_cast<int>(height * limit));
}

}  // namespace

std::string KeyName(int code) {
    SDL_Keycode k = static_cast<SDL_Keycode>(code);
    // SDL's codes for these keys are their characters. SDL_GetKeyName would give letters in upper
    // case, while the key names used here are lower case.
    if (k >= 'a' && k <= 'z') return std::string(1, static_cast<char>(k));
    if (k >= '0' && k <= '9') return std::string(1, static_cast<char>(k));
    const char* n = SDL_GetKeyName(k);
    // A key without a name gives an empty string, which KeyDown ignores.
    return n ? n : "";
}

// The destructor does not run when a constructor throws, so each failure below undoes the SDL
// start-up done so far before it throws.
Window::Window(const WindowOptions& options) : options_(options) {
    PinGLDriversForLeakCheck();
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // a mouse is never a finger
    // By default SDL asks an X11 compositor to step aside for its window; this turns that request
    // off.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw WindowError(NoDisplay(SDL_GetError()));
    // When no real display answers, SDL falls back to drivers that show nothing: a
    // game nobody can see is worse than a clear stop.
    const char* driver = SDL_GetCurrentVideoDriver();
    // A driver that shows nothing is accepted when SDL_VIDEODRIVER names exactly that driver,
    // since it was then chosen on purpose.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    std::string drv = driver ? driver : "";
    if ((drv == "offscreen" || drv == "dummy" || drv == "evdev") && !(asked && drv == asked)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        const char* x = std::getenv("DISPLAY");
        throw WindowError(NoDisplay(x && *x ? "the X display '" + std::string(x) + "' cannot be reached"
                                            : "neither DISPLAY nor WAYLAND_DISPLAY leads to a display"));
    }
    // Pads already connected arrive as "added" events with the first frame's events.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Warningf("Gamepads are not available: {}", SDL_GetError());
    else
        LoadGamepadMappings(options.gamepadMappings);
    // These must be set before SDL_CreateWindow, because SDL picks the window's pixel format from
    // them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    const WindowState& s = options.state;
    // The state to go back to from fullscreen; SetFullscreen refreshes it on entering.
    windowed_ = s;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    // A hidden window is not maximised here; Show does it when the window appears.
    if (s.maximized && !options.hidden) flags |= SDL_WINDOW_MAXIMIZED;
    int x = s.x ? *s.x : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    int y = s.y ? *s.y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    // A remembered place that no display shows any more is dropped.
    if (s.x && s.y) {
        bool onScreen = false;
        for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
            SDL_Rect r;
            // At least a 40 pixel strip must stay reachable. On a 1920 x 1080 display at (0, 0), x
            // may run from -39 to 1879 and y from -20 to 1039; outside that the window is centred.
            if (SDL_GetDisplayBounds(d, &r) == 0 && *s.x + 40 > r.x && *s.x < r.x + r.w - 40 && *s.y >= r.y - 20 &&
                *s.y < r.y + r.h - 40)
                onScreen = true;
        }
        if (!onScreen) x = y = static_cast<int>(SDL_WINDOWPOS_CENTERED);
    }
    int width = s.width, height = s.height;
    if (options.fitToDisplay) FitToDisplay(s, width, height);
    window_ = SDL_CreateWindow(options.title.c_str(), x, y, width, height, flags);
    if (!window_) {
        // Copied first, as the clean-up calls may replace SDL's error text.
        std::string err = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
        throw WindowError(NoDisplay(err));
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        std::string err = SDL_GetError();
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
        throw WindowError("cannot create an OpenGL 3.3 core context (" + err +
                          "); update the graphics driver (Mesa) or run with --headless");
    }
    SDL_GL_MakeCurrent(window_, context_);
    // The version comes as major times ten plus minor, so 3.3 is 33. It is read from the current
    // context, hence before the context is deleted.
    if (epoxy_gl_version() < 33) {
        int v = epoxy_gl_version();
        SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
        throw WindowError("the OpenGL driver offers version " + std::to_string(v / 10) + "." + std::to_string(v % 10) +
                          ", the game needs 3.3; run with --headless");
    }
    // The swap interval belongs to the current context, so it can only be set from here on.
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    // Needs the finished window: it reads the windowed size and place from it before switching.
    if (s.fullscreen) SetFullscreen(true);
    // SDL sends SDL_TEXTINPUT events only while text input is on; HandleEvent passes them to
    // TypeText.
    SDL_StartTextInput();
}

Window::~Window() {
    pads_.clear();  // closed while SDL's gamepad layer is still up
    // The context goes before the window it was made for, and both before SDL's video layer.
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
}

int Window::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // In pixels, which on a high-density display can be more than the window's size in SDL's
    // units. At least 1, so ReadPixels has a pixel to read.
    return std::max(1, w);
}

int Window::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return std::max(1, h);
}

void Window::SetVsync(bool on) {
    if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0) Log::Warningf("Vsync could not be turned {}: {}", on ? "on" : "off", SDL_GetError());
    // Keeps what was asked for, even when the driver refused it.
    options_.vsync = on;
}

void Window::SetFullscreen(bool on) {
    if (on == fullscreen_) return;
    // Taken while fullscreen_ is still false, so that CurrentState reads the real window and not
    // the remembered state.
    if (on) windowed_ = CurrentState();
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warningf("Fullscreen could not be {}: {}", on ? "entered" : "left", SDL_GetError());
        // fullscreen_ keeps its old value here, so a later call can try again.
        return;
    }
    fullscreen_ = on;
    MatchX11Window();
}

void Window::MatchX11Window() {
    // SDL takes the display's size for a desktop-fullscreen window at once, but only
    // the window manager makes the X window that size; with none (a bare X server,
    // a kiosk) the window kept its old size and the game laid out for a screen it was
    // not drawing into. The window is set to the size SDL reports, either way.
    if (fullscreen_) {
        // SDL answers with a negative index when it cannot tell the display; the first one is used
        // then.
        SDL_Rect r;
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &r) == 0)
            ResizeX11Window(window_, r.x, r.y, r.w, r.h, /*move=*/true);
    } else if (ResizeX11Window(window_, 0, 0, windowed_.width, windowed_.height, /*move=*/false)) {
        // SDL is told the size only when ResizeX11Window reports true. The place is left alone on
        // the way out of fullscreen.
        SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
    }
}

WindowState Window::CurrentState() const {
    // In fullscreen the window's own size is the display's, so the remembered windowed size and
    // place are given with the flag set. A window opened from this state still has a size to come
    // back to.
    if (fullscreen_) {
        WindowState s = windowed_;
        s.fullscreen = true;
        return s;
    }
    WindowState s;
    SDL_GetWindowSize(window_, &s.width, &s.height);
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    s.x = x;
    s.y = y;
    s.maximized = (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0;
    return s;
}

void Window::Swap() { SDL_GL_SwapWindow(window_); }

void Window::Show() {
    SDL_ShowWindow(window_);
    // Makes up for the constructor, which leaves a hidden window unmaximised.
    if (windowed_.maximized) SDL_MaximizeWindow(window_);
}

// A context can be current on one thread at a time: the thread that holds it calls this before
// another calls MakeContextCurrent.
void Window::ReleaseContext() { SDL_GL_MakeCurrent(window_, nullptr); }

void Window::MakeContextCurrent() {
    if (SDL_GL_MakeCurrent(window_, context_) != 0)
        throw WindowError(std::string("cannot take over the OpenGL context (") + SDL_GetError() + "); run with --headless");
}

// Call it after drawing and before Swap, since the back buffer's contents are undefined once
// swapped. The window's framebuffer must be bound, because GL_BACK does not exist in a framebuffer
// object.
std::vector<uint8_t> Window::ReadPixels(int& width, int& height) const {
    width = drawableWidth();
    height = drawableHeight();
    std::vector<uint8_t> rows(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // Rows come without padding, which is the layout the buffer's size and the stride below count
    // on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // OpenGL's first row is the bottom one.
    std::vector<uint8_t> flipped(rows.size());
    size_t stride = static_cast<size_t>(width) * 4;
    // With a height of 3, output row 0 is read row 2, row 1 stays and row 2 is read row 0.
    for (int y = 0; y < height; ++y)
        std::copy_n(&rows[static_cast<size_t>(height - 1 - y) * stride], stride, &flipped[static_cast<size_t>(y) * stride]);
    return flipped;
}

// Turns SDL's window units, counted from the top left, into framebuffer pixels. With an 800 x 600
// window drawn at 1600 x 1200, (100, 50) becomes (200, 1100).
Vector2 Window::ToScreen(float wx, float wy) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    float sx = static_cast<float>(drawableWidth()) / static_cast<float>(std::max(1, ww));
    float sy = static_cast<float>(drawableHeight()) / static_cast<float>(std::max(1, wh));
    // Screen pixels have their origin at the bottom left.
    return {wx * sx, (static_cast<float>(wh) - wy) * sy};
}

bool Window::PumpEvents(Engine& engine) {
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // The queue is still drained after a quit, so the events behind it reach the engine too.
        if (e.type == SDL_QUIT) open = false;
        HandleEvent(e, engine);
    }
    // Once after all events, so that a pad connected or removed in this batch is already counted
    // or gone.
    UpdateStick(engine);
    return open;
}

void Window::KeyDown(Engine& engine, const std::string& key) {
    // The insert fails for a key that is already held, so a second device pressing it sends no
    // second KeyPress.
    if (key.empty() || !keysDown_.insert(key).second) return;
    if (auto* in = engine.GetSystem<InputSystem>()) in->KeyPress(key);
}

void Window::KeyUp(Engine& engine, const std::string& key) {
    // Releases without a press passed on end here, such as those of F12 and the overlay key, which
    // HandleEvent keeps to itself.
    if (!keysDown_.erase(key)) return;
    if (auto* in = engine.GetSystem<InputSystem>()) in->KeyRelease(key);
}

// Walks a copy, because KeyUp erases from keysDown_ and would break the loop's iterator. The pads'
// own held sets stay as they are; when such a button is let go later, KeyUp no longer finds the
// key and sends nothing.
void Window::ReleaseAllKeys(Engine& engine) {
    // Keys released while another window had focus would otherwise stay held.
    for (const std::string& k : std::set<std::string>(keysDown_)) KeyUp(engine, k);
}

void Window::SetAppPaused(Engine& engine, bool paused) {
    // Several window events can ask for the same state; the engine hears of changes only.
    if (paused == appPaused_) return;
    appPaused_ = paused;
    engine.SendApplicationPause(paused);
}

void Window::UpdateStick(Engine& engine) {
    InputSystem* in = engine.GetSystem<InputSystem>();
    if (!in) return;
    // Limited before use, as 1 - deadZone is the divisor below.
    const float deadZone = std::clamp(in->bindings().stickDeadZone, 0.0f, InputBindings::kMaxDeadZone);
    // Every pad steers: their sticks add up (a resting stick adds nothing), inside the unit disc.
    Vector2 stick{};
    for (const Gamepad& p : pads_) {
        SDL_GameController* pad = p.controller.get();
        float x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX) / 32767.0f;
        float y = -SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY) / 32767.0f;  // SDL's y points down
        // An axis runs from -32768 to 32767, so its lowest value divided by 32767 falls just below
        // -1.
        Vector2 v{std::clamp(x, -1.0f, 1.0f), std::clamp(y, -1.0f, 1.0f)};
        // With a dead zone of 0.25, a stick at (0.625, 0) has length 0.625 and gives (0.625 -
        // 0.25) / 0.75 = 0.5, so (0.5, 0). At or below 0.25 it adds nothing.
        float len = v.Magnitude();
        // A radial dead zone, rescaled so that the stick still reaches full speed.
        if (len > deadZone) stick = stick + v * (std::min(1.0f, (len - deadZone) / (1.0f - deadZone)) / len);
    }
    // Two pads pushed fully right add up to (2, 0) and are cut to (1, 0); the direction is kept.
    if (float len = stick.Magnitude(); len > 1.0f) stick = stick * (1.0f / len);
    // Sent without any pad too: the zero stops the movement of one that was unplugged while
    // pushed.
    in->SetGamepadStick(stick);
}

// [SECTION] Gamepads

void Window::ControllerCloser::operator()(_SDL_GameController* pad) const { SDL_GameControllerClose(pad); }

void Window::LoadGamepadMappings(const std::string& file) {
    std::error_code ec;
    // A missing file is normal and passes without a word; one that exists but cannot be read gets
    // a warning below.
    if (file.empty() || !std::filesystem::exists(file, ec)) return;
    // Read here, not by SDL: SDL sizes a folder as an endless file and gives no reason
    // for a file it cannot open.
    std::string text;
    std::string why;
    if (!std::filesystem::is_regular_file(file, ec)) {
        why = "not a file";
    } else {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream all;
        if (in) all << in.rdbuf();
        if (!in || in.bad()) why = std::strerror(errno);
        text = all.str();
    }
    if (!why.empty()) {
        Log::Warningf("Gamepad mappings '{}' cannot be read ({}); the built-in mappings are used", file, why);
        return;
    }
    // SDL reads the text in place during this call, and the last argument has it close the stream
    // itself. The result is the number of mappings added, or negative on failure.
    int added = SDL_GameControllerAddMappingsFromRW(SDL_RWFromConstMem(text.data(), static_cast<int>(text.size())), 1);
    if (added < 0)
        Log::Warningf("Gamepad mappings '{}' cannot be read ({}); the built-in mappings are used", file, SDL_GetError());
    else if (added == 0)
        Log::Warningf("Gamepad mappings '{}' hold no mapping SDL can use on this platform; the built-in mappings "
                      "are used",
                      file);
    else
        Log::Infof("Gamepad mappings: {} from '{}'", added, file);
}

std::vector<std::string> Window::gamepadNames() const {
    std::vector<std::string> names;
    for (const Gamepad& p : pads_) {
        const char* n = SDL_GameControllerName(p.controller.get());
        names.push_back(n ? n : "Gamepad");
    }
    return names;
}

// The added event carries a device index, while the button and removed events carry an instance
// id. The id is therefore looked up first and is what the list is searched by.
void Window::GamepadAdded(int deviceIndex) {
    // SDL can report a pad twice (already connected at start, then its added event).
    const int id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (const Gamepad& p : pads_)
        if (p.instanceId == id) return;
    Gamepad pad;
    pad.controller.reset(SDL_GameControllerOpen(deviceIndex));
    if (!pad.controller) {
        Log::Warningf("A gamepad could not be opened: {}", SDL_GetError());
        return;
    }
    pad.instanceId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad.controller.get()));
    const char* name = SDL_GameControllerName(pad.controller.get());
    Log::Infof("Gamepad connected: {}", name ? name : "unnamed");
    pads_.push_back(std::move(pad));
}

void Window::GamepadRemoved(Engine& engine, int instanceId) {
    auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Gamepad& p) { return p.instanceId == instanceId; });
    if (it == pads_.end()) return;
    // Moved out before the erase destroys the entry. The pad must be gone from the list before the
    // loop below, or AnyPadHolds would count its own keys.
    const std::set<std::string> held = std::move(it->held);
    const char* name = SDL_GameControllerName(it->controller.get());
    Log::Infof("Gamepad disconnected: {}", name ? name : "unnamed");
    pads_.erase(it);
    // What the pad held is let go, unless another pad still holds it.
    for (const std::string& k : held)
        if (!AnyPadHolds(k)) KeyUp(engine, k);
}

bool Window::AnyPadHolds(const std::string& key) const {
    return std::any_of(pads_.begin(), pads_.end(), [&](const Gamepad& p) { return p.held.count(key) > 0; });
}

// Each pad remembers its own held keys. When two pads hold GamepadA, letting go of the first sends
// nothing and letting go of the second sends the release. Events of a pad that is not in the list
// are dropped.
void Window::GamepadButton(Engine& engine, int instanceId, const std::string& key, bool down) {
    auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Gamepad& p) { return p.instanceId == instanceId; });
    if (it == pads_.end()) return;
    if (down) {
        it->held.insert(key);
        KeyDown(engine, key);
    } else if (it->held.erase(key) && !AnyPadHolds(key)) {
        KeyUp(engine, key);
    }
}

void Window::HandleEvent(const SDL_Event& e, Engine& engine) {
    // Sees each event first, and the handling below goes on whatever it does.
    if (eventHook) eventHook(e);
    InputSystem* in = engine.GetSystem<InputSystem>();
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // SDL also reports touches as mouse events under this id; they are skipped because the
            // finger events below handle them.
            if (in && e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                in->PointerPress(ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (in && e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                in->PointerRelease(ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (in && e.motion.which != SDL_TOUCH_MOUSEID)
                in->PointerMove(ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEWHEEL:
            // As the system reports it, so the player's natural-scrolling choice holds.
            if (in && e.wheel.which != SDL_TOUCH_MOUSEID) in->ScrollWheel(static_cast<float>(e.wheel.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // The first finger down is the primary pointer until it lifts.
            long long id = static_cast<long long>(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN && !fingerDown_) primaryFinger_ = id, fingerDown_ = true;
            if (!in || !fingerDown_ || id != primaryFinger_) break;
            // SDL gives finger positions as fractions of the window, so they are scaled to window
            // units before ToScreen: 0.5 in an 800 wide window is 400.
            int ww = 1, wh = 1;
            SDL_GetWindowSize(window_, &ww, &wh);
            Vector2 p = ToScreen(e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh));
            if (e.type == SDL_FINGERDOWN) in->PointerPress(p);
            else if (e.type == SDL_FINGERMOTION) in->PointerMove(p);
            else in->PointerRelease(p), fingerDown_ = false;
            break;
        }
        case SDL_KEYDOWN: {
            // KeyDown would drop repeats anyway, but the toggles below would flip again and again
            // while the key is held.
            if (e.key.repeat) break;
            const std::string key = KeyName(e.key.keysym.sym);
            // While the settings screen waits for a new key, every key goes to it.
            const bool capturing = in && in->capturingKeys();
            // Without an input system the default bindings apply, so the fullscreen and overlay
            // keys still work.
            const InputBindings& b = in ? in->bindings() : InputBindings::Defaults();
            // Tested before the capture, so F12 asks for a screenshot even while a new key is
            // awaited and cannot be bound there.
            if (e.key.keysym.sym == SDLK_F12) screenshotRequested_ = true;
            else if (!capturing && key == b.key(InputAction::Fullscreen)) fullscreenToggleRequested_ = true;
            else if (!capturing && key == b.key(InputAction::Overlay)) overlayVisible_ = !overlayVisible_;
            else KeyDown(engine, key);
            break;
        }
        case SDL_KEYUP: KeyUp(engine, KeyName(e.key.keysym.sym)); break;
        case SDL_TEXTINPUT:
            if (in) in->TypeText(e.text.text);
            break;
        case SDL_CONTROLLERDEVICEADDED: GamepadAdded(e.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: GamepadRemoved(engine, e.cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const char* key = PadKey(e.cbutton.button);
            if (!key) break;
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            // The button goes in under its own name, and the confirm button below under Return as
            // well. Both land in the pad's held set, so unplugging the pad releases both.
            GamepadButton(engine, e.cbutton.which, key, down);
            // The confirm button works the UI as Return does (not while capturing).
            if (in && !in->capturingKeys() && in->bindings().pad(InputAction::Confirm) == key)
                GamepadButton(engine, e.cbutton.which, "Return", down);
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    focused_ = false;
                    // Released before the focus and pause calls, so the input system has no held
                    // keys left when the engine hears of them.
                    ReleaseAllKeys(engine);
                    engine.SendApplicationFocus(false);
                    if (options_.pauseOnFocusLoss) SetAppPaused(engine, true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    focused_ = true;
                    engine.SendApplicationFocus(true);
                    // Focus alone does not resume a window that is still minimised or hidden.
                    if (!minimized_ && !hidden_) SetAppPaused(engine, false);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    (e.window.event == SDL_WINDOWEVENT_HIDDEN ? hidden_ : minimized_) = true;
                    // Pauses whatever pauseOnFocusLoss says, as nothing of the window can be seen.
                    SetAppPaused(engine, true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN:
                    (e.window.event == SDL_WINDOWEVENT_SHOWN ? hidden_ : minimized_) = false;
                    // Visible again is not enough when pauseOnFocusLoss is set: a window restored
                    // without focus stays paused until SDL_WINDOWEVENT_FOCUS_GAINED arrives.
                    if (!minimized_ && !hidden_ && (focused_ || !options_.pauseOnFocusLoss)) SetAppPaused(engine, false);
                    break;
                default: break;
            }
            break;
        default: break;
    }
}

}  // namespace eng
