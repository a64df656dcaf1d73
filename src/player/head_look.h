#pragma once
// Turns the hero's head towards the enemy a hand picked last: the head's aim point
// glides to 1 unit above the target and the head constraint's weight rises to 1;
// without a target the weight falls back to 0 and the point stays. The first
// instance wins.
#include "platform/core/behaviour.h"
#include "platform/core/single_instance.h"
#include "platform/core/weak_ref.h"

namespace eng {
class AimConstraint;
class Object;
}  // namespace eng

class HeadLook : public eng::Behaviour, public eng::SingleInstance<HeadLook> {
public:
    // What the head aims at.
    eng::WeakRef<eng::Object> pointer;
    // The enemy to look at, or none. One that has gone back to the pool (inactive)
    // counts as none.
    eng::WeakRef<eng::Object> target;
    eng::WeakRef<eng::AimConstraint> headConatraint;

    void Awake() override;
    void Update() override;
};
