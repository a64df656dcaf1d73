// [SECTION] index: colliders in and out | bodies
#include "platform/physics/physics_world_parts.h"

#include <algorithm>
#include <vector>

#include "platform/physics/rigidbody.h"

namespace eng {

using detail::ColliderProxy;
using detail::FromBt;
using detail::ProxyKind;
using detail::ProxyOf;
using detail::ToBt;
using detail::MakeShape;
using detail::ReadOffset;
using detail::ReadPose;
using detail::WakeSleepersAround;
using detail::WantsWorld;
using detail::BulletDamping;

namespace detail {

void ReadPose(ColliderProxy& p) {
    Transform& t = p.collider->transform();
    p.rooted = t.parent() == nullptr;
    p.version = t.version();
    p.position = t.position();
    p.rotation = t.rotation();
    p.scale = t.lossyScale();
    p.layer = p.collider->gameObject().layer();
}

// Where a body shape on a child object sits in the body object's frame.
void ReadOffset(ColliderProxy& p) {
    if (!p.offset) return;
    Transform& bt = p.body->transform();
    Quaternion inv = Quaternion::Inverse(bt.rotation());
    p.offsetRotation = (inv * p.rotation).Normalized();
    p.offsetPosition = inv * (p.position - bt.position());
}

bool WantsWorld(const Collider& c) {
    return c.isActiveAndEnabled() && c.gameObject().activeInHierarchy() && !c.isPendingRemoval() &&
           !c.gameObject().isRemoved();
}

}  // namespace detail

// [SECTION] Colliders in and out

void PhysicsWorld::AddCollider(Collider& c) {
    if (c.proxy_) {
        if (!c.proxy_->parked || Unpark(*c.proxy_)) return;
        RemoveCollider(c);  // it belongs to another body now: made afresh below
    }
    auto owned = std::make_unique<ColliderProxy>();
    ColliderProxy& p = *owned;
    p.collider = &c;
    p.dirty = &impl_->dirty;
    p.serial = c.serial();
    p.trigger = c.isTrigger();
    Rigidbody* rb = c.attachedRigidbody();
    if (rb && rb->isPendingRemoval()) rb = nullptr;
    if (rb) {
        p.body = rb;
        // The first of the body's colliders to enter the world is its shape.
        p.kind = rb->primary_ ? ProxyKind::Follower : ProxyKind::Body;
        p.offset = p.kind == ProxyKind::Body && &rb->gameObject() != &c.gameObject();
    }
    ReadPose(p);
    ReadOffset(p);
    p.geometry = c.geometry();
    p.shape = MakeShape(p.geometry);
    ++bulletObjectsMade_;

    int group = static_cast<int>(1u << p.layer);
    int mask = static_cast<int>(matrix_[static_cast<size_t>(p.layer)]);
    btTransform pose = p.ShapePose();
    if (p.kind == ProxyKind::Body) {
        btRigidBody::btRigidBodyConstructionInfo info(rb->mass_, nullptr, p.shape.get(), btVector3(0, 0, 0));
        auto body = std::make_unique<btRigidBody>(info);
        body->setWorldTransform(pose);
        body->setInterpolationWorldTransform(pose);
        body->setUserPointer(&p);
        p.object = std::move(body);
        rb->primary_ = &p;
        rb->world_ = this;
        ApplyBody(p);
        p.rigid()->setLinearVelocity(ToBt(rb->velocity_));
        p.rigid()->setAngularVelocity(ToBt(rb->angularVelocity_));
        impl_->world.addRigidBody(p.rigid(), group, mask);
        p.bodyIndex = impl_->bodies.size();
        impl_->bodies.push_back(&p);
    } else {
        auto obj = std::make_unique<btCollisionObject>();
        obj->setCollisionShape(p.shape.get());
        obj->setWorldTransform(pose);
        obj->setInterpolationWorldTransform(pose);
        int flags = p.kind == ProxyKind::Static ? btCollisionObject::CF_STATIC_OBJECT : btCollisionObject::CF_KINEMATIC_OBJECT;
        if (p.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        obj->setCollisionFlags(flags);
        if (p.kind == ProxyKind::Follower) obj->setActivationState(DISABLE_DEACTIVATION);
        obj->setUserPointer(&p);
        p.object = std::move(obj);
        impl_->world.addCollisionObject(p.object.get(), group, mask);
    }
    c.proxy_ = &p;
    c.world_ = this;
    p.index = impl_->proxies.size();
    impl_->proxies.push_back(std::move(owned));
    c.transform().AddObserver(p);
    TrackStatic(p, +1);
}

void PhysicsWorld::DisableCollider(Collider& c) {
    ColliderProxy* p = c.proxy_;
    if (!p || p->parked) return;
    // Parked only when the whole body goes with it (its object is being deactivated,
    // not removed): a part leaving a body that stays must hand the shape over.
    Object& o = c.gameObject();
    bool whole = !o.activeInHierarchy() && !o.isRemoved() && !c.isPendingRemoval() &&
                 (!p->body || !p->body->gameObject().activeInHierarchy());
    if (whole)
        Park(*p);
    else
        RemoveCollider(c);
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    ColliderProxy* p = c.proxy_;
    if (!p) return;
    const bool wasParked = p->parked;
    // A parked proxy's body may be gone already: it is not touched.
    Rigidbody* rb = p->kind == ProxyKind::Body && !wasParked ? p->body : nullptr;
    if (!wasParked) {
        WakeSleepersAround(impl_->broadphase, *p->object);
        TrackStatic(*p, -1);
    }
    if (p->kind == ProxyKind::Body) {
        btRigidBody* b = p->rigid();
        if (rb) {
            rb->velocity_ = FromBt(b->getLinearVelocity());
            rb->angularVelocity_ = FromBt(b->getAngularVelocity());
            rb->primary_ = nullptr;
            size_t bi = p->bodyIndex;
            impl_->bodies[bi] = impl_->bodies.back();
            impl_->bodies[bi]->bodyIndex = bi;
            impl_->bodies.pop_back();
        }
        impl_->world.removeRigidBody(b);
    } else {
        impl_->world.removeCollisionObject(p->object.get());
    }
    if (wasParked) --parkedCount_;
    impl_->dirty.Drop(*p);
    c.transform().RemoveObserver(*p);
    impl_->removed.push_back(p);
    c.proxy_ = nullptr;
    size_t i = p->index;
    auto& list = impl_->proxies;
    if (i != list.size() - 1) {
        std::swap(list[i], list.back());
        list[i]->index = i;
    }
    list.pop_back();  // frees p

    // The body lost its primary shape: another collider of its object takes over.
    if (rb && !rb->isPendingRemoval() && rb->gameObject().activeInHierarchy()) {
        for (Collider* other : rb->gameObject().GetComponentsInChildren<Collider>())
            if (other != &c && other->proxy_ && !other->proxy_->parked && other->proxy_->body == rb) {
                Reattach(*other);
                if (rb->primary_) break;
            }
    }
}

void PhysicsWorld::Reattach(Collider& c) {
    RemoveCollider(c);
    if (WantsWorld(c)) AddCollider(c);
}

void PhysicsWorld::ColliderChanged(Collider& c) {
    if (!c.proxy_) return;
    c.proxy_->changed = true;
    if (!c.proxy_->parked) impl_->dirty.Add(*c.proxy_);  // a parked one rebuilds when it comes back
}

// [SECTION] Bodies

void PhysicsWorld::AttachBody(Rigidbody& rb) {
    rb.world_ = this;
    impl_->newBodies.emplace_back(&rb);
    for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>())
        if (c->proxy_ && c->proxy_->body != &rb && c->attachedRigidbody() == &rb) Reattach(*c);
}

void PhysicsWorld::DetachBody(Rigidbody& rb) {
    // The body's object is leaving with its parts (deactivated: they park; removed:
    // they go): nothing to hand over to static colliders.
    if (!rb.gameObject().activeInHierarchy()) return;
    std::vector<Collider*> parts;
    for (auto& p : impl_->proxies)
        if (p->body == &rb) parts.push_back(p->collider);
    // Primary first, so its velocity is kept on the component.
    std::stable_sort(parts.begin(), parts.end(),
                     [](Collider* a, Collider* b) { return a->proxy_->kind == ProxyKind::Body && b->proxy_->kind != ProxyKind::Body; });
    for (Collider* c : parts) {
        RemoveCollider(*c);
        // Parts that stay in the world no longer count this body as theirs.
        if (WantsWorld(*c)) {
            Rigidbody* now = c->attachedRigidbody();
            if (now == &rb) continue;  // cannot happen: rb is leaving
            AddCollider(*c);
        }
    }
    rb.primary_ = nullptr;
}

void PhysicsWorld::BodyChanged(Rigidbody& rb) {
    ColliderProxy* p = rb.primary_;
    if (!p) return;
    btRigidBody* b = p->rigid();
    int group = b->getBroadphaseHandle() ? b->getBroadphaseHandle()->m_collisionFilterGroup : static_cast<int>(1u << p->layer);
    int mask = static_cast<int>(matrix_[static_cast<size_t>(p->layer)]);
    // Bullet classifies bodies when they are added: out and in again.
    impl_->world.removeRigidBody(b);
    ApplyBody(*p);
    impl_->world.addRigidBody(b, group, mask);
}

void PhysicsWorld::ApplyBody(ColliderProxy& p) {
    Rigidbody& rb = *p.body;
    btRigidBody* b = p.rigid();
    int flags = b->getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (p.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (rb.isKinematic_) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        b->setMassProps(0.0f, btVector3(0, 0, 0));
        b->setLinearVelocity(btVector3(0, 0, 0));
        b->setAngularVelocity(btVector3(0, 0, 0));
        b->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        btVector3 inertia(0, 0, 0);
        p.shape->calculateLocalInertia(rb.mass_, inertia);
        b->setMassProps(rb.mass_, inertia);
        b->forceActivationState(ACTIVE_TAG);
        b->setDeactivationTime(0.0f);
    }
    b->setCollisionFlags(flags);
    p.kinematic = rb.isKinematic_;
    b->setFlags(rb.useGravity_ ? 0 : BT_DISABLE_WORLD_GRAVITY);
    b->setGravity(rb.useGravity_ && !rb.isKinematic_ ? ToBt(gravity_) : btVector3(0, 0, 0));
    b->setDamping(BulletDamping(rb.drag_), BulletDamping(rb.angularDrag_));
    // Bullet's defaults (0.8 m/s, 1 rad/s) would freeze slow rolling pickups.
    b->setSleepingThresholds(0.05f, 0.05f);
    unsigned k = rb.constraints_;
    using namespace RigidbodyConstraints;
    b->setLinearFactor(btVector3(k & FreezePositionX ? 0 : 1, k & FreezePositionY ? 0 : 1, k & FreezePositionZ ? 0 : 1));
    b->setAngularFactor(btVector3(k & FreezeRotationX ? 0 : 1, k & FreezeRotationY ? 0 : 1, k & FreezeRotationZ ? 0 : 1));
    b->updateInertiaTensor();
    const bool upright = p.geometry.shape == Collider::Shape::Sphere ||
                         (p.geometry.shape == Collider::Shape::Capsule && p.geometry.axis == 1);
    p.planarWalker = !rb.isKinematic_ && !rb.useGravity_ && !p.trigger && !p.offset && upright &&
                     (k & FreezePositionY) && (k & FreezeRotationX) && (k & FreezeRotationZ);
    RefreshCrowdMark(p);
}

}  // namespace eng
