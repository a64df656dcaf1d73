#pragma once
// The full-screen ad of the desktop provider, as the player sees it: a backdrop over
// every screen (it takes the pointer, so nothing under it is pressed), the ad's
// title, the countdown and a close control. The panel lives on a persistent object
// with its own screen canvas on top of every other; its screen is shown while the
// provider has an ad on screen. The close control calls DesktopAdProvider::Close:
// before the countdown ends a rewarded ad earns nothing.
#include <memory>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"

namespace eng {

class AdSdk;
class Button;
class DesktopAdProvider;
class Engine;
class Object;
class Text;

class AdPanel : public Behaviour {
public:
    static constexpr int kSortingOrder = 1000;  // above screens (0) and toasts (100)

    // The panel object for the engine's desktop provider (persistent). With another
    // provider, or none, the panel stays hidden.
    static Object& Create(Engine& engine);

    // Filled by Create.
    WeakRef<Object> screen;  // the canvas, active while an ad is on screen
    WeakRef<Text> title;
    WeakRef<Text> countdown;
    WeakRef<Button> closeButton;

    // What the countdown line reads for `secondsLeft` (0: the countdown is over).
    static std::string CountdownText(bool rewarded, int secondsLeft);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Open(bool rewarded);
    void Refresh();

    std::weak_ptr<AdSdk> sdk_;
    DesktopAdProvider* provider_ = nullptr;  // valid while sdk_ is alive
    bool rewarded_ = false;
};

}  // namespace eng
