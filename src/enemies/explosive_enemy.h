#pragma once
// Arms itself when the hero comes within its radius and explodes after a delay,
// whether or not the hero is still near; shot down, it explodes at once (after
// dropping its coin and counting the kill). The blast pushes bodies and hurts the hero.
#include <array>

#include "enemies/enemy.h"
#include "platform/core/task.h"

namespace eng {
class ClipAnimation;
class Collider;
}  // namespace eng

class ExplosiveEnemy : public Enemy {
public:
    static constexpr float kExplosionForce = 10.0f;

    float explosionRadius = 5.0f;  // arming distance and blast radius
    float explosionDamage = 50.0f;
    float explosionDelay = 1.2f;   // seconds from arming to blast
    // The warning visual: scaled to zero on each activation, shown when armed.
    eng::WeakRef<eng::ClipAnimation> explosionAnim;
    bool isExploding = false;  // armed
    float explosionTimer = 0.0f;
    std::array<eng::WeakRef<eng::Collider>, 20> colliders;

    void OnEnable() override;
    void Update() override;
    void Death() override;
    // The blast: effect, push, the hero's damage, back to the pool.
    void Explode();

private:
    eng::Task<> Countdown();
};
