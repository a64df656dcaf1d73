#pragma once
// A menu button that opens another screen of the scene by its UIType (the wheel, the
// outfit shop, the leaderboard, the settings, the get-more-gems dialog). The screen
// is built by its own subsystem, which registers it with the scene's UIService; until
// a screen of that type is registered the button is shown dimmed and does nothing.
#include "platform/core/behaviour.h"
#include "platform/ui/color.h"
#include "platform/core/weak_ref.h"
#include "ui/ui_type.h"

namespace eng {
class Button;
class Image;
}  // namespace eng
class UIService;

class OpenScreenButton : public eng::Behaviour {
public:
    UIType screen = UIType::None;
    eng::WeakRef<UIService> uiService;
    eng::WeakRef<eng::Image> image;  // dimmed while the screen is missing
    eng::Color color = eng::Color::white();  // the button's colour when it can open its screen

    // Whether the scene has a screen of this type.
    bool Available() const;
    // Shows the screen (load mode), over the menu.
    void Open();

    void Awake() override;
    void OnEnable() override;
    void Start() override;

private:
    void Refresh();
};
