#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "audio/sfx_service.h"
#include "persistence/storage_fixture.h"
#include "platform/audio/audio_source.h"
#include "platform/core/desktop_settings.h"
#include "platform/core/object.h"
#include "platform/input/input_system.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "support/temp_dir.h"
#include "support/toast_texts.h"
#include "ui/scene_ui.h"
#include "ui/settings_screen.h"
#include "ui/toast.h"
#include "ui/toast_item.h"
#include "ui/toast_system.h"
#include "ui/ui_service.h"

namespace {

using eng::DesktopSettings;
using eng::InputAction;
using K = StorageCommonKeyType;

// The settings screen in a scene with stored progress, the sound service and a
// settings file in a fresh folder; the screen is opened as the menu opens it.
class SettingsScreenTest : public testing_support::StorageTest {
protected:
    SettingsScreenTest() : path(dir.path() + "/settings.json") {
        eng::InstallUI(E());
        in = E().GetSystem<eng::InputSystem>();
        in->SetScreenSize(1080, 1920);
        std::ofstream(path) << R"({"net": {"time_host": "example.test"}})";
        eng::Settings::Global().LoadFile(path);
        DesktopSettings::LoadCurrent();
        MakeService({Entry(K::SoundSFXSettings, "1"), Entry(K::SoundMusicSettings, "1")});
        E().Build([&] {
            eng::Object& o = E().CreateObject("SFXService");
            o.AddComponent<eng::AudioSource>();
            sfx = &o.AddComponent<SFXService>();
            auto music = std::make_shared<SoundEffect>();
            music->Name = "MenuMusic";
            music->Sounds = {std::make_shared<eng::AudioClip>("song", std::vector<float>(8000, 0.1f), 1000)};
            music->Settings.SoundType = SoundType::Music;
            sfx->soundEffects = {music};
            ui = BuildSceneUI(E());
            screen = &BuildSettingsScreen(E(), ui);
        });
        Frame();
        ui.uiService->LoadUIByType(UIType::Settings);
        Frame();
    }
    ~SettingsScreenTest() override {
        DesktopSettings::Replace(DesktopSettings{});
        eng::Canvas::SetUIScale(1.0f);
    }

    eng::Object& Find(const std::string& name) {
        eng::Object* o = E().Find(name);
        if (!o) throw std::runtime_error("no object " + name);
        return *o;
    }
    // A real click on the element's centre.
    void Tap(const std::string& name) {
        eng::Vector2 c = eng::EnsureRect(Find(name)).worldRect().center();
        in->PointerPress(c);
        Frame();
        in->PointerRelease(c);
        Frame();
    }
    void Press(const char* key) {
        in->KeyPress(key);
        Frame();
        in->KeyRelease(key);
        Frame();
    }
    std::string Label(const std::string& name) { return Find(name).GetComponentInChildren<eng::Text>(true)->text; }
    std::vector<std::string> Toasts() { return testing_support::ToastTexts(E().FindObjectOfType<ToastSystem>()); }
    nlohmann::json File() {
        std::ifstream f(path);
        return nlohmann::json::parse(f);
    }

