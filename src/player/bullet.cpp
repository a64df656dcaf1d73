#include "player/bullet.h"

#include <algorithm>
#include <span>

#include "enemies/enemy.h"
#include "enemies/object_pool.h"
#include "platform/core/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/presentation/particle_effect.h"
#include "run/game_event_log.h"

namespace {

constexpr const char* kTrailInvocation = "EnableTrail";

// The enemy a hit object stands for: on the object itself, else on the body it
// moves with (an enemy whose collider sits on a child).
Enemy* EnemyOf(const eng::Object& o) {
    if (auto* e = o.GetComponent<Enemy>()) return e;
    if (auto* c = o.GetComponent<eng::Collider>())
        if (auto* rb = c->attachedRigidbody()) return rb->gameObject().GetComponent<Enemy>();
    return nullptr;
}


}  // namespace

// [SECTION] Bullet

void Bullet::Awake() { EnableTrail(); }

::ObjectPool* Bullet::Pool() {
    if (!ObjectPool) ObjectPool = ::ObjectPool::Instance();
    return ObjectPool.get();
}

void Bullet::Fire(eng::Vector3 FirePosition, float range, float speed, float damage) {
    transform().SetPosition(FirePosition);
    currentRange = 0.0f;
    Range = range;
    BulletSpeed = speed;
    Damage = damage;
    piercesLeft_ = pierce;
    piercedCount_ = 0;
    CancelInvoke(kTrailInvocation);
    Invoke(kTrailInvocation, kTrailDelay, [this] { EnableTrail(); });
}

void Bullet::Update() {
    const float step = BulletSpeed * eng::Time::deltaTime();
    currentRange += step;
    if (currentRange >= Range) {
        DisableBullet();
        return;
    }
    const eng::Vector3 from = transform().position();
    const eng::Vector3 forward = transform().forward();
    transform().SetPosition(from + forward * step);
    // Along the whole path of this frame and a little beyond: a fast bullet (or a
    // long frame) would otherwise step over a thin target or land inside one, where
    // a ray starting inside misses it.
    eng::RaycastHit hit;
    if (!eng::Physics::Raycast(from, forward, hit, step + maxRayDistance, effectLayers,
                               eng::QueryTriggerInteraction::Ignore))
        return;
    if (!explosive && PierceThrough(hit)) return;
    transform().SetPosition(hit.point);
    if (explosive)
        Explosion();
    else
        BulletHit(hit);
    DisableTrail();
    ReturnToPool();
}

bool Bullet::PierceThrough(const eng::RaycastHit& hit) {
    if (piercesLeft_ <= 0) return false;
    eng::Object* o = hit.gameObject.get();
    if (!o || !o->CompareTag("Enemy")) return false;
    Enemy* enemy = EnemyOf(*o);
    if (!enemy || !enemy->IsLive()) return false;
    const auto end = pierced_.begin() + static_cast<std::ptrdiff_t>(piercedCount_);
    if (std::find(pierced_.begin(), end, enemy) == end) {
        BulletHit(hit);
        pierced_[piercedCount_++] = enemy;
        --piercesLeft_;
    }
    transform().SetPosition(hit.point + transform().forward() * kPierceStep);
    return true;
}

void Bullet::DisableBullet() {
    DisableTrail();
    ReturnToPool();
}

void Bullet::ReturnToPool() {
    // A trail still due for this flight would be made on the parked bullet and
    // orphaned by the next flight's.
    CancelInvoke(kTrailInvocation);
    if (::ObjectPool* pool = Pool())
        pool->Pool(gameObject());
    else
        gameObject().SetActive(false);
}

void Bullet::EnableTrail() {
    if (!trail.build) return;
    // One trail per flight: a trail still attached is let go first.
    DisableTrail();
    eng::Object& clone = engine().Instantiate(trail, transform().TransformPoint(trailLocalPosition),
                                              transform().rotation(), &gameObject());
    clone.SetActive(true);
    currentTrail = &clone;
}

