#pragma once
// The settings screen of the menu and of the level's pause screen: the sound and
// music sliders (SoundSettings), the desktop settings (window mode, vsync, frame-rate
// cap, pause on focus loss, UI scale, screen shake, damage numbers) and the key and
// gamepad bindings. Every change is applied at once and stored in the settings file
// (eng::DesktopSettings); the volumes go to the progress store as before.
//
// Rebinding: a binding's button waits for the next key (or gamepad button) pressed;
// a key another action uses is refused with a toast and the old binding stays. A
// second click on the waiting button gives up.
//
// Control names (stable, for tests and scripts): "SettingsScreen", "SFXSlider",
// "MusicSlider", "FullscreenToggle", "VsyncToggle", "FrameCapButton",
// "PauseOnFocusLossToggle", "UIScaleButton", "ScreenShakeToggle",
// "DamageNumbersToggle", "Key_<action>" and "Pad_<action>" (action as in the
// settings file: "Key_move_up", "Pad_pause"), "DeadZoneSlider",
// "ResetControlsButton", "SettingsCloseButton"; the rows scroll in "SettingsList"
// (content "SettingsRows") when the panel is lower than they are tall.
#include <array>
#include <optional>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/desktop_settings.h"
#include "platform/core/weak_ref.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "ui/scene_ui.h"

class UIService;

class SettingsScreen : public eng::Behaviour {
public:
    // [SECTION] Wiring (set by BuildSettingsScreen)
    eng::WeakRef<UIService> uiService;
    eng::WeakRef<eng::Text> fullscreenText, vsyncText, frameCapText, pauseOnFocusText, uiScaleText, screenShakeText,
        damageNumbersText;
    std::array<eng::WeakRef<eng::Text>, eng::kInputActionCount> keyTexts, padTexts;
    eng::WeakRef<eng::Slider> deadZoneSlider;
    // The rows (everything but the title and the two buttons at the bottom).
    eng::WeakRef<eng::ScrollRect> list;

    // Frame-rate caps offered, in turn (0: none).
    static constexpr std::array<int, 5> kFrameCaps{30, 60, 120, 144, 0};
    static constexpr std::array<float, 6> kUIScales{0.75f, 0.9f, 1.0f, 1.15f, 1.3f, 1.5f};

    // [SECTION] What the controls do
    enum class Toggle { Fullscreen, Vsync, PauseOnFocusLoss, ScreenShake, DamageNumbers };
    void Flip(Toggle which);
    void NextFrameCap();
    void NextUIScale();
    void SetDeadZone(float value);
    // Starts waiting for a key (pad false) or a gamepad button (pad true) for `action`;
    // the same call again while waiting for it gives up.
    void BeginRebind(eng::InputAction action, bool pad);
    // Binds `key` to `action` unless another action uses it (a toast says which);
    // true when it was bound.
    bool TryBind(eng::InputAction action, bool pad, const std::string& key);
    // The key and gamepad bindings and the dead zone back to their defaults.
    void ResetControls();
    void Close();
    bool waitingForKey() const { return rebinding_.has_value(); }

    // Shows the current settings on every control.
    void Refresh();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    // Applies `next` to the engine and stores it; a failed write is told in a toast.
    void Commit(const eng::DesktopSettings& next);
    void StopWaiting();
    std::optional<eng::InputAction> rebinding_;
    bool rebindingPad_ = false;
};

// Builds the settings screen (hidden) under the scene's canvas and registers it with
// the scene's UIService as UIType::Settings. Call after the screens it opens over.
SettingsScreen& BuildSettingsScreen(eng::Engine& engine, const SceneUI& ui);
// A "SettingsButton" under `parent` that opens the scene's settings screen over the
// current one.
void AddSettingsButton(eng::Engine& engine, eng::Object& parent, eng::Vector2 anchor, eng::Vector2 size,
                       eng::Vector2 position, UIService& service);
