// Events the window receives reach the engine: mouse presses and drags as the UI's
// pointer events (screen y up), keys as the movement axis and the pause request,
// focus and minimise as the app events.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/input/input_system.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_events.h"
#include "support/window_fixture.h"

namespace {

// Logs each pointer callback as "name@x,y" in one list, so a single comparison checks kinds, order
// and positions together. Coordinates are cut to whole numbers, which is exact for the whole-pixel
// points used here.
struct Recorder : eng::Behaviour, eng::IPointerDownHandler, eng::IPointerUpHandler, eng::IPointerClickHandler,
                  eng::IBeginDragHandler, eng::IDragHandler, eng::IEndDragHandler {
    std::vector<std::string> events;
    void Note(const char* what, const eng::PointerEventData& e) {
        events.push_back(std::string(what) + "@" + std::to_string(static_cast<int>(e.position.x)) + "," +
                         std::to_string(static_cast<int>(e.position.y)));
    }
    void OnPointerDown(const eng::PointerEventData& e) override { Note("down", e); }
    void OnPointerUp(const eng::PointerEventData& e) override { Note("up", e); }
    void OnPointerClick(const eng::PointerEventData& e) override { Note("click", e); }
    void OnBeginDrag(const eng::PointerEventData& e) override { Note("begin", e); }
    void OnDrag(const eng::PointerEventData& e) override { Note("drag", e); }
    void OnEndDrag(const eng::PointerEventData& e) override { Note("end", e); }
};

// Writes both app callbacks into one list, so the order between focus and pause changes can be
// checked too.
struct AppEvents : eng::Behaviour {
    std::vector<std::string> events;
    void OnApplicationPause(bool p) override { events.push_back(p ? "pause" : "resume"); }
    void OnApplicationFocus(bool f) override { events.push_back(f ? "focus" : "blur"); }
};

class WindowInputTest : public testing_support::WindowTest {
protected:
    // Queues the event for the next Step() to pick up. SDL_PushEvent returns 1 only when the event
    // was queued; 0 means a filter dropped it and a negative value is an error. A failed ASSERT
    // leaves this helper, not the calling test.
    void Push(SDL_Event e) {
        e.common.timestamp = SDL_GetTicks();
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union, so only the member that matches the type may be filled. Motion
        // carries the held buttons as a mask, here always the left one, while press and release
        // name a single button.
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x, e.motion.y = y, e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.x = x, e.button.y = y, e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
        }
        Push(e);
    }
    // Sets the keycode but leaves the scancode at zero, so these tests rely on keys being told
    // apart by keycode.
    void Key(Uint32 type, SDL_Keycode k) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        Push(e);
    }
    // Focus and minimise changes share the SDL_WINDOWEVENT type, and the kind goes in
    // window.event. The real window is not touched; only the message is sent.
    void WindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        Push(e);
    }
};

TEST_F(WindowInputTest, MousePressDragReleaseReachTheUIAsPointerEvents) {
    Open(640, 360);
    eng::Object& canvasObj = E().CreateObject("Canvas");
    // With the reference equal to the window the canvas scale is 1, so the centred 400 × 200
    // target covers x 120 to 520 and y 80 to 280, and every point used below falls inside it.
    canvasObj.AddComponent<eng::Canvas>().referenceResolution = {640, 360};
    eng::Object& target = E().CreateObject("Target", &canvasObj);
    target.AddComponent<eng::Image>().rectTransform().SetSizeDelta({400, 200});
    Recorder& rec = target.AddComponent<Recorder>();
    Step();

    // Window points, y down; the game's screen has y up: (300, 100) is (300, 260).
    Mouse(SDL_MOUSEBUTTONDOWN, 300, 100);
    Step();
    Mouse(SDL_MOUSEMOTION, 330, 110);
    Step();
    Mouse(SDL_MOUSEMOTION, 360, 120);
    Step();
    Mouse(SDL_MOUSEBUTTONUP, 360, 120);
    Step();
    // The first motion gives both "begin" and "drag" at the same point. On release the order is
    // up, click, end: the click still arrives after a drag, as the pointer is let go over the
    // target it pressed.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"down@300,260", "begin@330,250", "drag@330,250", "drag@360,240",
                                                    "up@360,240", "click@360,240", "end@360,240"}));
}

