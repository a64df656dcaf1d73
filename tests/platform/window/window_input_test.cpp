// Events the window receives reach the engine: mouse presses and drags as the UI's
// pointer events (screen y up), keys as the movement axis and the pause request,
// focus and minimise as the app events; every gamepad (SDL's virtual pads) as the
// stick and keys; the sound pauses while the window is minimised or hidden.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/object.h"
#include "platform/input/input_system.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/pointer_events.h"
#include "support/temp_dir.h"
#include "support/window_fixture.h"

namespace {

// Writes each pointer callback down as "name@x,y" in order of arrival, so a single list comparison
// checks the order, the number and the positions of the events. Coordinates are cut to whole
// numbers.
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

// Keeps pause and focus changes in one list, so that their order relative to each other can be
// checked too.
struct AppEvents : eng::Behaviour {
    std::vector<std::string> events;
    void OnApplicationPause(bool p) override { events.push_back(p ? "pause" : "resume"); }
    void OnApplicationFocus(bool f) override { events.push_back(f ? "focus" : "blur"); }
};

// Feeds the window through SDL's own event queue instead of real devices. The helpers only queue
// an event; the game sees it when Step runs, so events pushed without a Step between them are
// handled together.
class WindowInputTest : public testing_support::WindowTest {
protected:
    // SDL_PushEvent answers 1 only when the event was queued; 0 means a filter dropped it. The
    // ASSERT leaves this helper, not the test that called it.
    void Push(SDL_Event e) {
        e.common.timestamp = SDL_GetTicks();
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // Takes window points with y down. A motion is reported with the left button held, as in a
    // drag; the wheel test uses the same call just to place the pointer.
    void Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x, e.motion.y = y, e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.x = x, e.button.y = y, e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
        }
        Push(e);
    }
    // Only the keycode is filled in and the scancode stays zero, so these tests reach the game
    // through the keycode.
    void Key(Uint32 type, SDL_Keycode k) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        Push(e);
    }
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
    canvasObj.AddComponent<eng::Canvas>().referenceResolution = {640, 360};
    eng::Object& target = E().CreateObject("Target", &canvasObj);
    target.AddComponent<eng::Image>().rectTransform().SetSizeDelta({400, 200});
    Recorder& rec = target.AddComponent<Recorder>();
    // Gives the canvas a frame before the first event. The target is then 400 × 200 in the middle
    // of the screen, x 120..520 and y 80..280, and the points used below fall inside it.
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
    // The first motion yields both the begin and a drag at the same point, the second only a drag.
    // The release gives up, click, then end: the click still comes after a drag, because the
    // target is a plain recorder and the pointer is still over it.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"down@300,260", "begin@330,250", "drag@330,250", "drag@360,240",
                                                    "up@360,240", "click@360,240", "end@360,240"}));
}

// The wheel reaches the game as notches: turned towards the player over a scroll
// view it moves the list down, and a flipped (natural-scrolling) report is taken as
// the system gives it.
TEST_F(WindowInputTest, TheMouseWheelScrollsTheListUnderThePointer) {
    Open(640, 360);
    eng::Object& canvasObj = E().CreateObject("Canvas");
    canvasObj.AddComponent<eng::Canvas>().referenceResolution = {640, 360};
    eng::Object& view = E().CreateObject("List", &canvasObj);
    view.AddComponent<eng::Image>().rectTransform().SetSizeDelta({400, 200});
    auto& list = view.AddComponent<eng::ScrollRect>();
    eng::Object& content = E().CreateObject("Rows", &view);
    list.SetContent(eng::EnsureRect(content));
    // Taller than the 200-high view by 800, which leaves room for the two notches below without
    // reaching an end.
    eng::EnsureRect(content).SetHeight(1000);
    Step();
    auto wheel = [&](int y, Uint32 direction) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = y;
        e.wheel.direction = direction;
        Push(e);
        Step();
    };
    // The wheel event carries no position here, so the pointer has to be put over the list first;
    // this is its centre.
    Mouse(SDL_MOUSEMOTION, 320, 180);
    Step();
    wheel(-2, SDL_MOUSEWHEEL_NORMAL);
    EXPECT_FLOAT_EQ(list.scroll(), 2 * list.wheelStep);
    wheel(1, SDL_MOUSEWHEEL_FLIPPED);
    // One step back from two. Had the flipped flag reversed the sign, the list would stand at
    // three steps.
    EXPECT_FLOAT_EQ(list.scroll(), list.wheelStep);
    // Away from the list the wheel moves nothing.
    Mouse(SDL_MOUSEMOTION, 20, 20);
    Step();
    wheel(-3, SDL_MOUSEWHEEL_NORMAL);
    EXPECT_FLOAT_EQ(list.scroll(), list.wheelStep);
}

