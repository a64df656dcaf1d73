// The menu in a real window (Xvfb, software OpenGL): the grid's tiles are drawn in
// their states' colours, the gem counter shows the balance, and Play draws the
// backpack over the dimmed menu.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "levels/level_button.h"
#include "levels/level_buttons_menu.h"
#include "levels/level_manager.h"
#include "levels/menu_screen.h"
#include "persistence/storage_service.h"
#include "persistence/string_extensions.h"
#include "platform/core/object.h"
#include "platform/core/settings.h"
#include "platform/input/input_system.h"
#include "platform/storage/preference_store.h"
#include "platform/ui/text.h"
#include "services/time_manager.h"
#include "support/window_fixture.h"
#include "ui/scene_ui.h"

namespace {

using testing_support::Pixel;

// Builds the menu in a real window, reads back the drawn pixels and compares them with the colours
// the level states call for. The fixture swaps in process-wide settings and an in-memory store,
// then builds the screens with a fixed time. BoxOf turns an element's rectangle into pixel
// positions for Corner, while Tap presses the element's centre. The test must step and then call
// Read() after a change before it looks at pixels again.
class MenuWindowTest : public testing_support::WindowTest {
protected:
    MenuWindowTest() {
        eng::Settings::Global().Set("storage.pass_phrase", "QuietRiverUnderPaleMoonlightX");
        Vantorel::CommonTools::NumberFormat::SetDevice(Vantorel::CommonTools::NumberFormat::Invariant());
        previous_ = eng::PreferenceStore::Install(std::make_shared<eng::MemoryPreferenceStore>());
    }
    // The engine goes first, while the in-memory store is still installed, so nothing its objects
    // save on the way out lands in the previous store.
    ~MenuWindowTest() override {
        front.reset();
        engine.reset();
        eng::PreferenceStore::Install(previous_);
        eng::Settings::Global().Clear();
        Vantorel::CommonTools::NumberFormat::ReloadDevice();
    }

    // The menu scene's screens over a manager whose cover has lifted, on the 12th.
    void BuildMenu() {
        E().Build([&] {
            StorageService::Create(E());
            levels = &LevelManager::Create(E(), std::vector<LevelState>(31, LevelState::UnlockAndNotCompleted));
            menu = &BuildMenuScreen(E(), BuildSceneUI(E()));
            auto& tm = E().CreateObject("TimeManager").AddComponent<TimeManager>();
            // Disabled so that it requests no time of its own; the fixed values below stand as the
            // trusted time.
            tm.SetEnabled(false);
            InternetTime t;
            t.day = 12;
            t.dateTime = "2026-07-12T22:15:30";
            tm.CachedTime = t;
            tm.isUpdatedAtLeastOnce = true;
        });
        StorageService::Instance()->GetData(StorageCommonKeyType::Currency)->Write(2500);
        levels->DeactivateLoadingScreen();
        // Frames for the uncovering to play out, since a cover still up could hide the tiles.
        for (int i = 0; i < 40; ++i) Step();
    }
    // An element's rectangle on the screen, in pixels from the top left.
    struct Box {
        int x0, y0, x1, y1;
    };
    Box BoxOf(const std::string& name) {
        eng::Object* o = E().Find(name);
        EXPECT_NE(o, nullptr) << name;
        // EXPECT_NE does not stop the function, so this return keeps a missing element from being
        // dereferenced.
        if (!o) return {0, 0, 0, 0};
        eng::Rect r = o->GetComponent<eng::RectTransform>()->worldRect();
        // The rectangle's y runs upwards from the bottom and the box's downwards from the top.
        // With height 960, a rectangle at y 100 that is 50 high gives y0 = 810 and y1 = 860.
        return {static_cast<int>(r.x), height - static_cast<int>(r.y + r.height), static_cast<int>(r.x + r.width),
                height - static_cast<int>(r.y)};
    }
    // A pixel a little inside the element's lower left corner (clear of its label).
    Pixel Corner(const std::string& name) {
        Box b = BoxOf(name);
        return At(b.x0 + 6, b.y1 - 6);
    }
    void Tap(const std::string& name) {
        eng::Object* o = E().Find(name);
        ASSERT_NE(o, nullptr) << name;
        // The centre stays in the UI's upward coordinates, without the flip BoxOf makes.
        eng::Vector2 at = o->GetComponent<eng::RectTransform>()->worldRect().center();
        auto* input = E().GetSystem<eng::InputSystem>();
        input->PointerPress(at);
        input->PointerRelease(at);
        Step();
        Step();
    }

    LevelManager* levels = nullptr;
    MenuScreen* menu = nullptr;

private:
    std::shared_ptr<eng::PreferenceStore> previous_;
};

// Allows 12 steps of 255 per channel and ignores alpha: 0.60 becomes 153, so 141 to 165 passes.
void ExpectColour(Pixel p, eng::Color c, const std::string& what) {
    EXPECT_NEAR(p.r, c.r * 255, 12) << what;
    EXPECT_NEAR(p.g, c.g * 255, 12) << what;
    EXPECT_NEAR(p.b, c.b * 255, 12) << what;
}

TEST_F(MenuWindowTest, TheGridShowsEachDaysStateAndPlayDrawsTheBackpackOverTheMenu) {
    Open(540, 960);
    BuildMenu();
    // The states count from 0, so index 0 is day 1 and index 30 is day 31.
    levels->levelStates[0] = LevelState::UnlockAndCompleted;
    levels->levelStates[30] = LevelState::Lock;
    menu->levelSelection->UpdateButtons();
    Step();
    Step();
    Read();
    ExpectColour(Corner("LevelButton1"), LevelButton::CompletedColor, "day 1 won");
    ExpectColour(Corner("LevelButton2"), LevelButton::UnlockedColor, "day 2 open");
    ExpectColour(Corner("LevelButton31"), LevelButton::LockedColor, "day 31 locked");

    // The counter's digits are drawn inside its rectangle.
    EXPECT_EQ(E().Find("GemText")->GetComponent<eng::Text>()->text, "2500");
    Box gems = BoxOf("GemText");
    EXPECT_GT(Count(gems.x0, gems.y0, gems.x1, gems.y1, [](Pixel p) { return p.min() > 200; }), 60);

    // Kept before the tap, as the undimmed colour to compare with after the second Read().
    const Pixel tileBefore = Corner("LevelButton2");
    Tap("PlayButton");
    Read();
    ExpectColour(Corner("BackpackPlayButton"), {0.98f, 0.60f, 0.16f, 1}, "the backpack's play button");
    // A brightest channel of 200 before must be under 100 now.
    EXPECT_LT(Corner("LevelButton2").max(), tileBefore.max() / 2) << "the menu is dimmed under the backpack";
}

}  // namespace
