#pragma once
// Switches the screens of a scene by type. "Load" shows the matching screens and
// leaves the others; "load only" walks the list in order, showing each matching
// screen and hiding each other one (so hiding and showing interleave in list
// order). Showing and hiding are the activation of a screen's root object and
// take effect before the call returns.
#include <vector>

#include "platform/core/behaviour.h"
#include "ui/togglable_ui.h"
#include "ui/ui_type.h"

class UIService : public eng::Behaviour {
public:
    // Every switchable screen of the scene, in scene order.
    std::vector<TogglableUI> TogglableUis;

    // The first matching screen in list order, or nullptr.
    TogglableUI* GetTogglableUIByType(UIType type);
    // Every matching screen in list order (a fresh list).
    std::vector<TogglableUI> GetTogglableUIsByType(UIType type) const;

    void LoadUIByType(UIType type);
    void LoadUIByType(int type) { LoadUIByType(static_cast<UIType>(type)); }
    void LoadUIByType(UIType type, bool enableParent);
    void LoadOnlyUIByType(UIType type);
    void LoadOnlyUIByType(int type) { LoadOnlyUIByType(static_cast<UIType>(type)); }
    void LoadOnlyUIByType(UIType type, bool enableParent);
    void UnLoadUIByType(UIType type);
    void UnLoadUIByType(int type) { UnLoadUIByType(static_cast<UIType>(type)); }
    void UnLoadAllUI();
};