    // Must stay declared before `path`, which is built from it: members are initialised in the
    // order of declaration.
    testing_support::TempDir dir;
    std::string path;
    eng::InputSystem* in = nullptr;
    SFXService* sfx = nullptr;
    SceneUI ui;
    SettingsScreen* screen = nullptr;
};

TEST_F(SettingsScreenTest, SlidersReachTheStoreAndTheSoundService) {
    Find("SFXSlider").GetComponent<eng::Slider>()->SetValue(0.25f);
    Find("MusicSlider").GetComponent<eng::Slider>()->SetValue(0.5f);
    EXPECT_FLOAT_EQ(sfx->SFXVolume, 0.25f);
    EXPECT_FLOAT_EQ(sfx->MusicVolume, 0.5f);
    // Volumes are stored as text under these raw keys, without trailing zeros.
    EXPECT_EQ(Store().GetString("CK_SS", ""), "0.25");
    EXPECT_EQ(Store().GetString("CK_SM", ""), "0.5");
}

// Press the binding's button, then the new key: the input acts on it at once, the
// file holds it (with its other keys), and a restart reads it back.
TEST_F(SettingsScreenTest, ARebindingTakesEffectAndSurvivesARestart) {
    // The tap starts the capture, which the button shows by asking for a key; the next key pressed
    // becomes the binding.
    Tap("Key_pause");
    EXPECT_EQ(Label("Key_pause"), "Press a key");
    Press("p");
    EXPECT_EQ(Label("Key_pause"), "p");
    // Press would release the key again before the check, so it is held here for the single frame
    // in which the action is read.
    in->KeyPress("p");
    Frame();
    EXPECT_TRUE(in->pausePressed());
    in->KeyRelease("p");

    Tap("Pad_boost");
    in->KeyPress("q");  // a key while a button is awaited is not taken
    Press("GamepadY");
    // The label shows the short name, while the file below holds the full `GamepadY`.
    EXPECT_EQ(Label("Pad_boost"), "Y");

    nlohmann::json f = File();
    EXPECT_EQ(f["input"]["keys"]["pause"], "p");
    EXPECT_EQ(f["input"]["gamepad"]["boost"], "GamepadY");
    EXPECT_EQ(f["net"]["time_host"], "example.test");
    // Clearing first makes the load count: otherwise values still in memory could pass for ones
    // read back from the file.
    eng::Settings::Global().Clear();
    eng::Settings::Global().LoadFile(path);
    DesktopSettings::LoadCurrent();
    EXPECT_EQ(DesktopSettings::Current().bindings.key(InputAction::Pause), "p");
    EXPECT_EQ(DesktopSettings::Current().bindings.pad(InputAction::Boost), "GamepadY");
}

TEST_F(SettingsScreenTest, AConflictingBindingIsRefusedWithAToastAndResetRestoresTheDefaults) {
    Tap("Key_boost");
    // By default `w` moves up, so boost can't have it and keeps `Space`.
    Press("w");
    EXPECT_EQ(DesktopSettings::Current().bindings.key(InputAction::Boost), "Space");
    EXPECT_EQ(Label("Key_boost"), "Space");
    bool told = false;
    // Looks through all toasts, so others on the screen don't matter.
    for (const std::string& t : Toasts()) told |= t == "\"w\" is already used for Move up";
    EXPECT_TRUE(told);
    // A refusal also ends the capture, so another attempt has to begin with a new tap on the
    // button.
    EXPECT_FALSE(in->capturingKeys());

    Tap("Key_boost");
    // A valid change comes first, so that the reset has something to undo.
    Press("b");
    EXPECT_EQ(File()["input"]["keys"]["boost"], "b");
    Tap("ResetControlsButton");
    EXPECT_EQ(DesktopSettings::Current().bindings, eng::InputBindings::Defaults());
    // The reset is saved too, with the default key written out in the file.
    EXPECT_EQ(File()["input"]["keys"]["boost"], "Space");
}

// The comfort options: each button flips or steps its setting, which is stored and
// applied to the engine at once.
TEST_F(SettingsScreenTest, OptionsApplyAtOnceAndAreStored) {
    Tap("ScreenShakeToggle");
    Tap("DamageNumbersToggle");
    Tap("FrameCapButton");  // 60 -> 120
    Tap("UIScaleButton");   // 100% -> 115%
    const DesktopSettings& d = DesktopSettings::Current();
    EXPECT_FALSE(d.screenShake);
    EXPECT_FALSE(d.damageNumbers);
    EXPECT_EQ(d.frameRateCap, 120);
    // The cap must reach the engine's clock as well as the settings.
    EXPECT_EQ(E().time().targetFrameRate, 120);
    EXPECT_FLOAT_EQ(eng::Canvas::uiScale(), 1.15f);
    EXPECT_EQ(Label("ScreenShakeToggle"), "OFF");
    EXPECT_EQ(Label("UIScaleButton"), "115%");
    nlohmann::json f = File();
    EXPECT_EQ(f["camera"]["screen_shake"], false);
    // The frame cap is a top-level key, unlike the shake option, which sits under `camera`.
    EXPECT_EQ(f["target_frame_rate"], 120);
    // The larger scale shows on the next frame's layout; the close button is found there.
    Frame();
    Tap("SettingsCloseButton");
    EXPECT_FALSE(screen->gameObject().activeSelf());
}

// At UI scale 2 in an 800 × 600 window the panel keeps to the screen and its rows
// scroll: the last row starts out of view (and out of reach of the pointer), the
// wheel brings it in, and the buttons under the list stay where they are.
TEST_F(SettingsScreenTest, AtALargeUIScaleInASmallWindowTheRowsScrollToTheLast) {
    in->SetScreenSize(800, 600);
    DesktopSettings d = DesktopSettings::Current();
    d.uiScale = 2.0f;
    DesktopSettings::Replace(d);
    d.ApplyTo(E());
    Frames(2);
    ASSERT_FLOAT_EQ(eng::Canvas::uiScale(), 2.0f);
    const eng::Rect panel = eng::EnsureRect(Find("SettingsPanel")).worldRect();
    EXPECT_TRUE(eng::Inside(panel, {0, 0, 800, 600})) << panel.x << " " << panel.y << " " << panel.width << " " << panel.height;
    eng::ScrollRect* list = screen->list.get();
    ASSERT_NE(list, nullptr);
    EXPECT_GT(list->maxScroll(), 0.0f);
    const eng::Vector2 last = eng::EnsureRect(Find("DeadZoneSlider")).worldRect().center();
    eng::Graphic* hit = E().GetSystem<eng::UISystem>()->Raycast(last);
    EXPECT_TRUE(!hit || !hit->transform().IsChildOf(Find("DeadZoneSlider").transform()));

    in->PointerMove(eng::EnsureRect(Find("SettingsList")).worldRect().center());
    for (int i = 0; i < 100 && list->scroll() < list->maxScroll(); ++i) {
        in->ScrollWheel(-1);
        Frame();
    }
    EXPECT_FLOAT_EQ(list->scroll(), list->maxScroll());
    const eng::Rect view = eng::EnsureRect(Find("SettingsList")).worldRect();
    EXPECT_TRUE(eng::Inside(eng::EnsureRect(Find("DeadZoneSlider")).worldRect(), view));
    // Now the pointer reaches it.
    hit = E().GetSystem<eng::UISystem>()->Raycast(eng::EnsureRect(Find("DeadZoneSlider")).worldRect().center());
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit->transform().IsChildOf(Find("DeadZoneSlider").transform())) << hit->gameObject().name();
    Tap("SettingsCloseButton");
    EXPECT_FALSE(screen->gameObject().activeSelf());
}

}  // namespace
