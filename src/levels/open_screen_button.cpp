/*
 * Lights or dims a menu button by whether the UIService has its screen, and opens that screen on a
 * click. Refresh runs on enable and on start, so a screen registered later shows at the next
 * enable. Open asks Available again and does not rely on the last Refresh.
 */
#include "levels/open_screen_button.h"

#include "levels/menu_actions.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "ui/ui_service.h"

void OpenScreenButton::Awake() {
    // The Button has to be on the object before Awake runs, or no click is wired.
    if (auto* button = gameObject().GetComponent<eng::Button>()) button->onClick.AddListener(this, [this] { Open(); });
}

void OpenScreenButton::OnEnable() { Refresh(); }
void OpenScreenButton::Start() { Refresh(); }

bool OpenScreenButton::Available() const {
    UIService* ui = uiService.get();
    return ui && screen != UIType::None && ui->GetTogglableUIByType(screen) != nullptr;
}

void OpenScreenButton::Refresh() {
    const bool available = Available();
    if (auto* button = gameObject().GetComponent<eng::Button>()) button->interactable = available;
    if (eng::Image* i = image.get()) i->color = available ? color : eng::Color{color.r * 0.45f, color.g * 0.45f, color.b * 0.45f, 0.6f};
}

void OpenScreenButton::Open() {
    if (!Available()) return;
    MenuActions::PlaySound("Click1");
    // uiService is set here, as Available has just tested it.
    uiService->LoadUIByType(screen);
}
