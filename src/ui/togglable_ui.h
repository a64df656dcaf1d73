#pragma once
// One switchable screen of a scene: its root object and the screen types it
// belongs to.
#include "platform/core/object.h"
#include "platform/core/weak_ref.h"
#include "ui/ui_type.h"

struct TogglableUI {
    eng::WeakRef<eng::Object> UIRect;
    UIType Types = UIType::None;

    // True when every bit of `type` is set in Types (so None matches every screen).
    bool CheckType(UIType type) const { return (type & ~Types) == UIType::None; }
    // Activate / deactivate the root, when it is set and still exists.
    void Enable() const;
    void Disable() const;
    // Activate the root's parent object, when there is one.
    void EnableParent() const;
    // Whether the root itself is active; a missing root logs "UI Canvas has not been set".
    bool CurrentState() const;
};
