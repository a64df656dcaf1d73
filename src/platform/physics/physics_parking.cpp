// [SECTION] Parking: a pooled body's colliders wait in the world, outside every pair and query
#include "platform/physics/physics_world_parts.h"

#include "platform/physics/rigidbody.h"

namespace eng {

using detail::ColliderProxy;
using detail::FromBt;
using detail::ProxyKind;
using detail::ProxyOf;
using detail::ToBt;
using detail::ReadOffset;
using detail::ReadPose;
using detail::WakeSleepersAround;

namespace {

// A parked proxy's box: a spot of its own far below the map, so parked proxies
// overlap nothing, not even each other.
void ParkingBox(unsigned long long serial, btVector3& lo, btVector3& hi) {
    // Serials wrap at 200000, so x stays below 1.8 million, where neighbouring floats are at most
    // 0.125 apart and the unit box keeps its size. Serial 200003 takes slot 3, x = 1000012.
    const float x = 1.0e6f + 4.0f * static_cast<float>(serial % 200000ull);
    lo = btVector3(x, -1.0e6f, 0.0f);
    hi = lo + btVector3(1.0f, 1.0f, 1.0f);
}

}  // namespace

void PhysicsWorld::Park(ColliderProxy& p) {
    Impl& im = *impl_;
    // Done first, while the broadphase still holds the proxy at its old place.
    WakeSleepersAround(im.broadphase, *p.object);
    TrackStatic(p, -1);
    // The body may be destroyed while its collider is parked, so Unpark compares through this weak
    // reference, not p.body.
    p.parkedBody = WeakRef<Rigidbody>(p.body);
    if (p.kind == ProxyKind::Body) {
        btRigidBody* b = p.rigid();
        b->setLinearVelocity(btVector3(0, 0, 0));
        b->setAngularVelocity(btVector3(0, 0, 0));
        b->clearForces();
        if (p.body->primary_ == &p) p.body->primary_ = nullptr;
        // The last body fills the gap: with five listed and bodyIndex 1, entry 4 moves to 1 and
        // learns its new index.
        size_t bi = p.bodyIndex;
        im.bodies[bi] = im.bodies.back();
        im.bodies[bi]->bodyIndex = bi;
        im.bodies.pop_back();
    }
    // Not simulated, not in any new pair (filter 0), out of every query's way.
    p.object->forceActivationState(DISABLE_SIMULATION);
    if (btBroadphaseProxy* h = p.object->getBroadphaseHandle()) {
        h->m_collisionFilterGroup = 0;
        h->m_collisionFilterMask = 0;
        btVector3 lo, hi;
        ParkingBox(p.serial, lo, hi);
        im.broadphase.setAabb(h, lo, hi, &im.dispatcher);
    }
    im.dirty.Drop(p);
    p.parked = true;
    // GatherContacts compares epochs, so a pair parked and back between two steps still counts as
    // ended.
    ++p.epoch;
    ++parkedCount_;
}

// On false the proxy is still parked and untouched, and AddCollider replaces it.
bool PhysicsWorld::Unpark(ColliderProxy& p) {
    Collider& c = *p.collider;
    Rigidbody* rb = c.attachedRigidbody();
    if (rb && rb->isPendingRemoval()) rb = nullptr;
    bool same = p.parkedBody.get() == rb;
    if (same && rb) {
        const bool offset = &rb->gameObject() != &c.gameObject();
        // A body shape returns only if no other collider became primary meanwhile; a follower only
        // once its primary is back.
        if (p.kind == ProxyKind::Body)
            same = !rb->primary_ && p.offset == offset && p.kinematic == rb->isKinematic_;
        else
            same = p.kind == ProxyKind::Follower && rb->primary_ && !rb->primary_->parked;
    } else if (same) {
        // A body that is gone also matches a null rb here, so only a proxy parked as static may
        // pass.
        same = p.kind == ProxyKind::Static;
    }
    if (!same) return false;

    Impl& im = *impl_;
    p.parked = false;
    --parkedCount_;
    p.parkedBody = nullptr;
    // Kept before ReadPose overwrites it, since a new scale needs a new shape.
    const Vector3 scale = p.scale;
    ReadPose(p);
    if (!(scale == p.scale)) p.changed = true;
    if (p.kind == ProxyKind::Body) {
        p.body = rb;
        rb->primary_ = &p;
        rb->world_ = this;
        ReadOffset(p);
    }
    btTransform pose = p.ShapePose();
    p.object->setWorldTransform(pose);
    p.object->setInterpolationWorldTransform(pose);
    // Filters and pose come back before ApplyBody, which may re-enter the object into the
    // broadphase with them.
    if (btBroadphaseProxy* h = p.object->getBroadphaseHandle()) {
        h->m_collisionFilterGroup = static_cast<int>(1u << p.layer);
        h->m_collisionFilterMask = static_cast<int>(matrix_[static_cast<size_t>(p.layer)]);
    }
    if (btRigidBody* b = p.rigid()) {
        ApplyBody(p);  // settings changed while parked apply now
        b->setLinearVelocity(ToBt(rb->velocity_));
        b->setAngularVelocity(ToBt(rb->angularVelocity_));
        p.bodyIndex = im.bodies.size();
        im.bodies.push_back(&p);
    } else {
        // Forced, because Bullet's setActivationState won't leave DISABLE_SIMULATION.
        p.object->forceActivationState(p.kind == ProxyKind::Follower ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    }
    im.world.updateSingleAabb(p.object.get());
    TrackStatic(p, +1);
    if (p.changed) RebuildShape(p);
    return true;
}

}  // namespace eng
