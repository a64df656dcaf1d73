/*
 * Queues raw pointer, key and text events and turns them into one consistent input state per
 * frame. The feeding methods only append to pending_; PreUpdate replays that queue in arrival
 * order, then derives movement from the bindings and the stick. Held keys and the pointer position
 * carry over between frames, while presses, releases and typed text are rebuilt each time.
 */
#include "platform/input/input_system.h"

namespace eng {

void InputSystem::PointerPress(Vector2 p) { pending_.push_back({Kind::Press, p, {}}); }
void InputSystem::PointerMove(Vector2 p) { pending_.push_back({Kind::Move, p, {}}); }
void InputSystem::PointerRelease(Vector2 p) { pending_.push_back({Kind::Release, p, {}}); }
void InputSystem::KeyPress(const std::string& key) { pending_.push_back({Kind::KeyPress, {}, key}); }
void InputSystem::KeyRelease(const std::string& key) { pending_.push_back({Kind::KeyRelease, {}, key}); }
void InputSystem::TypeText(const std::string& utf8) { pending_.push_back({Kind::Text, {}, utf8}); }

void InputSystem::SetScreenSize(int width, int height) {
    screen_.width = width > 0 ? width : 1;
    screen_.height = height > 0 ? height : 1;
}

// Run once per frame before anything reads input: a second call would clear that frame's presses
// and releases.
void InputSystem::PreUpdate() {
    down_ = up_ = false;
    keysDown_.clear();
    keysUp_.clear();
    pressedOrder_.clear();
    typed_.clear();
    // Taken before the replay, so delta_ is the net travel over all queued events.
    Vector2 before = position_;
    // A press and a release within one frame both show: down and up this frame.
    for (const RawEvent& e : pending_) {
        if (e.kind == Kind::Press || e.kind == Kind::Move || e.kind == Kind::Release) present_ = true;
        switch (e.kind) {
            case Kind::Press:
                position_ = e.position;
                // A second press while held is no new down; likewise a release without a press
                // gives no up.
                if (!held_) down_ = true;
                held_ = true;
                break;
            case Kind::Move: position_ = e.position; break;
            case Kind::Release:
                position_ = e.position;
                if (held_) up_ = true;
                held_ = false;
                break;
            case Kind::KeyPress:
                // Repeats of a held key are ignored, and press, release, press within one frame
                // still lists the key once.
                if (!keysHeld_.count(e.key) && keysDown_.insert(e.key).second) pressedOrder_.push_back(e.key);
                keysHeld_.insert(e.key);
                break;
            case Kind::KeyRelease:
                if (keysHeld_.erase(e.key)) keysUp_.insert(e.key);
                break;
            case Kind::Text: typed_ += e.key; break;
        }
    }
    pending_.clear();
    delta_ = position_ - before;
    wheel_ = pendingWheel_;
    // The wheel amount counts for one frame, whereas pendingStick_ stays and applies again until
    // changed.
    pendingWheel_ = 0.0f;
    stick_ = pendingStick_;

    // Capturing silences bound actions but not the stick; opposite directions cancel to 0.
    auto held = [&](InputAction a) { return !capturing_ && ActionHeld(a) ? 1.0f : 0.0f; };
    Vector2 keys{held(InputAction::MoveRight) - held(InputAction::MoveLeft),
                 held(InputAction::MoveUp) - held(InputAction::MoveDown)};
    // Right plus up gives (1,1), length 1.41, scaled to about (0.71,0.71); a half-tilted stick at
    // (0.5,0) keeps its slower speed.
    Vector2 sum = keys + pendingStick_;
    float len = sum.Magnitude();
    // Diagonal keys are no faster than straight ones.
    movement_ = len > 1.0f ? sum / len : sum;
}

// Ignores capturing_, unlike ActionDown, so PreUpdate tests that itself.
bool InputSystem::ActionHeld(InputAction a) const {
    const std::string& k = bindings_.key(a);
    const std::string& p = bindings_.pad(a);
    const char* alt = FixedAlternateKey(a);
    return (!k.empty() && GetKey(k)) || (!p.empty() && GetKey(p)) || (*alt && GetKey(alt));
}

bool InputSystem::ActionDown(InputAction a) const {
    if (capturing_) return false;
    const std::string& k = bindings_.key(a);
    const std::string& p = bindings_.pad(a);
    const char* alt = FixedAlternateKey(a);
    return (!k.empty() && GetKeyDown(k)) || (!p.empty() && GetKeyDown(p)) || (*alt && GetKeyDown(alt));
}

// May return nullptr, as when no engine is current; callers check, as CurrentScreen does.
InputSystem* CurrentInput() {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->GetSystem<InputSystem>() : nullptr;
}

namespace {
ScreenSize g_headlessScreen;
}  // namespace

void InputSystem::SetHeadlessScreen(ScreenSize size) {
    // At least 1 each way, as in SetScreenSize, so dividing by a size set here is never by zero.
    g_headlessScreen.width = size.width > 0 ? size.width : 1;
    g_headlessScreen.height = size.height > 0 ? size.height : 1;
}

ScreenSize InputSystem::headlessScreen() { return g_headlessScreen; }

ScreenSize CurrentScreen() {
    InputSystem* in = CurrentInput();
    return in ? in->screen() : InputSystem::headlessScreen();
}

}  // namespace eng
