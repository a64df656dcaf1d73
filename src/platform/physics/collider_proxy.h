#pragma once
// Internal to platform/physics: the Bullet side of one collider. Only the physics
// .cpp files include this header (it brings in Bullet).
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "platform/core/quaternion.h"
#include "platform/core/transform.h"
#include "platform/core/vector3.h"
#include "platform/core/weak_ref.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace eng {
class Rigidbody;
}

namespace eng::detail {

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

enum class ProxyKind {
    Static,    // no rigid body: placed by its transform, never simulated
    Follower,  // part of a body that is not its primary shape: follows the transform
    Body,      // the primary shape of a rigid body (the object is a btRigidBody)
};

struct ColliderProxy;

// The proxies whose transforms changed since the last sync, in the order they
// changed: a sync costs O(what moved), not O(colliders).
struct DirtyList {
    std::vector<ColliderProxy*> items;  // nullptr: left the world since it was queued
    const ColliderProxy* muted = nullptr;  // a body writing its own pose back after a step
    void Add(ColliderProxy& p);
    void Drop(ColliderProxy& p);
};

struct ColliderProxy final : TransformObserver {
    Collider* collider = nullptr;
    Rigidbody* body = nullptr;  // the attached body (Follower, Body)
    ProxyKind kind = ProxyKind::Static;
    bool trigger = false;
    unsigned long long serial = 0;
    size_t index = 0;      // in the world's proxy list
    size_t bodyIndex = 0;  // in the world's body list (Body only)
    Collider::Geometry geometry;  // scaled
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // a btRigidBody for Body
    bool changed = false;                       // shape or trigger flag changed: rebuild at sync
    // Static and in the world: its leaf in the world's tree of static colliders, which
    // answers queries that can only meet static colliders without walking the crowd.
    btDbvtNode* staticLeaf = nullptr;

    // The sync queue (see DirtyList).
    DirtyList* dirty = nullptr;
    bool queued = false;
    size_t dirtyIndex = 0;

    // Parked: its object was deactivated (a pooled enemy). The Bullet objects stay in
    // the world, out of every pair and query, until the object comes back.
    bool parked = false;
    unsigned epoch = 0;               // bumped at every park: a pair across it is a new pair
    WeakRef<Rigidbody> parkedBody;    // the body it belonged to when parked
    bool kinematic = false;           // as last applied to the Bullet body
    // A dynamic body's upright shape (sphere, or capsule along y) that moves only in the
    // ground plane and cannot tip: on a crowd layer it keeps apart from its kind by the
    // world's own pass instead of Bullet's contacts (see PhysicsWorld::SetCrowdLayer).
    bool planarWalker = false;

    // The transform as last synced.
    unsigned version = 0;
    bool rooted = true;
    int layer = 0;
    Vector3 position{};
    Quaternion rotation{};
    Vector3 scale{1, 1, 1};
    // Body shape on a child object: the collider object's pose in the body object's frame.
    bool offset = false;
    Vector3 offsetPosition{};
    Quaternion offsetRotation{};

    // Step bookkeeping for bodies.
    Vector3 preStepVelocity{};
    btVector3 restoreLinear{0, 0, 0};
    btVector3 restoreAngular{0, 0, 0};
    bool restoreAfterStep = false;
    bool movedKinematic = false;

    void OnTransformChanged() override {
        if (dirty && dirty->muted != this) dirty->Add(*this);
    }

    btRigidBody* rigid() const { return kind == ProxyKind::Body ? static_cast<btRigidBody*>(object.get()) : nullptr; }
    // Shape origin in world space: object pose with the scaled centre applied.
    btTransform ShapePose() const {
        Vector3 o = position + rotation * geometry.center;
        return btTransform(ToBt(rotation), ToBt(o));
    }
};

inline void DirtyList::Add(ColliderProxy& p) {
    if (p.queued) return;
    p.queued = true;
    p.dirtyIndex = items.size();
    items.push_back(&p);
}

inline void DirtyList::Drop(ColliderProxy& p) {
    if (!p.queued) return;
    items[p.dirtyIndex] = nullptr;
    p.queued = false;
}

inline ColliderProxy* ProxyOf(const btCollisionObject* o) {
    return o ? static_cast<ColliderProxy*>(o->getUserPointer()) : nullptr;
}

}  // namespace eng::detail
