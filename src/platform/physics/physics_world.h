#pragma once
// The physics world of one engine: a Bullet world behind an EngineSystem. Bullet
// stays inside physics_world.cpp; nothing here names a Bullet type.
//
// One PhysicsStep (every 0.02 s of scaled time, none at time scale 0):
//   1. transforms changed by game code since the last sync move their colliders and
//      bodies (a teleport), layer and shape changes are applied;
//   2. pending MovePosition/MoveRotation targets and forces are applied;
//   3. Bullet advances one step of exactly `fixedDelta`;
//   4. every moving body writes its pose to its object's transform;
//   5. touching pairs are gathered and compared with the last step's, and the
//      enter/stay/exit calls are delivered (see src/platform/physics/README.md for the order).
// Queries sync first the colliders whose transforms changed since the last sync
// (each collider watches its transform), so a query after one move costs O(1).
// A collider whose object is deactivated with its body (a pooled enemy) is parked:
// its Bullet objects stay in the world, outside every pair and query, and come back
// as they were when the object is activated again.
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/core/engine.h"
#include "platform/core/layers.h"
#include "platform/physics/physics_types.h"

namespace eng {

class Collider;
class Rigidbody;
namespace detail {
struct ColliderProxy;
}

class PhysicsWorld : public EngineSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    // The engine's world, added on first use.
    static PhysicsWorld& Of(Engine& engine);

    void PhysicsStep(float fixedDelta) override;

    // [SECTION] Settings
    Vector3 gravity() const { return gravity_; }
    void SetGravity(Vector3 g);
    bool queriesHitTriggers() const { return queriesHitTriggers_; }
    void SetQueriesHitTriggers(bool on) { queriesHitTriggers_ = on; }
    // The collision matrix: whether colliders on layers a and b touch (symmetric;
    // every pair touches by default).
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;
    uint32_t LayerCollisionMask(int layer) const { return matrix_[static_cast<size_t>(layer & 31)]; }
    // A crowd layer: its planar walkers (dynamic bodies without gravity, FreezePositionY
    // and rotation frozen about x and z, an upright capsule or a sphere) are kept apart
    // from each other by one cheap pass per step over a grid (their contact velocity
    // taken out, their overlap pushed apart, shared by mass) instead of Bullet's
    // contacts, and such pairs report no contact calls. They collide with everything
    // else (walls, kinematic bodies, other layers) as before.
    void SetCrowdLayer(int layer, bool on = true);
    bool IsCrowdLayer(int layer) const { return layer >= 0 && layer < 32 && (crowdLayers_ >> layer) & 1u; }

    // [SECTION] Queries (main thread, any time)
    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance, LayerMask mask,
                 QueryTriggerInteraction triggers);
    int OverlapSphere(Vector3 center, float radius, std::span<WeakRef<Collider>> results, LayerMask mask,
                      QueryTriggerInteraction triggers);
    // True when no collider of `mask` (triggers too) has its box within `radius` of
    // `center`, asked of the static colliders only; false whenever the mask holds a
    // collider that belongs to a body (those it cannot tell cheaply). A walker that
    // stays well inside such a clear ball needs no obstacle ray.
    bool StaticsClearWithin(Vector3 center, float radius, LayerMask mask);
    // Applies pending transform, layer and shape changes now.
    void SyncTransforms();

    // [SECTION] Statistics
    // Colliders in the world (parked ones not counted).
    size_t colliderCount() const;
    size_t touchingPairCount() const;
    // Bullet objects made since the world began: a parked collider that comes back
    // makes none.
    size_t bulletObjectsMade() const { return bulletObjectsMade_; }

private:
    friend class Collider;
    friend class Rigidbody;
    struct Impl;

    void AddCollider(Collider& c);
    // The collider's OnDisable: parks it when its whole body is being deactivated,
    // else removes it.
    void DisableCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void Park(detail::ColliderProxy& p);
    // Brings a parked proxy back; false when what it was part of changed meanwhile.
    bool Unpark(detail::ColliderProxy& p);
    void SyncProxy(detail::ColliderProxy& p);
    void PurgeRemovedPairs() const;
    void Reattach(Collider& c);
    void ColliderChanged(Collider& c);
    void AttachBody(Rigidbody& rb);
    void DetachBody(Rigidbody& rb);
    void BodyChanged(Rigidbody& rb);
    void ApplyBody(detail::ColliderProxy& p);
    void RebuildShape(detail::ColliderProxy& p);
    bool InCrowd(const detail::ColliderProxy& p) const;
    // Marks the proxy's Bullet object as a crowd walker (or not) for the pair filter,
    // as its body, layer and the crowd layers now say.
    void RefreshCrowdMark(detail::ColliderProxy& p) const;
    // Before Bullet's step: one-step velocities that keep the crowd's walkers apart.
    void SeparateCrowd(float fixedDelta);
    // The static tree and the per-layer count of moving colliders follow a proxy that
    // enters the world (+1), leaves it (-1) or changes its box or layer (0).
    void TrackStatic(detail::ColliderProxy& p, int change);
    // No collider on any layer of `mask` is a body or part of one: the static tree holds
    // every collider a query with this mask can meet.
    bool OnlyStaticsIn(LayerMask mask) const;
    void GatherContacts();
    void DeliverContacts();
    template <class F>
    static void ForEachReceiver(Collider& c, Rigidbody* rb, F&& f);
    bool ResolveTriggers(QueryTriggerInteraction q) const {
        return q == QueryTriggerInteraction::UseGlobal ? queriesHitTriggers_ : q == QueryTriggerInteraction::Collide;
    }

    std::unique_ptr<Impl> impl_;
    std::array<uint32_t, 32> matrix_{};
    Vector3 gravity_{0.0f, -9.81f, 0.0f};
    bool queriesHitTriggers_ = true;
    uint32_t crowdLayers_ = 0;
    size_t parkedCount_ = 0;
    size_t bulletObjectsMade_ = 0;
};

// Queries and settings of the current engine's physics world, as game code calls them.
namespace Physics {
// The closest hit along the ray within `maxDistance` (the direction is normalised;
// a zero direction or a distance <= 0 hits nothing). Rays starting inside a
// collider do not hit it.
bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = INFINITY,
             LayerMask mask = LayerMask::DefaultRaycastLayers(),
             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = INFINITY,
             LayerMask mask = LayerMask::DefaultRaycastLayers(),
             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
// Colliders touching or inside the sphere, in ascending creation order (collider
// serial), at most results.size() of them: the first ones in that order. Slots past
// the returned count are left as they were.
int OverlapSphereNonAlloc(Vector3 center, float radius, std::span<WeakRef<Collider>> results,
                          LayerMask mask = LayerMask::Everything(),
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
// See PhysicsWorld::StaticsClearWithin.
bool StaticsClearWithin(Vector3 center, float radius, LayerMask mask);
void IgnoreLayerCollision(int a, int b, bool ignore = true);
bool GetIgnoreLayerCollision(int a, int b);
Vector3 gravity();
void SetGravity(Vector3 g);
void SyncTransforms();
}  // namespace Physics

}  // namespace eng
