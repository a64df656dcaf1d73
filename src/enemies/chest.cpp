#include "enemies/chest.h"

#include "enemies/combat_helpers.h"
#include "enemies/object_pool.h"
#include "enemies/weighted_pick.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/presentation/animator.h"
#include "run/game_event_log.h"

namespace {

// The playing area's centre, or nullptr. A scene without one is reported once (per
// object pool, that is per level scene), and its chests simply never break by distance.
struct ZoneCache {
    eng::WeakRef<eng::Object> zone;
    eng::WeakRef<ObjectPool> reportedFor;
};

const eng::Object* Zone(eng::Engine& engine) {
    ZoneCache& cache = engine.Owned<ZoneCache>();
    eng::WeakRef<eng::Object>& zone = cache.zone;
    eng::WeakRef<ObjectPool>& reportedFor = cache.reportedFor;
    if (const eng::Object* z = zone.get(); z && !z->isPendingRemoval()) return z;
    eng::Object* found = engine.FindWithTag("Zone");
    zone = found;
    if (!found) {
        ObjectPool* pool = ObjectPool::Instance();
        if (!reportedFor || reportedFor.get() != pool) {
            reportedFor = pool;
            eng::Log::Error(
                "Chest: the scene has no object tagged \"Zone\" (the playing area's centre); chests stay "
                "wherever they are placed. Add a \"Zone\" object to the map");
        }
    }
    return found;
}

}  // namespace

void Chest::OnEnable() {
    Enemy::OnEnable();
    // A pool's new clone is activated once while it is built, at the template's pose and
    // before the pool holds it; only a chest the pool has placed is tested.
    if (ObjectPool* pool = ObjectPool::Instance(); pool && !pool->CanGetPooled(gameObject())) return;
    const eng::Object* zone = Zone(engine());
    if (zone && eng::Vector3::Distance(transform().position(), zone->transform().position()) > kZoneRadius) Death();
}

void Chest::AdditionalDamageHits() {
    if (eng::Animator* a = hitAnimator.get()) a->SetTrigger("Hit");
}

void Chest::Death() {
    if (!BeginDeath()) return;
    const eng::Vector3 position = transform().position();
    if (auto pick = WeightedPick(std::span<const ItemReg>(items)))
        combat::DropItem(items[*pick].item, position, transform().forward());
    if (destroyedObj.build) engine().Instantiate(destroyedObj, position, eng::Quaternion::identity());
    colliders.fill(nullptr);
    const int count = eng::Physics::OverlapSphereNonAlloc(position, kBlastRadius, colliders);
    for (int i = 0; i < count; ++i)
        if (eng::Collider* c = colliders[static_cast<size_t>(i)].get())
            if (eng::Rigidbody* body = c->attachedRigidbody())
                body->AddExplosionForce(kBlastForce, position, kBlastRadius);
    GameEventLog::Emit("chest_broken", {{"kind", kind}});
    DestroyEnemy();
}