// The first finger is the primary pointer until it lifts; a second finger meanwhile
// neither moves nor releases it.
TEST_F(WindowInputTest, TheFirstFingerDrivesThePointerOthersDoNot) {
    Open(640, 360);
    Step();
    auto* in = E().GetSystem<eng::InputSystem>();
    // SDL gives finger positions as fractions of the window, y down. On 640 × 360, (0.25, 0.5)
    // becomes (160, 180) and (0.5, 0.25) becomes (320, 360 - 90) = (320, 270).
    auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Push(e);
    };
    finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f);
    Step();
    EXPECT_TRUE(in->pointerDown());
    EXPECT_EQ(in->pointerPosition(), (eng::Vector2{160, 180}));
    // The second finger's whole life falls within one step, so a pointer that followed any finger
    // would show a release or a jump here.
    finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);
    finger(SDL_FINGERMOTION, 8, 0.8f, 0.8f);
    finger(SDL_FINGERUP, 8, 0.8f, 0.8f);
    Step();
    EXPECT_TRUE(in->pointerHeld());
    EXPECT_EQ(in->pointerPosition(), (eng::Vector2{160, 180}));
    // Move and lift arrive in the same step: the release must be reported at the new place, not
    // where the finger was a step earlier.
    finger(SDL_FINGERMOTION, 7, 0.5f, 0.25f);
    finger(SDL_FINGERUP, 7, 0.5f, 0.25f);
    Step();
    EXPECT_TRUE(in->pointerUp());
    EXPECT_EQ(in->pointerPosition(), (eng::Vector2{320, 270}));
}

TEST_F(WindowInputTest, KeysFeedTheMovementAxisAndEscapeAsksForThePause) {
    Open(320, 180);
    Step();
    auto* in = E().GetSystem<eng::InputSystem>();
    // A letter key and an arrow key feed the same axis. Up and right together would be (1, 1),
    // which is scaled to length 1, so each part is 1 / √2 = 0.7071.
    Key(SDL_KEYDOWN, SDLK_w);
    Key(SDL_KEYDOWN, SDLK_RIGHT);
    Key(SDL_KEYDOWN, SDLK_ESCAPE);
    Step();
    EXPECT_NEAR(in->movementAxis().x, 0.7071f, 1e-3f);
    EXPECT_NEAR(in->movementAxis().y, 0.7071f, 1e-3f);
    EXPECT_TRUE(in->pausePressed());
    Key(SDL_KEYUP, SDLK_w);
    Key(SDL_KEYUP, SDLK_RIGHT);
    Step();
    EXPECT_EQ(in->movementAxis(), (eng::Vector2{0, 0}));
    // No key-up was sent for Escape, so the pause request must end by itself after one step rather
    // than last as long as the key is held.
    EXPECT_FALSE(in->pausePressed());
}

// Losing focus pauses (window.pause_on_focus_loss) and the engine stops advancing;
// minimise and restore pause and resume once each.
TEST_F(WindowInputTest, FocusAndMinimiseRaiseTheAppEventsAndHoldTheGame) {
    Open(320, 180);
    AppEvents& app = E().CreateObject("App").AddComponent<AppEvents>();
    Step();
    // The key goes down just before focus is lost and its key-up never comes; the zero axis below
    // shows that losing focus lets go of it.
    Key(SDL_KEYDOWN, SDLK_a);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Step();
    // Read after the step that handled the focus loss, so the comparison does not depend on
    // whether that step still advanced a frame.
    long long frozen = E().time().frameCount;
    Step();
    EXPECT_EQ(E().time().frameCount, frozen) << "no frames while paused";
    EXPECT_EQ(E().GetSystem<eng::InputSystem>()->movementAxis(), (eng::Vector2{0, 0})) << "held keys released";
    // All three events are handled in order within one step. Gaining focus gives focus then
    // resume, minimising gives pause and restoring gives resume, yet the engine advances by just
    // one frame.
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    WindowEvent(SDL_WINDOWEVENT_RESTORED);
    Step();
    EXPECT_EQ(E().time().frameCount, frozen + 1);
    EXPECT_EQ(app.events, (std::vector<std::string>{"blur", "pause", "focus", "resume", "pause", "resume"}));
}

}  // namespace
