#include "enemies/explosive_items.h"

#include "enemies/combat_helpers.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "run/state_manager.h"

void ExplosiveItems::OnCollisionEnter(const eng::Collision& collision) {
    // Several contacts can begin in one step (the ground and the hero); the item is
    // already on its way out after the first.
    if (exploded_) return;
    colliders.fill(nullptr);
    const eng::Vector3 position = transform().position();
    if (eng::Physics::OverlapSphereNonAlloc(position, explosionRadius, colliders) < 1) return;
    exploded_ = true;
    combat::SpawnEffect(hitEffect, position, eng::Quaternion::LookRotation(transform().forward()), gameObject().name());
    const eng::Object* touched = collision.rigidbody ? &collision.rigidbody->gameObject() : collision.gameObject.get();
    if (touched && touched->CompareTag("Player"))
        if (StateManager* run = StateManager::Instance()) run->TakeDamage(static_cast<float>(damage), source);
    engine().Destroy(gameObject());
}
