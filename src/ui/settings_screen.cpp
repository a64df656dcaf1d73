/*
 * Shows the desktop settings as a column of rows and turns each click into a changed copy of them.
 * A handler copies the current settings, edits the copy and passes it to Commit, which stores it,
 * applies it to the engine and rewrites the controls through Refresh. Rebinding takes several
 * frames: BeginRebind notes the action and the device and turns key capture on, Update picks the
 * first fitting key, and TryBind checks and commits it. The builder at the end lays out the rows
 * and gives the screen weak references to the texts it has to keep current.
 */
#include "ui/settings_screen.h"

// [SECTION] Behaviour
// [SECTION] Building

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "audio/sfx_service.h"
#include "audio/sound_settings.h"
#include "ui/widgets.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/input/input_system.h"
#include "platform/ui/button.h"
#include "ui/toast_system.h"
#include "ui/ui_service.h"

using eng::DesktopSettings;
using eng::InputAction;

namespace {

const char* OnOff(bool on) { return on ? "ON" : "OFF"; }

std::string CapText(int cap) { return cap == 0 ? "NONE" : fmt::format("{} FPS", cap); }
// Rounded rather than cut off, so a product a hair under a whole percent is not shown one too low.
std::string ScaleText(float s) { return fmt::format("{}%", static_cast<int>(std::lround(s * 100.0f))); }

// "GamepadDPadUp" shows as "DPadUp"; an empty binding as a dash.
std::string KeyText(const std::string& key) {
    if (key.empty()) return "-";
    // "Gamepad" is 7 letters long. The check has to come first: substr throws when the text is
    // shorter than the start position.
    if (eng::IsGamepadKey(key)) return key.substr(7);
    return key;
}

// A reference that is empty or whose text is gone is skipped. Refresh relies on this for actions
// that have no button in one of the two columns.
void Set(const eng::WeakRef<eng::Text>& t, const std::string& text) {
    if (eng::Text* x = t.get()) x->text = text;
}

}  // namespace

// [SECTION] Behaviour

void SettingsScreen::OnEnable() { Refresh(); }

// Key capture must not stay on once the screen is hidden, however it was hidden.
void SettingsScreen::OnDisable() { StopWaiting(); }

void SettingsScreen::Refresh() {
    const DesktopSettings& d = DesktopSettings::Current();
    Set(fullscreenText, OnOff(d.fullscreen));
    Set(vsyncText, OnOff(d.vsync));
    Set(frameCapText, CapText(d.frameRateCap));
    Set(pauseOnFocusText, OnOff(d.pauseOnFocusLoss));
    Set(uiScaleText, ScaleText(d.uiScale));
    Set(screenShakeText, OnOff(d.screenShake));
    Set(damageNumbersText, OnOff(d.damageNumbers));
    for (int i = 0; i < eng::kInputActionCount; ++i) {
        auto a = static_cast<InputAction>(i);
        auto idx = static_cast<size_t>(i);
        // An empty `rebinding_` equals no action, so without a wait every row shows its binding.
        // During one, `rebindingPad_` decides which of the row's two buttons shows the prompt.
        const bool waitingHere = rebinding_ == a;
        Set(keyTexts[idx], waitingHere && !rebindingPad_ ? "Press a key" : KeyText(d.bindings.key(a)));
        Set(padTexts[idx], waitingHere && rebindingPad_ ? "Press a button" : KeyText(d.bindings.pad(a)));
    }
    // Set without notifying, so that showing the stored value is not taken for the player moving
    // the slider, which would call SetDeadZone.
    if (eng::Slider* s = deadZoneSlider.get()) s->SetValueWithoutNotify(d.bindings.stickDeadZone);
}

void SettingsScreen::Commit(const DesktopSettings& next) {
    // The answer is the reason for a failed save, empty on success. The settings are applied
    // either way, so a choice still takes effect when the file cannot be written.
    const std::string why = DesktopSettings::Change(next);
    next.ApplyTo(engine());
    if (!why.empty()) ToastSystem::PushToCurrentScene("Settings could not be saved: " + why);
    Refresh();
}

