#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/core/desktop_settings.h"
#include "platform/input/input_system.h"
#include "support/window_fixture.h"

namespace {

using eng::DesktopSettings;

class WindowSettingsTest : public testing_support::WindowTest {
protected:
    ~WindowSettingsTest() override { DesktopSettings::Replace(DesktopSettings{}); }
    void Push(SDL_Event e) {
        e.common.timestamp = SDL_GetTicks();
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void Key(SDL_Keycode k) {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.keysym.sym = k;
            e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            Push(e);
        }
    }
    bool SdlFullscreen() { return (SDL_GetWindowFlags(front->window().sdl()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }
};

// A change of the desktop settings reaches the real window in the next frame: the
// window mode, vsync and the focus rule; the fullscreen key follows its binding.
TEST_F(WindowSettingsTest, TheWindowModeAndTheFocusRuleApplyAtOnce) {
    DesktopSettings::Replace(DesktopSettings{});
    Open(400, 300);
    Step();
    ASSERT_FALSE(SdlFullscreen());

    DesktopSettings d;
    d.fullscreen = true;
    d.vsync = false;
    d.pauseOnFocusLoss = false;
    d.bindings.keys[static_cast<size_t>(eng::InputAction::Fullscreen)] = "F9";
    DesktopSettings::Replace(d);
    Step();
    EXPECT_TRUE(front->window().fullscreen());
    EXPECT_TRUE(SdlFullscreen());
    EXPECT_FALSE(front->window().vsync());
    EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);

    SDL_Event blur{};
    blur.type = SDL_WINDOWEVENT;
    blur.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Push(blur);
    Step();
    EXPECT_FALSE(front->window().appPaused());

    // F11 is no longer the fullscreen key; F9 is, and its toggle is a settings change.
    Key(SDLK_F11);
    Step();
    EXPECT_TRUE(SdlFullscreen());
    Key(SDLK_F9);
    Step();
    EXPECT_FALSE(DesktopSettings::Current().fullscreen);
    EXPECT_FALSE(front->window().fullscreen());
    EXPECT_FALSE(SdlFullscreen());
}

}  // namespace