// The first finger is the primary pointer until it lifts; a second finger meanwhile
// neither moves nor releases it.
TEST_F(WindowInputTest, TheFirstFingerDrivesThePointerOthersDoNot) {
    Open(640, 360);
    Step();
    auto* in = E().GetSystem<eng::InputSystem>();
    // Finger positions are fractions of the window with y down. At 640 × 360, (0.25, 0.5) becomes
    // (160, 180), and (0.5, 0.25) is 90 from the top, so it becomes (320, 270).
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
    // The second finger's whole touch falls within one Step, while the first is still down. Its
    // release must not count as the pointer's.
    finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);
    finger(SDL_FINGERMOTION, 8, 0.8f, 0.8f);
    finger(SDL_FINGERUP, 8, 0.8f, 0.8f);
    Step();
    EXPECT_TRUE(in->pointerHeld());
    EXPECT_EQ(in->pointerPosition(), (eng::Vector2{160, 180}));
    // The move and the lift arrive in the same Step; the release must be seen at the new place,
    // not at the old one.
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
    Key(SDL_KEYDOWN, SDLK_w);
    Key(SDL_KEYDOWN, SDLK_RIGHT);
    Key(SDL_KEYDOWN, SDLK_ESCAPE);
    Step();
    // W is up and the right arrow is right; together (1, 1) is brought to length 1, which makes
    // each part 0.7071.
    EXPECT_NEAR(in->movementAxis().x, 0.7071f, 1e-3f);
    EXPECT_NEAR(in->movementAxis().y, 0.7071f, 1e-3f);
    EXPECT_TRUE(in->pausePressed());
    Key(SDL_KEYUP, SDLK_w);
    Key(SDL_KEYUP, SDLK_RIGHT);
    Step();
    EXPECT_EQ(in->movementAxis(), (eng::Vector2{0, 0}));
    // Escape was not released in between: pausePressed tells of the press in its own frame, not of
    // the key being held.
    EXPECT_FALSE(in->pausePressed());
}

// Losing focus pauses (window.pause_on_focus_loss) and the engine stops advancing;
// minimise and restore pause and resume once each.
TEST_F(WindowInputTest, FocusAndMinimiseRaiseTheAppEventsAndHoldTheGame) {
    Open(320, 180);
    AppEvents& app = E().CreateObject("App").AddComponent<AppEvents>();
    Step();
    // Queued in the same Step as the loss of focus and never released by an event, so the zero
    // axis below has to come from the loss of focus itself.
    Key(SDL_KEYDOWN, SDLK_a);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Step();
    // Read after the Step that handled the loss of focus, so the next Step would show as a higher
    // count if the engine still ran.
    long long frozen = E().time().frameCount;
    Step();
    EXPECT_EQ(E().time().frameCount, frozen) << "no frames while paused";
    EXPECT_EQ(E().GetSystem<eng::InputSystem>()->movementAxis(), (eng::Vector2{0, 0})) << "held keys released";
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    WindowEvent(SDL_WINDOWEVENT_RESTORED);
    Step();
    // Three window events were handled, yet one Step advances the game by one frame.
    EXPECT_EQ(E().time().frameCount, frozen + 1);
    // The minimise sits between a regained focus and a restore inside one Step, and its pause and
    // resume must both be delivered rather than cancel out. It brings no blur, as no focus event
    // was pushed with it.
    EXPECT_EQ(app.events, (std::vector<std::string>{"blur", "pause", "focus", "resume", "pause", "resume"}));
}

// [SECTION] Gamepads