void SettingsScreen::Flip(Toggle which) {
    DesktopSettings d = DesktopSettings::Current();
    switch (which) {
        case Toggle::Fullscreen: d.fullscreen = !d.fullscreen; break;
        case Toggle::Vsync: d.vsync = !d.vsync; break;
        case Toggle::PauseOnFocusLoss: d.pauseOnFocusLoss = !d.pauseOnFocusLoss; break;
        case Toggle::ScreenShake: d.screenShake = !d.screenShake; break;
        case Toggle::DamageNumbers: d.damageNumbers = !d.damageNumbers; break;
    }
    Commit(d);
}

void SettingsScreen::NextFrameCap() {
    DesktopSettings d = DesktopSettings::Current();
    // A cap from the file that is not offered goes on to the first offer above it.
    auto it = std::find(kFrameCaps.begin(), kFrameCaps.end(), d.frameRateCap);
    // The condition advances `it` before a branch reads it: 60 goes to 120, and 0, the last offer,
    // wraps to 30. In the other case 90 goes to 120 and 240 to 0; the test for 0 means the search
    // always finds something, so its result can be dereferenced.
    if (it != kFrameCaps.end()) d.frameRateCap = *(++it == kFrameCaps.end() ? kFrameCaps.begin() : it);
    else d.frameRateCap = *std::find_if(kFrameCaps.begin(), kFrameCaps.end(), [&](int c) { return c == 0 || c > d.frameRateCap; });
    Commit(d);
}

void SettingsScreen::NextUIScale() {
    DesktopSettings d = DesktopSettings::Current();
    // The small margin keeps a scale from matching itself when it is stored slightly below the
    // listed value. From 1.0 the next is 1.15; from 1.5 nothing is larger, so it wraps to 0.75.
    auto it = std::find_if(kUIScales.begin(), kUIScales.end(), [&](float s) { return s > d.uiScale + 0.001f; });
    d.uiScale = it == kUIScales.end() ? kUIScales.front() : *it;
    Commit(d);
}

void SettingsScreen::SetDeadZone(float value) {
    DesktopSettings d = DesktopSettings::Current();
    d.bindings.stickDeadZone = std::clamp(value, 0.0f, eng::InputBindings::kMaxDeadZone);
    // Compared after clamping, so a value that changes nothing, such as one pushed further past
    // the limit, causes no save.
    if (d == DesktopSettings::Current()) return;
    Commit(d);
}

void SettingsScreen::BeginRebind(InputAction action, bool pad) {
    // Worked out before StopWaiting, which clears `rebinding_`. Clicking the waiting button again
    // therefore only ends the wait, while clicking another one moves the wait there.
    const bool same = rebinding_ == action && rebindingPad_ == pad;
    StopWaiting();
    if (!same) {
        rebinding_ = action;
        rebindingPad_ = pad;
        // Turned on only when a wait begins; StopWaiting is its counterpart.
        if (eng::InputSystem* in = engine().GetSystem<eng::InputSystem>()) in->SetCapturingKeys(true);
    }
    Refresh();
}

void SettingsScreen::StopWaiting() {
    // With no wait running this leaves the input system alone, so callers need not check first.
    // `rebindingPad_` keeps its value afterwards, and Update depends on that.
    if (!rebinding_) return;
    rebinding_.reset();
    if (eng::InputSystem* in = engine().GetSystem<eng::InputSystem>()) in->SetCapturingKeys(false);
}

bool SettingsScreen::TryBind(InputAction action, bool pad, const std::string& key) {
    DesktopSettings d = DesktopSettings::Current();
    if (eng::IsReservedKey(key)) {
        ToastSystem::PushToCurrentScene(fmt::format("\"{}\" takes screenshots and cannot be bound", key));
        return false;
    }
    // A key of the wrong device is refused without a toast: the gamepad column takes known gamepad
    // buttons only, the keyboard column anything that is not a gamepad key.
    if (pad ? !eng::IsKnownGamepadButton(key) : eng::IsGamepadKey(key)) return false;
    if (auto other = d.bindings.ConflictFor(action, key)) {
        ToastSystem::PushToCurrentScene(
            fmt::format("\"{}\" is already used for {}", KeyText(key), eng::ActionLabel(*other)));
        return false;
    }
    // The action's number is its index in both arrays. Only the chosen device's entry changes; the
    // other binding of the action stays.
    auto idx = static_cast<size_t>(action);
    (pad ? d.bindings.pads : d.bindings.keys)[idx] = key;
    Commit(d);
    return true;
}

