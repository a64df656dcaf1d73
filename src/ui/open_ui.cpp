/*
 * Flips a flag and shows or hides the panel to match.
 */
#include "ui/open_ui.h"

#include "platform/core/object.h"

void OpenUI::OpenClose() {
    if (eng::Object* p = panel.get()) p->SetActive(!_switch);
    _switch = !_switch;
}