// One of SDL's virtual gamepads, driven as a player would drive a real one.
class VirtualPad {
public:
    VirtualPad() {
        int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        joystick_ = SDL_JoystickOpen(index);
        EXPECT_NE(joystick_, nullptr) << SDL_GetError();
        // The instance id stays with the device, while the index from the attach call can shift
        // when other pads come or go; Detach relies on the id for that reason.
        id_ = SDL_JoystickInstanceID(joystick_);
        char guid[64];
        SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joystick_), guid, sizeof guid);
        guid_ = guid;
    }
    ~VirtualPad() { Detach(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    // x right, y up, -1..1.
    void Stick(float x, float y) {
        // Full tilt is 32767, the largest int16_t, so 1 does not overflow. SDL's vertical axis
        // grows downwards, hence the minus for y: Stick(0, 1) sends -32767.
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, static_cast<int16_t>(x * 32767));
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTY, static_cast<int16_t>(-y * 32767));
    }
    void Button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }
    // May be called more than once: a test can pull the pad out early, and the destructor then
    // finds the handle null and does nothing. The device's current index is looked up by its id.
    void Detach() {
        if (!joystick_) return;
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id_) SDL_JoystickDetachVirtual(i);
    }
    const std::string& guid() const { return guid_; }

private:
    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID id_ = -1;
    std::string guid_;
};

class WindowGamepadTest : public WindowInputTest {
protected:
    // Pads attached before the window opens need SDL's joystick layer up already.
    WindowGamepadTest() { SDL_InitSubSystem(SDL_INIT_JOYSTICK); }
    // The order matters. Members are destroyed only after this body, when the joystick layer may
    // already be shut down, so the pads are detached and the window closed by hand before the quit
    // that pairs with the constructor's init.
    ~WindowGamepadTest() override {
        pads.clear();
        front.reset();
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    // Each pad has its own allocation, so a reference handed out earlier stays valid when the
    // vector grows for the next pad.
    VirtualPad& Attach() { return *pads.emplace_back(std::make_unique<VirtualPad>()); }
    eng::InputSystem& In() { return *E().GetSystem<eng::InputSystem>(); }

    std::vector<std::unique_ptr<VirtualPad>> pads;
};

// A pad connected at start and one plugged in later both steer and press; pulling
// one out lets go of what it held and leaves the other's press alone.
TEST_F(WindowGamepadTest, EveryPadSteersAndPressesAndARemovedOneIsReleased) {
    VirtualPad& first = Attach();
    Open(320, 180);
    Step();
    // Attached after the window has already run a frame, so this pad can only be noticed as one
    // plugged in later.
    VirtualPad& second = Attach();
    Step();
    EXPECT_EQ(front->window().gamepadNames().size(), 2u);

    first.Stick(1, 0);
    Step();
    EXPECT_NEAR(In().movementAxis().x, 1.0f, 1e-3f);
    first.Stick(0, 0);
    second.Stick(0, 1);
    Step();
    EXPECT_NEAR(In().movementAxis().x, 0.0f, 1e-3f);
    EXPECT_NEAR(In().movementAxis().y, 1.0f, 1e-3f) << "the pad plugged in later steers too";
    // The second stick is still fully up. Added together the two give (1, 1), of length 1.41,
    // which must be brought back to 1.
    first.Stick(1, 0);
    Step();
    EXPECT_NEAR(In().movementAxis().Magnitude(), 1.0f, 1e-3f) << "two sticks together stay inside the unit disc";

    first.Button(SDL_CONTROLLER_BUTTON_START, true);
    second.Button(SDL_CONTROLLER_BUTTON_START, true);
    Step();
    EXPECT_TRUE(In().pausePressed());
    EXPECT_TRUE(In().GetKey(eng::InputSystem::kGamepadStartKey));
    // Pulled out while it holds both Start and its stick, with no release sent for either. Start
    // must stay down for the first pad, and the axis must fall back to that pad's (1, 0).
    second.Detach();
    Step();
    EXPECT_EQ(front->window().gamepadNames().size(), 1u);
    EXPECT_TRUE(In().GetKey(eng::InputSystem::kGamepadStartKey)) << "the first pad still holds Start";
    EXPECT_NEAR(In().movementAxis().x, 1.0f, 1e-3f) << "the removed pad's stick no longer counts";
    EXPECT_NEAR(In().movementAxis().y, 0.0f, 1e-3f);
    first.Button(SDL_CONTROLLER_BUTTON_A, true);
    Step();
    EXPECT_TRUE(In().GetKey("Return")) << "the confirm button works the UI";
    // The last pad leaves with Start, the confirm button and its stick all held, so everything
    // checked below has to be let go by the removal.
    first.Detach();
    Step();
    EXPECT_TRUE(front->window().gamepadNames().empty());
    EXPECT_FALSE(In().GetKey(eng::InputSystem::kGamepadStartKey));
    EXPECT_FALSE(In().GetKey("Return"));
    EXPECT_EQ(In().movementAxis(), (eng::Vector2{0, 0}));
}

// The mapping database is read at start: SDL knows its pads from then on (SDL's
// virtual pads bring their own mapping, so a made-up pad stands for a real one).
TEST_F(WindowGamepadTest, TheMappingFileIsReadAtStart) {
    testing_support::TempDir dir;
    eng::WindowOptions o;
    o.gamepadMappings = dir.path() + "/gamecontrollerdb.txt";
    const char* guid = "03000000aabb0000ccdd000011010000";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before Open reads it.
    std::ofstream(o.gamepadMappings) << "# a comment line\n"
                                     << guid << ",Tarnwick Test Pad,a:b0,b:b1,x:b2,y:b3,start:b6,leftx:a0,lefty:a1,"
                                     << "platform:Linux,\n";
    Open(320, 180, o);
    Step();
    char* mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(guid));
    ASSERT_NE(mapping, nullptr);
    EXPECT_NE(std::string(mapping).find("Tarnwick Test Pad"), std::string::npos) << mapping;
    // SDL allocated this string for the caller, so it goes back through SDL_free.
    SDL_free(mapping);
    // The file has two entries, but the comment line is not counted as a mapping.
    EXPECT_TRUE(log.Contains(eng::LogLevel::Info, "Gamepad mappings: 1 from"));
}