void SettingsScreen::ResetControls() {
    // Ended first, so that the refresh inside Commit shows the default binding instead of a "Press
    // a key" prompt.
    StopWaiting();
    DesktopSettings d = DesktopSettings::Current();
    d.bindings = eng::InputBindings::Defaults();
    Commit(d);
}

void SettingsScreen::Close() {
    StopWaiting();
    // The service closes the screen it has registered; without one the object is simply switched
    // off.
    if (UIService* ui = uiService.get()) ui->UnLoadUIByType(UIType::Settings);
    else gameObject().SetActive(false);
}

void SettingsScreen::Update() {
    if (!rebinding_) return;
    eng::InputSystem* in = engine().GetSystem<eng::InputSystem>();
    if (!in) return;
    for (const std::string& key : in->keysPressedThisFrame()) {
        // Keys of the other device are not what this button waits for.
        if (eng::IsGamepadKey(key) != rebindingPad_) continue;
        // Copied out because StopWaiting empties the optional.
        const InputAction action = *rebinding_;
        StopWaiting();
        TryBind(action, rebindingPad_, key);
        // A refused key commits nothing, so without this the button would go on showing its prompt
        // after the wait has ended.
        Refresh();
        // One fitting key ends the wait, bound or refused; others pressed in the same frame are
        // ignored.
        return;
    }
}

// [SECTION] Building

namespace {

using eng::Object;
using eng::Vector2;
using namespace widgets;

constexpr float kRowHeight = 72.0f;
constexpr eng::Color kTrack{0.22f, 0.25f, 0.34f, 1.0f};
constexpr float kTop = -36.0f;  // the first row's centre below the list's top
constexpr float kListTop = 114.0f, kListBottom = 200.0f;  // the title above, the two buttons (80..190) below

// Row 0 is centred at -36, half a row down, so its top edge meets the list's top; row 3 is at
// -252.
float RowY(int row) { return kTop - kRowHeight * static_cast<float>(row); }

// `width`: as far as the row's first control allows. On one line: a long label is
// set smaller rather than wrapped into the next row.
eng::Text& RowLabel(eng::Engine& e, Object& panel, const std::string& name, const std::string& text, int row,
                    float width = 510) {
    // The centre is derived from the width so that the left edge stays at -495. A width of 510
    // makes a box 520 wide centred at -235, ending at 25, short of the 400-wide controls that
    // start at 50.
    return Label(e, name + "Label", panel, text, FitFontSize(text, 38, width), {0.5f, 1}, {width + 10, kRowHeight},
                 {-495 + (width + 10) / 2, RowY(row)},
                 eng::TextAnchor::MiddleLeft);
}

// A button in a row, its label text answered for the screen to keep up to date.
eng::Text& RowButton(eng::Engine& e, Object& panel, const std::string& name, float x, float width, int row,
                     std::function<void()> onClick) {
    // The blank is a placeholder that Refresh replaces. The button is 12 lower than its row, which
    // leaves a gap between neighbours.
    eng::Button& b = MakeButton(e, name, panel, " ", {0.5f, 1}, {width, kRowHeight - 12}, {x, RowY(row)}, kQuiet, 34);
    b.onClick.AddListener(&panel, std::move(onClick));
    return *b.gameObject().GetComponentInChildren<eng::Text>(true);
}

// A slider in a row: a track (lighter than the panel, so it shows where the value can
// go), its filled share, a knob at the value and the value written on the track.
eng::Slider& RowSlider(eng::Engine& e, Object& panel, const std::string& name, int row,
                       std::function<std::string(float)> format) {
    Object& o = Node(e, name, panel, {0.5f, 1}, {400, 36}, {250, RowY(row)});
    AddImage(o, "slider_track", eng::ImageShape::Bar, kTrack, /*raycast=*/true);
    Object& fill = Node(e, "Fill", o, {0, 0.5f}, {400, 36}, {0, 0});
    auto& fillImage = AddImage(fill, "slider_fill", eng::ImageShape::Bar, kAccent);
    fillImage.SetFillAmount(1.0f);
    Object& knob = Node(e, "Knob", o, {1, 0.5f}, {54, 54}, {0, 0}, {0.5f, 0.5f});
    AddImage(knob, "slider_knob_rim", eng::ImageShape::Circle, {0.05f, 0.06f, 0.1f, 0.9f});
    AddImage(Node(e, "KnobFace", knob, {0.5f, 0.5f}, {44, 44}, {0, 0}), "slider_knob", eng::ImageShape::Circle,
             eng::Color::white());
    eng::Text& value = AddText(Fill(e, "ValueText", o), "", 28);
    auto& s = o.AddComponent<eng::Slider>();
    s.fillImage = &fillImage;
    s.knob = &eng::EnsureRect(knob);
    s.valueText = &value;
    s.valueFormat = std::move(format);
    // Setting the value it already has makes the slider show it on the fill, knob and text. This
    // has to follow the assignments above, as the parts and the format were not known before.
    s.SetValueWithoutNotify(s.value());
    return s;
}

std::string Percent(float v) { return fmt::format("{:.0f} %", v * 100.0f); }

}  // namespace

