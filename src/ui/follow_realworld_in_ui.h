#pragma once
// Keeps an on-screen element over a fixed point of the 3D world: after all
// per-frame work it moves its element to the main camera's screen position of
// `position`, at depth 0. Without a main camera the element stays where it is.
#include "platform/core/behaviour.h"
#include "platform/core/vector3.h"
#include "platform/core/weak_ref.h"
#include "platform/ui/rect_transform.h"

class FollowRealworldInUI : public eng::Behaviour {
public:
    eng::Vector3 position;                      // the world point to follow
    eng::WeakRef<eng::RectTransform> element;   // this object's rectangle when empty

protected:
    void LateUpdate() override;
};