TEST_F(WindowGamepadTest, ABadMappingFileIsAWarningNotAFailedStart) {
    testing_support::TempDir dir;
    struct Case {
        const char* what;
        std::string file;
        const char* warning;
    };
    const std::string garbage = dir.path() + "/gamecontrollerdb.txt";
    std::ofstream(garbage) << "this is not a mapping\n\x01\x02\n";
    const Case cases[] = {{"no usable line", garbage, "hold no mapping"},
                          {"a folder, not a file", dir.path(), "cannot be read"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log outlives each start, so it is emptied to let the count of 1 below speak for this
        // case alone.
        log.Clear();
        eng::WindowOptions o;
        o.gamepadMappings = c.file;
        Open(320, 180, o);
        Step();
        EXPECT_EQ(log.Count(c.warning), 1);
        // Closes this case's window and resets the fixture's flag, so the next case opens its own
        // from the beginning and reads its own file.
        front.reset();
        drawn = false;
    }
}

// [SECTION] Sound while the window is away

TEST_F(WindowInputTest, MinimisedOrHiddenTheSoundPausesAndRestoredItPlaysOn) {
    Open(320, 180);
    eng::AudioSystem& audio = eng::AudioSystem::Install(E(), "silent");
    auto clip = std::make_shared<eng::AudioClip>("loop", std::vector<float>(48000, 0.1f), 48000);
    auto& music = E().CreateObject("Music").AddComponent<eng::AudioSource>();
    music.SetClip(clip);
    // Looping keeps the music from running out while the test steps, which would look like a stop
    // caused by the window.
    music.SetLoop(true);
    auto& other = E().CreateObject("Other").AddComponent<eng::AudioSource>();
    other.SetClip(clip);
    music.Play();
    other.Play();
    Step();
    Step();
    other.Pause();  // the game's own pause (the menu pausing the level's music)
    ASSERT_TRUE(music.isPlaying());

    // Both ways of leaving run on the same sources, so the second round also shows that the first
    // left nothing behind: music plays again and the other source is still paused.
    for (Uint8 away : {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_HIDDEN}) {
        SCOPED_TRACE(away == SDL_WINDOWEVENT_HIDDEN ? "hidden" : "minimised");
        WindowEvent(away);
        Step();
        // Taken after the Step that handled the event, since the sound may still move on until
        // then. The next Step must leave it where it is.
        const float at = music.time();
        EXPECT_TRUE(music.isPaused());
        EXPECT_EQ(audio.playingCount(), 0);
        Step();
        EXPECT_EQ(music.time(), at);
        // Each way of leaving is undone by its own counterpart: hidden by shown, minimised by
        // restored.
        WindowEvent(away == SDL_WINDOWEVENT_HIDDEN ? SDL_WINDOWEVENT_SHOWN : SDL_WINDOWEVENT_RESTORED);
        Step();
        EXPECT_TRUE(music.isPlaying());
        EXPECT_TRUE(other.isPaused()) << "what the game paused stays paused";
        // Gives the resumed source another frame to advance before its time is compared.
        Step();
        EXPECT_GT(music.time(), at) << "it plays on from where it was";
    }
}

}  // namespace
