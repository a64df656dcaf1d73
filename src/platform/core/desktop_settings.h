#pragma once
// The desktop settings a player changes on the settings screen: window mode, vsync,
// frame-rate cap, pause on focus loss, UI scale, screen shake, damage numbers and
// the key and gamepad bindings. They live in the settings file (eng::Settings), not
// in the progress store.
//
// Loading checks every key on its own: a value of the wrong kind, out of range or
// unknown is reported once (the key and what is wrong), the default stands for that
// key alone, and nothing is written back. The file is rewritten (every desktop key,
// so damaged ones are repaired) only when the player changes a setting.
//
// Current() is the process's record; Change() replaces it and bumps revision(), so
// the window and the engine apply it at once (FrontEnd and ApplyTo poll the revision).
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/input/input_bindings.h"

namespace eng {

class Engine;
class Settings;

struct DesktopSettings {
    bool fullscreen = false;         // window.fullscreen
    bool vsync = true;               // window.vsync
    int frameRateCap = 60;           // target_frame_rate: 0 none, else kMinFrameRate..kMaxFrameRate
    bool pauseOnFocusLoss = true;    // window.pause_on_focus_loss
    float uiScale = 1.0f;            // ui.scale, kMinUIScale..kMaxUIScale
    bool screenShake = true;         // camera.screen_shake
    bool damageNumbers = true;       // ui.damage_numbers
    InputBindings bindings = InputBindings::Defaults();  // input.keys.*, input.gamepad.*

    static constexpr int kMinFrameRate = 20;
    static constexpr int kMaxFrameRate = 500;
    static constexpr float kMinUIScale = 0.5f;
    static constexpr float kMaxUIScale = 2.0f;

    // Reads every key from `settings`; each problem is one text in `problems`
    // ("setting 'ui.scale': expected a number from 0.5 to 2; the default 1 is used").
    static DesktopSettings Read(const Settings& settings, std::vector<std::string>& problems);
    // Every desktop key with its value, as Store writes them.
    std::map<std::string, nlohmann::json> ToValues() const;

    // [SECTION] The process's record
    static const DesktopSettings& Current();
    static int revision();
    // Reads Settings::Global() into Current() and logs each problem once as a warning.
    static void LoadCurrent();
    // Makes `next` current at once (revision + 1) and stores it in the settings file.
    // Answers an empty text, or why it could not be stored (it still applies for this
    // session, and the file is left as it was).
    static std::string Change(const DesktopSettings& next);
    // Makes `to` current (revision + 1) without storing it (start-up, tests).
    static void Replace(const DesktopSettings& to);

    // The engine's side: the input bindings, the frame-rate target, the UI scale.
    void ApplyTo(Engine& engine) const;

    bool operator==(const DesktopSettings&) const = default;
};

}  // namespace eng
