#pragma once
// A prop over the hero's head (a tree's canopy) thins out while he stands under it,
// so he and whatever comes at him stay in view, and fills in again when he leaves.
#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"
#include "platform/render/visual.h"

class CanopyFade : public eng::Behaviour {
public:
    eng::WeakRef<eng::Visual> visual;
    float radius = 2.0f;   // reach round the prop's centre on the ground, metres
    float fadedTo = 0.7f;  // the visual's fade while the hero is under it
    float speed = 4.0f;    // fade per second, either way

protected:
    void Update() override;

private:
    eng::Object* Hero();
    eng::WeakRef<eng::Object> hero_;
};
