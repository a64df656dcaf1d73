/*
 * Two paths end in Explode: Update arms the enemy and starts Countdown, which runs across frames,
 * while Death gets there at once. Each path goes on only if BeginDeath returns true. The
 * isExploding flag spans arming to the end of the blast and keeps Update from starting a second
 * countdown.
 */
#include "enemies/explosive_enemy.h"

#include "enemies/combat_helpers.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/core/random.h"
#include "platform/presentation/clip_animation.h"
#include "run/state_manager.h"

void ExplosiveEnemy::OnEnable() {
    Enemy::OnEnable();
    if (eng::ClipAnimation* a = explosionAnim.get()) a->transform().SetLocalScale(eng::Vector3::zero());
}

void ExplosiveEnemy::Update() {
    if (isExploding || !HasPlayer()) return;
    if (eng::Vector3::Distance(transform().position(), PlayerPosition()) <= explosionRadius) {
        // Set before the routine starts, so Update returns early from the next frame on.
        isExploding = true;
        StartRoutine(Countdown());
    }
}

eng::Task<> ExplosiveEnemy::Countdown() {
    explosionTimer = 0.0f;
    if (eng::ClipAnimation* a = explosionAnim.get()) {
        // What the warning clip shows from its first frame.
        a->transform().SetLocalScale(eng::Vector3::one());
        a->Stop();
        a->Play();
    }
    // Frame times are summed, so the blast can come late: with a delay of 1.2 and frames of 0.5
    // the sum goes 0.5, 1.0, 1.5 before the loop ends.
    while (explosionTimer < explosionDelay) {
        explosionTimer += eng::Time::deltaTime();
        co_await eng::NextFrame{};
    }
    // The distance is not tested again: the blast comes even if the hero ran off.
    if (BeginDeath()) Explode();
}

void ExplosiveEnemy::Explode() {
    colliders.fill(nullptr);
    const eng::Vector3 position = transform().position();
    combat::SpawnEffect("Explosion", position + eng::Vector3::up(), eng::Quaternion::identity(), gameObject().name());
    // The array has 20 slots, so one blast reaches at most 20 colliders.
    const int count = eng::Physics::OverlapSphereNonAlloc(position, explosionRadius, colliders);
    bool heroHit = false;
    for (int i = 0; i < count; ++i) {
        eng::Collider* c = colliders[static_cast<size_t>(i)].get();
        if (!c) continue;
        if (eng::Rigidbody* body = c->attachedRigidbody())
            body->AddExplosionForce(kExplosionForce, position, explosionRadius);
        // The hero's own collider (on the object that carries the controller), once per
        // blast however many of its colliders are reached.
        if (!heroHit && c->gameObject().CompareTag("Player") && &c->gameObject() == combat::Hero()) {
            heroHit = true;
            if (StateManager* run = StateManager::Instance()) run->TakeDamage(explosionDamage, kind);
        }
    }
    DestroyEnemy();
    combat::PlaySound("EnemyExplosion");
    isExploding = false;
}

void ExplosiveEnemy::Death() {
    if (!BeginDeath()) return;
    // The coin drop and the kill count belong to this path; Countdown calls neither.
    if (DropCoin) DropCoinItem(eng::Vector3::up() * eng::Random::Range(10.0f, 12.0f), true);
    CountKill();
    combat::PlaySound("EnemyDead");
    Explode();
}
