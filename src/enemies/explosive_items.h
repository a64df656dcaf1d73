#pragma once
// A thrown item that explodes on its first contact: the blast effect from the pool,
// damage to the hero when the body it touched is the hero, and the item is removed.
#include <array>
#include <cstdint>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"

namespace eng {
class Collider;
}

class ExplosiveItems : public eng::Behaviour {
public:
    float explosionRadius = 1.0f;
    std::string hitEffect = "Explosion";  // pool id of the blast effect
    int32_t damage = 10;
    // What threw it (an enemy kind), for the event log.
    std::string source = "thrown item";
    std::array<eng::WeakRef<eng::Collider>, 20> colliders;

    void OnCollisionEnter(const eng::Collision& collision) override;

    bool hasExploded() const { return exploded_; }

private:
    bool exploded_ = false;
};