void Bullet::DisableTrail() {
    eng::Object* t = currentTrail.get();
    currentTrail = nullptr;
    if (!t || t->isPendingRemoval()) return;
    t->transform().SetParent(nullptr, true);
    engine().Destroy(*t, kTrailFade);
}

void Bullet::DamageEnemy(Enemy& enemy, const eng::Object& hitObject, const char* cause) {
    if (!enemy.IsLive()) return;
    enemy.TakeDamageFrom(Damage, cause);
    GameEventLog::Emit("bullet_hit", {{"target", hitObject.name()},
                                      {"damage", Damage},
                                      {"critical", critical},
                                      {"gun", gun},
                                      {"upgrade_bonus", upgradeBonus},
                                      {"critical_bonus", criticalBonus}});
}

void Bullet::BulletHit(const eng::RaycastHit& hit) {
    eng::Object* o = hit.gameObject.get();
    if (!o) return;
    Enemy* enemy = EnemyOf(*o);
    if (o->CompareTag("Enemy")) {
        GetHitEffect(hitEffectBlood);
        if (enemy) DamageEnemy(*enemy, *o, "bullet");
    } else {
        GetHitEffect(hitEffect);
        if (enemy && o->CompareTag("Chest")) DamageEnemy(*enemy, *o, "bullet");
    }
}

void Bullet::Explosion() {
    colliders.fill(nullptr);
    const int n = eng::Physics::OverlapSphereNonAlloc(transform().position(), explosionRadius, colliders,
                                                      eng::LayerMask::Everything());
    ExplodeOver(std::span(colliders).first(static_cast<size_t>(n)), explosionRadius, explosionForce);
    GetHitEffect(hitEffect);
}

void Bullet::ExplodeOver(std::span<const eng::WeakRef<eng::Collider>> found, float radius, float force) {
    // Gathered before any damage: the first hit may kill an enemy and park it, and
    // an enemy may own several of the colliders. Each enemy is damaged once, and
    // only while it is live and still inside the blast.
    std::array<const Enemy*, kMaxColliders> damaged{};
    size_t damagedCount = 0;
    const eng::Vector3 centre = transform().position();
    for (const auto& ref : found) {
        eng::Collider* c = ref.get();
        if (!c || !c->gameObject().activeInHierarchy()) continue;
        if (eng::Rigidbody* rb = c->attachedRigidbody()) rb->AddExplosionForce(force, centre, radius);
        Enemy* enemy = EnemyOf(c->gameObject());
        if (!enemy || !enemy->IsLive()) continue;
        // A death earlier in this blast may have sent an enemy back to the pool and
        // out again somewhere else: only one still inside the blast is hit.
        if (eng::Vector3::Distance(c->ClosestPoint(centre), centre) > radius + 1e-4f) continue;
        const auto end = damaged.begin() + static_cast<std::ptrdiff_t>(damagedCount);
        if (std::find(damaged.begin(), end, enemy) != end || damagedCount == damaged.size()) continue;
        damaged[damagedCount++] = enemy;
        DamageEnemy(*enemy, c->gameObject(), "explosion");
    }
}

void Bullet::GetHitEffect(const std::string& id) {
    if (id.empty()) return;
    ::ObjectPool* pool = Pool();
    if (!pool) return;
    pool->GetPoolObject(id, transform().position(), eng::Quaternion::LookRotation(transform().forward()));
}

// [SECTION] ExplosiveBullet

void ExplosiveBullet::OnCollisionEnter(const eng::Collision&) {
    colliders.fill(nullptr);
    const int n = eng::Physics::OverlapSphereNonAlloc(transform().position(), explosionRadius, colliders,
                                                      eng::LayerMask::Everything());
    ExplodeOver(std::span(colliders).first(static_cast<size_t>(n)), explosionRadius, explosionForce);
    if (n <= 0) return;
    GetHitEffect(hitEffect);
    CancelInvoke(kTrailInvocation);
    if (::ObjectPool* pool = Pool()) pool->Pool(gameObject().name());
    if (eng::Object* t = currentTrail.get())
        if (auto* tr = t->GetComponent<eng::Trail>()) tr->emitting = false;
}
