// [SECTION] Sync: transforms changed by game code move their colliders
#include "platform/physics/physics_world_parts.h"

#include "platform/physics/rigidbody.h"

namespace eng {

using detail::ColliderProxy;
using detail::FromBt;
using detail::ProxyKind;
using detail::ProxyOf;
using detail::ToBt;
using detail::MakeShape;
using detail::ReadOffset;
using detail::WakeSleepersAround;

// Carries changes of transform, layer and shape into Bullet. SyncTransforms drains the queue, and
// SyncProxy compares each unparked collider with the values cached in its proxy, touching Bullet
// only where they differ or a rebuild is due. TrackStatic keeps two records in step: a tree of
// static boxes and a count per layer of the other colliders. OnlyStaticsIn reads the counts, so a
// query can tell when the tree alone is enough.
void PhysicsWorld::SyncTransforms() {
    auto& items = impl_->dirty.items;
    // Index loop: a layer change re-adds Bullet entries but queues nothing new.
    for (size_t i = 0; i < items.size(); ++i) {
        ColliderProxy* p = items[i];
        if (!p) continue;
        p->queued = false;
        if (!p->parked) SyncProxy(*p);
    }
    items.clear();
}

void PhysicsWorld::SyncProxy(ColliderProxy& p) {
    auto& w = impl_->world;
    Collider& c = *p.collider;
    Transform& t = c.transform();
    bool moved;
    bool rooted = t.parent() == nullptr;
    Vector3 pos, scale;
    Quaternion rot;
    // The version number decides only for a transform without a parent both now and at the last
    // sync; otherwise the world pose is compared. Here pos, rot and scale stay unset when nothing
    // moved, so they may be used only under moved.
    if (rooted && p.rooted) {
        moved = t.version() != p.version;
        if (moved) {
            pos = t.localPosition();
            rot = t.localRotation();
            scale = t.localScale();
        }
    } else {
        pos = t.position();
        rot = t.rotation();
        scale = t.lossyScale();
        moved = !(pos == p.position) || !(rot == p.rotation) || !(scale == p.scale);
    }
    int layer = c.gameObject().layer();
    if (layer != p.layer) {
        // Must run under the old layer: a moving collider going from 8 to 9 lowers the count of 8
        // first, then raises that of 9.
        TrackStatic(p, -1);
        p.layer = layer;
        RefreshCrowdMark(p);
        TrackStatic(p, +1);
        if (btBroadphaseProxy* h = p.object->getBroadphaseHandle()) {
            WakeSleepersAround(impl_->broadphase, *p.object);
            // The filter bits are set before the refresh, because Bullet makes the new entry from
            // them.
            h->m_collisionFilterGroup = static_cast<int>(1u << layer);
            h->m_collisionFilterMask = static_cast<int>(matrix_[static_cast<size_t>(layer)]);
            w.refreshBroadphaseProxy(p.object.get());
        }
    }
    if (moved) {
        p.rooted = rooted;
        p.version = t.version();
        p.position = pos;
        p.rotation = rot;
        ReadOffset(p);
        if (!(scale == p.scale)) {
            p.scale = scale;
            p.changed = true;
        }
    }
    if (p.changed) {
        RebuildShape(p);
        moved = true;
    }
    if (!moved) return;
    btTransform pose = p.ShapePose();
    p.object->setWorldTransform(pose);
    // Bullet derives a kinematic body's velocity from the gap between these two poses, so setting
    // both makes this a teleport without speed.
    p.object->setInterpolationWorldTransform(pose);
    if (btRigidBody* b = p.rigid()) b->activate(true);
    w.updateSingleAabb(p.object.get());
    TrackStatic(p, 0);
}

void PhysicsWorld::RebuildShape(ColliderProxy& p) {
    p.changed = false;
    auto& w = impl_->world;
    int group = static_cast<int>(1u << p.layer);
    int mask = static_cast<int>(matrix_[static_cast<size_t>(p.layer)]);
    p.trigger = p.collider->isTrigger();
    p.geometry = p.collider->geometry();
    auto shape = MakeShape(p.geometry);
    // Needs the old broadphase box, so it comes before the object is removed.
    WakeSleepersAround(impl_->broadphase, *p.object);
    if (btRigidBody* b = p.rigid()) {
        w.removeRigidBody(b);
        // The body takes the new shape before p.shape lets go of the old one, so it is not left
        // pointing at a released shape.
        b->setCollisionShape(shape.get());
        p.shape = std::move(shape);
        ApplyBody(p);
        w.addRigidBody(b, group, mask);
    } else {
        w.removeCollisionObject(p.object.get());
        p.object->setCollisionShape(shape.get());
        p.shape = std::move(shape);
        int flags = p.object->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (p.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        p.object->setCollisionFlags(flags);
        w.addCollisionObject(p.object.get(), group, mask);
    }
    TrackStatic(p, 0);
}

void PhysicsWorld::TrackStatic(ColliderProxy& p, int change) {
    Impl& im = *impl_;
    if (p.kind != ProxyKind::Static) {
        im.movingOnLayer[static_cast<size_t>(p.layer & 31)] += change;
        return;
    }
    if (change < 0) {
        if (p.staticLeaf) im.statics.remove(p.staticLeaf);
        p.staticLeaf = nullptr;
        return;
    }
    // The box is copied from the broadphase entry, so callers bring that entry up to date first.
    const btBroadphaseProxy* h = p.object->getBroadphaseHandle();
    if (!h || p.parked) return;
    btDbvtVolume box = btDbvtVolume::FromMM(h->m_aabbMin, h->m_aabbMax);
    if (p.staticLeaf)
        im.statics.update(p.staticLeaf, box);
    else
        p.staticLeaf = im.statics.insert(box, &p);
}

// Kinematic bodies count as moving too, since every kind but Static is counted.
bool PhysicsWorld::OnlyStaticsIn(LayerMask mask) const {
    for (int layer = 0; layer < 32; ++layer)
        if (mask.Contains(layer) && impl_->movingOnLayer[static_cast<size_t>(layer)] > 0) return false;
    return true;
}

}  // namespace eng
