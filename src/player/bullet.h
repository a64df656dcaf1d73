#pragma once
// A pooled bullet. Fired from a gun's muzzle, it flies straight at constant speed;
// every frame one ray along the path it just flew (plus a short look-ahead) finds
// what it hits (a piercing shot passes through a few enemies first). A hit damages an enemy or a chest, shows a hit effect from the pool
// (or explodes, for explosive bullets) and parks the bullet; so does running out of
// range, without an effect. The trail is a clone made 0.2 s into each flight and
// left behind to fade for 1 s when the flight ends.
//
//   [SECTION] Bullet           fields, Fire, flight, hit, explosion
//   [SECTION] ExplosiveBullet  explodes on a physics contact as well
#include <array>
#include <span>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/layers.h"
#include "platform/core/vector3.h"
#include "platform/core/weak_ref.h"
#include "platform/physics/physics_types.h"

class ObjectPool;
class Enemy;
namespace eng {
class Collider;
class Object;
}  // namespace eng

// [SECTION] Bullet

class Bullet : public eng::Behaviour {
public:
    static constexpr size_t kMaxColliders = 20;
    // The most enemies one shot may pass through.
    static constexpr int kMostPierced = 50;
    // How far past a pierced enemy's surface the flight goes on (inside its body).
    static constexpr float kPierceStep = 0.05f;
    static constexpr float kTrailDelay = 0.2f;
    static constexpr float kTrailFade = 1.0f;

    // This shot's final damage, range and speed.
    float Damage = 0.0f;
    float Range = 0.0f;
    float BulletSpeed = 0.0f;
    // Whether the damage roll of this shot was a critical hit (for the event log).
    bool critical = false;
    // The gun that fired it and the run's shares of `Damage` (for the event log).
    std::string gun;
    float upgradeBonus = 0.0f;
    float criticalBonus = 0.0f;
    float currentRange = 0.0f;
    // Pool ids of the effect on an enemy hit, and on any other hit and explosions.
    std::string hitEffectBlood;
    std::string hitEffect;
    // The trail cloned for each flight (no build function: no trail), placed at
    // trailLocalPosition in the bullet's frame.
    eng::Template trail;
    eng::Vector3 trailLocalPosition{};
    // Layers the hit ray tests (the hero's own layer should not be among them).
    eng::LayerMask effectLayers = eng::LayerMask::DefaultRaycastLayers();
    eng::WeakRef<::ObjectPool> ObjectPool;
    float maxRayDistance = 0.5f;
    bool explosive = false;
    // Enemies a shot passes through, each damaged once, before it stops at the next
    // (0: it stops at the first). Other hits stop it as always.
    int pierce = 0;
    float explosionRadius = 1.0f;
    float explosionForce = 10.0f;
    eng::WeakRef<eng::Object> currentTrail;
    std::array<eng::WeakRef<eng::Collider>, kMaxColliders> colliders{};

    void Awake() override;
    void Update() override;

    // Starts a flight from FirePosition along the bullet's forward axis.
    void Fire(eng::Vector3 FirePosition, float Range, float BulletSpeed, float Damage);
    // Ends the flight without a hit: trail released, back to the pool.
    void DisableBullet();

    void EnableTrail();
    void DisableTrail();
    void BulletHit(const eng::RaycastHit& hit);
    void Explosion();
    void GetHitEffect(const std::string& id);

protected:
    ::ObjectPool* Pool();
    // Pushes every body and damages every enemy among the first `count` colliders,
    // each enemy at most once and only while it is still in play.
    void ExplodeOver(std::span<const eng::WeakRef<eng::Collider>> found, float radius, float force);
    void ReturnToPool();
    // A hit on a live enemy that this shot may pass through: damaged once, and the
    // flight goes on from just inside it (a ray that starts inside a body does not
    // see it). False when the shot stops here.
    bool PierceThrough(const eng::RaycastHit& hit);
    // Hits a live enemy (a parked or dying one takes nothing) and logs the hit.
    void DamageEnemy(Enemy& enemy, const eng::Object& hitObject, const char* cause);

private:
    // This flight's: passes still allowed, and the enemies passed through (compared,
    // never followed: one body may carry several colliders).
    int piercesLeft_ = 0;
    std::array<const Enemy*, kMostPierced> pierced_{};
    size_t piercedCount_ = 0;
};

// [SECTION] ExplosiveBullet

class ExplosiveBullet : public Bullet {
public:
    float explosionRadius = 1.0f;
    float explosionForce = 10.0f;
    std::array<eng::WeakRef<eng::Collider>, kMaxColliders> colliders{};

    void OnCollisionEnter(const eng::Collision& collision) override;
};