SettingsScreen& BuildSettingsScreen(eng::Engine& e, const SceneUI& ui) {
    Object& root = Fill(e, "SettingsScreen", *ui.canvas);
    // Hidden before the screen component is added: its refresh on enable is meant for when the
    // screen is shown, with all texts wired.
    root.SetActive(false);
    ui.uiService->TogglableUis.push_back({&root, UIType::Settings});
    auto& screen = root.AddComponent<SettingsScreen>();
    screen.uiService = ui.uiService;
    // Click handlers hold this weak reference, so a click that comes after the screen is destroyed
    // does nothing.
    eng::WeakRef<SettingsScreen> self(&screen);

    // Covers the whole canvas and takes the pointer, so controls of the screen below cannot be
    // clicked around the panel.
    AddImage(Fill(e, "SettingsDim", root), "overlay_dim", eng::ImageShape::Rect, kDim, /*raycast=*/true);
    Object& box = Node(e, "SettingsPanel", root, {0.5f, 0.5f}, {1040, 1840}, {0, 0});
    AddImage(box, "panel", eng::ImageShape::RoundedPanel, kPanel, /*raycast=*/true);
    // Full height where it fits; at a large UI scale or in a low window the rows scroll.
    auto& fit = box.AddComponent<eng::FitHeightToParent>();
    fit.maxHeight = 1840;
    fit.margin = 40;
    fit.Apply();
    Label(e, "SettingsTitle", box, "SETTINGS", 72, {0.5f, 1}, {900, 100}, {0, -70}, eng::TextAnchor::MiddleCenter, kGold);
    eng::ScrollRect& list = ScrollList(e, "SettingsList", box, kListTop, kListBottom, "SettingsRows");
    screen.list = &list;
    Object& panel = list.content()->gameObject();

    // The next free row. A label reads it and the control after it advances it, so the two share a
    // line and the order of the statements below is the order on screen.
    int row = 0;
    // The volumes live in the progress store, through SoundSettings.
    RowLabel(e, panel, "SFX", "Sound effects", row);
    eng::Slider& sfx = RowSlider(e, panel, "SFXSlider", row++, Percent);
    RowLabel(e, panel, "Music", "Music", row);
    eng::Slider& music = RowSlider(e, panel, "MusicSlider", row++, Percent);
    auto& sound = e.CreateObject("SoundSettings", &panel).AddComponent<SoundSettings>();
    sound.SFX = &sfx;
    sound.Music = &music;

    // This helper may capture by reference because it runs only while building. The click handler
    // inside outlives the function, so it copies `self` and `which`.
    auto toggle = [&](const std::string& name, const std::string& text, SettingsScreen::Toggle which) {
        RowLabel(e, panel, name, text, row);
        eng::Text& t = RowButton(e, panel, name, 250, 400, row++, [self, which] {
            if (self) self->Flip(which);
        });
        return eng::WeakRef<eng::Text>(&t);
    };
    using T = SettingsScreen::Toggle;
    screen.fullscreenText = toggle("FullscreenToggle", "Fullscreen", T::Fullscreen);
    screen.vsyncText = toggle("VsyncToggle", "Vsync", T::Vsync);
    RowLabel(e, panel, "FrameCapButton", "Frame-rate cap", row);
    screen.frameCapText = &RowButton(e, panel, "FrameCapButton", 250, 400, row++, [self] {
        if (self) self->NextFrameCap();
    });
    screen.pauseOnFocusText = toggle("PauseOnFocusLossToggle", "Pause when in background", T::PauseOnFocusLoss);
    RowLabel(e, panel, "UIScaleButton", "UI scale", row);
    screen.uiScaleText = &RowButton(e, panel, "UIScaleButton", 250, 400, row++, [self] {
        if (self) self->NextUIScale();
    });
    screen.screenShakeText = toggle("ScreenShakeToggle", "Screen shake", T::ScreenShake);
    screen.damageNumbersText = toggle("DamageNumbersToggle", "Damage numbers", T::DamageNumbers);

    Label(e, "ControlsHeader", panel, "CONTROLS", 40, {0.5f, 1}, {440, kRowHeight}, {-275, RowY(row)},
          eng::TextAnchor::MiddleLeft, kGold);
    Label(e, "KeysHeader", panel, "KEY", 34, {0.5f, 1}, {260, kRowHeight}, {90, RowY(row)}, eng::TextAnchor::MiddleCenter, kMuted);
    // The last of the three headers advances the row. Their centres, 90 and 370, are those of the
    // button columns below.
    Label(e, "PadsHeader", panel, "GAMEPAD", 34, {0.5f, 1}, {260, kRowHeight}, {370, RowY(row++)},
          eng::TextAnchor::MiddleCenter, kMuted);
    for (int i = 0; i < eng::kInputActionCount; ++i) {
        auto a = static_cast<InputAction>(i);
        auto idx = static_cast<size_t>(i);
        const std::string action = eng::ActionKeyName(a);
        RowLabel(e, panel, "Action_" + action, eng::ActionLabel(a), row, 420);  // the key buttons start at -40
        // An action without a binding for a device gets no button there, and its text reference
        // stays empty.
        if (eng::HasKeyboardBinding(a))
            screen.keyTexts[idx] = &RowButton(e, panel, "Key_" + action, 90, 260, row, [self, a] {
                if (self) self->BeginRebind(a, false);
            });
        if (eng::HasGamepadBinding(a))
            screen.padTexts[idx] = &RowButton(e, panel, "Pad_" + action, 370, 260, row, [self, a] {
                if (self) self->BeginRebind(a, true);
            });
        // Advanced outside both conditions, so each action takes one row whichever buttons it has.
        ++row;
    }
    RowLabel(e, panel, "DeadZone", "Stick dead zone", row);
    eng::Slider& dead = RowSlider(e, panel, "DeadZoneSlider", row++, [](float v) { return fmt::format("{:.2f}", v); });
    // The same limit SetDeadZone clamps to, so the slider's end is a value that can be stored.
    dead.maxValue = eng::InputBindings::kMaxDeadZone;
    dead.onValueChanged.AddListener(&screen, [self](float v) {
        if (self) self->SetDeadZone(v);
    });
    screen.deadZoneSlider = &dead;
    // `row` now equals the number of rows, so this must come after the last one. Twenty rows would
    // give 1452, with 12 to spare at the bottom.
    list.content()->SetHeight(kRowHeight * static_cast<float>(row) + 12);

    // This and the close button belong to the panel, not the list, so they stay in place while the
    // rows scroll.
    MakeButton(e, "ResetControlsButton", box, "RESET CONTROLS", {0.5f, 0}, {440, 110}, {-240, 80}, kQuiet, 40)
        .onClick.AddListener(&screen, [self] {
            if (self) self->ResetControls();
        });
    MakeButton(e, "SettingsCloseButton", box, "CLOSE", {0.5f, 0}, {440, 110}, {240, 80}, kAccent, 44)
        .onClick.AddListener(&screen, [self] {
            if (SFXService* s = SFXService::Instance()) s->Play("Click1");
            if (self) self->Close();
        });
    return screen;
}

void AddSettingsButton(eng::Engine& e, Object& parent, Vector2 anchor, Vector2 size, Vector2 position,
                       UIService& service) {
    eng::Button& b = MakeButton(e, "SettingsButton", parent, "\u2699", anchor, size, position, kQuiet, 60);
    // The settings screen is found by its type at the click, so this button can be made before the
    // screen is. The service is held weakly, and a click after it is gone only plays the sound.
    b.onClick.AddListener(&parent, [s = eng::WeakRef<UIService>(&service)] {
        if (SFXService* sfx = SFXService::Instance()) sfx->Play("Click1");
        if (UIService* ui = s.get()) ui->LoadUIByType(UIType::Settings);
    });
}
