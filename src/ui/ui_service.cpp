/*
 * Walks the scene's screen list and activates or deactivates each root according to its type
 * flags. The switching methods work on copies of the list, whose weak references still lead to the
 * same root objects.
 */
#include "ui/ui_service.h"

// The pointer leads into TogglableUis itself, so it must not be kept across a change to that list.
TogglableUI* UIService::GetTogglableUIByType(UIType type) {
    for (TogglableUI& t : TogglableUis)
        if (t.CheckType(type)) return &t;
    return nullptr;
}

std::vector<TogglableUI> UIService::GetTogglableUIsByType(UIType type) const {
    std::vector<TogglableUI> out;
    for (const TogglableUI& t : TogglableUis)
        if (t.CheckType(type)) out.push_back(t);
    return out;
}

void UIService::LoadUIByType(UIType type) { LoadUIByType(type, false); }

void UIService::LoadUIByType(UIType type, bool enableParent) {
    // A copy: a screen's activation may change the list.
    for (const TogglableUI& t : GetTogglableUIsByType(type)) {
        t.Enable();
        if (enableParent) t.EnableParent();
    }
}

void UIService::LoadOnlyUIByType(UIType type) { LoadOnlyUIByType(type, false); }

void UIService::LoadOnlyUIByType(UIType type, bool enableParent) {
    std::vector<TogglableUI> list = TogglableUis;
    for (const TogglableUI& t : list) {
        // A match needs all requested bits but allows extra ones: a screen typed Game|Pause stays
        // shown when only Game is loaded.
        if (t.CheckType(type)) {
            t.Enable();
            if (enableParent) t.EnableParent();
        } else {
            t.Disable();
        }
    }
}

void UIService::UnLoadUIByType(UIType type) {
    for (const TogglableUI& t : GetTogglableUIsByType(type)) t.Disable();
}

void UIService::UnLoadAllUI() {
    std::vector<TogglableUI> list = TogglableUis;
    for (const TogglableUI& t : list) t.Disable();
}
