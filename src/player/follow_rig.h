#pragma once
// Two behaviours that copy one object's pose to their own: FollowRig every frame
// after all per-frame work, setPos once when it starts.
#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"

namespace eng {
class Object;
}

class FollowRig : public eng::Behaviour {
public:
    eng::WeakRef<eng::Object> target;
    void LateUpdate() override;
};

class setPos : public eng::Behaviour {
public:
    eng::WeakRef<eng::Object> target;
    void Start() override;
};
