/*
 * Switches a screen's root object through a weak reference, so with the root unset or gone the
 * switches do nothing and the state query answers false.
 */
#include "ui/togglable_ui.h"

#include "platform/core/log.h"

void TogglableUI::Enable() const {
    if (eng::Object* o = UIRect.get()) o->SetActive(true);
}

void TogglableUI::Disable() const {
    if (eng::Object* o = UIRect.get()) o->SetActive(false);
}

void TogglableUI::EnableParent() const {
    eng::Object* o = UIRect.get();
    if (!o) return;
    if (eng::Transform* p = o->transform().parent()) p->gameObject().SetActive(true);
}

bool TogglableUI::CurrentState() const {
    eng::Object* o = UIRect.get();
    if (!o) {
        eng::Log::Error("UI Canvas has not been set");
        return false;
    }
    // Inactive parents are not considered, so true alone does not mean the screen is visible.
    return o->activeSelf();
}
