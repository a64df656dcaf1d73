// [SECTION] index: Bullet world and filter | colliders in and out | bodies |
// sync | step | contacts | queries | Physics facade
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/collider_proxy.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/shape_math.h"

namespace eng {

using detail::ColliderProxy;
using detail::FromBt;
using detail::ProxyKind;
using detail::ProxyOf;
using detail::ToBt;

namespace {

// Contact points closer than this count as touching (Bullet keeps points a little
// apart too), as do points the solver pushed on; trigger overlaps need real penetration.
constexpr float kTouchDistance = 0.01f;
constexpr float kTriggerDistance = 0.0f;
// Rays longer than this are cut: Bullet needs a finite end point.
constexpr float kMaxRayLength = 1.0e5f;
// Rays up to this long use a box query of the broadphase instead of a ray walk.
constexpr float kShortRay = 4.0f;
constexpr float kStepForDamping = 0.02f;

// Per-second drag d (v' = v / (1 + d·dt)) as Bullet's damping factor per second.
float BulletDamping(float drag) {
    if (drag <= 0.0f) return 0.0f;
    float keep = std::pow(1.0f + drag * kStepForDamping, -1.0f / kStepForDamping);
    return std::clamp(1.0f - keep, 0.0f, 1.0f);
}

std::unique_ptr<btCollisionShape> MakeShape(const Collider::Geometry& g) {
    switch (g.shape) {
        case Collider::Shape::Sphere:
            return std::make_unique<btSphereShape>(std::max(g.radius, 1e-4f));
        case Collider::Shape::Box: {
            Vector3 h = Vector3::Max(g.halfExtents, Vector3{1e-4f, 1e-4f, 1e-4f});
            auto box = std::make_unique<btBoxShape>(ToBt(h));
            // Bullet's default margin (0.04) would round thin boxes; keep it inside small ones.
            float m = std::min({0.04f, h.x * 0.5f, h.y * 0.5f, h.z * 0.5f});
            box->setMargin(m);
            return box;
        }
        case Collider::Shape::Capsule: {
            float r = std::max(g.radius, 1e-4f);
            float cyl = 2.0f * g.halfSegment;
            if (g.axis == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
            if (g.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
            return std::make_unique<btCapsuleShape>(r, cyl);
        }
    }
    return std::make_unique<btSphereShape>(0.5f);
}

// Pairs: both static never touch; parts of one body never touch each other; two
// walkers of a crowd layer are kept apart by the world's own pass, not by Bullet.
struct PairFilter : btOverlapFilterCallback {
    const uint32_t* crowdLayers = nullptr;
    bool InCrowd(const ColliderProxy& p) const { return p.planarWalker && ((*crowdLayers >> (p.layer & 31)) & 1u); }
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) || !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
            return false;
        auto* pa = ProxyOf(static_cast<const btCollisionObject*>(a->m_clientObject));
        auto* pb = ProxyOf(static_cast<const btCollisionObject*>(b->m_clientObject));
        if (!pa || !pb) return true;
        if (pa->kind == ProxyKind::Static && pb->kind == ProxyKind::Static) return false;
        if (pa->body && pa->body == pb->body) return false;
        if (InCrowd(*pa) && InCrowd(*pb)) return false;
        return true;
    }
};

// One walker of the crowd pass: its disc in the ground plane and its height span.
struct CrowdWalker {
    ColliderProxy* proxy;
    float x, z, radius, low, high, inverseMass;
    btVector3 velocity;  // as the pass leaves it
    btVector3 before;
    long long cellX, cellZ;
};

// Two walkers touching or about to touch in this step.
struct CrowdPair {
    size_t a = 0, b = 0;  // in the crowd list
    btVector3 normal{0, 0, 0};  // from b towards a, in the ground plane
    float separation = 0;        // the parting speed wanted along the normal
    float pushed = 0;            // the pass's push so far (never below 0)
};

struct TouchingPair {
    ColliderProxy* a = nullptr;  // lower serial
    ColliderProxy* b = nullptr;
    unsigned long long sa = 0, sb = 0;
    unsigned ea = 0, eb = 0;  // the proxies' park epochs when the pair was seen
    Vector3 point{};
    Vector3 normal{};  // from b towards a
    int contacts = 0;
    bool trigger = false;
    // The kind is part of the key: a pair whose collider turns into a trigger (or back)
    // ends as one kind (Exit) and begins as the other (Enter), never Stays across.
    bool operator<(const TouchingPair& o) const {
        if (sa != o.sa) return sa < o.sa;
        if (sb != o.sb) return sb < o.sb;
        return trigger < o.trigger;
    }
};

enum class Phase { Enter, Stay, Exit };

struct ContactEvent {
    Phase phase;
    bool trigger;
    Collider* a;
    Collider* b;
    // Components are freed only at the end of a frame, never inside a step.
    Rigidbody* bodyA;
    Rigidbody* bodyB;
    Vector3 point, normal;  // normal from b towards a
    Vector3 velocityA, velocityB;
    int contacts;
};

// Bullet leaves a sleeping body asleep when what holds it up leaves the world, changes
// shape or stops colliding with it: wake every body whose box meets `obj`'s.
void WakeSleepersAround(btBroadphaseInterface& broadphase, btCollisionObject& obj) {
    const btBroadphaseProxy* h = obj.getBroadphaseHandle();
    if (!h) return;
    struct Wake : btBroadphaseAabbCallback {
        const btCollisionObject* self = nullptr;
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            btRigidBody* b = btRigidBody::upcast(o);
            if (o != self && b && !b->isStaticOrKinematicObject() && !b->isActive()) b->activate(true);
            return true;
        }
    } wake;
    wake.self = &obj;
    broadphase.aabbTest(h->m_aabbMin, h->m_aabbMax, wake);
}

// Pairs the broadphase made before one side was parked stay in its cache until their
// boxes are found apart; the filter test here keeps them out of the narrow phase.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const btBroadphaseProxy* a = pair.m_pProxy0;
    const btBroadphaseProxy* b = pair.m_pProxy1;
    if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) || !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
        return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// A parked proxy's box: a spot of its own far below the map, so parked proxies
// overlap nothing, not even each other.
void ParkingBox(unsigned long long serial, btVector3& lo, btVector3& hi) {
    const float x = 1.0e6f + 4.0f * static_cast<float>(serial % 200000ull);
    lo = btVector3(x, -1.0e6f, 0.0f);
    hi = lo + btVector3(1.0f, 1.0f, 1.0f);
}

template <class F>
void GuardedCall(Behaviour& b, const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Errorf("'{}' in {}: {}", b.gameObject().name(), what, e.what());
    } catch (...) {
        Log::Errorf("'{}' in {}: unknown exception", b.gameObject().name(), what);
    }
}

}  // namespace

// [SECTION] Bullet world and filter

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    std::vector<std::unique_ptr<ColliderProxy>> proxies;
    std::vector<ColliderProxy*> bodies;
    std::vector<TouchingPair> pairs;  // touching after the last step, sorted
    std::vector<TouchingPair> scratch;
    std::vector<ContactEvent> events;
    std::vector<ColliderProxy*> candidates;
    std::vector<WeakRef<Rigidbody>> newBodies;  // checked for a collider at the next step
    detail::DirtyList dirty;
    // Proxies freed since the touching pairs were last compared: pairs naming them
    // are dropped before the pairs are next read (one pass instead of one per removal).
    std::vector<const ColliderProxy*> removed;
    // Static colliders in the world, apart from the broadphase (which holds the crowd
    // too): an obstacle ray among a thousand walkers walks only these.
    btDbvt statics;
    // Colliders in the world that belong to a body (Body, Follower), per layer as synced.
    std::array<int, 32> movingOnLayer{};
    std::vector<CrowdWalker> crowd;  // kept for their capacity
    std::vector<CrowdPair> crowdPairs;
    float lastStep = 0.02f;

    Impl() {
        world.getPairCache()->setOverlapFilterCallback(&filter);
        dispatcher.setNearCallback(&NearCallback);
        // Static colliders move only when their transform does; the sync updates those.
        world.setForceUpdateAllAabbs(false);
    }
    ~Impl() {
        for (auto& p : proxies) {
            if (auto* rb = p->rigid())
                world.removeRigidBody(rb);
            else
                world.removeCollisionObject(p->object.get());
        }
    }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
    impl_->filter.crowdLayers = &crowdLayers_;
    matrix_.fill(0xFFFFFFFFu);
    impl_->world.setGravity(ToBt(gravity_));
}

PhysicsWorld::~PhysicsWorld() {
    // Colliders still registered (an engine torn down before its objects) forget us.
    for (auto& p : impl_->proxies) {
        p->collider->transform().RemoveObserver(*p);
        p->collider->proxy_ = nullptr;
        p->collider->world_ = nullptr;
        if (p->kind == ProxyKind::Body && !p->parked) p->body->primary_ = nullptr;
    }
}

PhysicsWorld& PhysicsWorld::Of(Engine& engine) {
    if (auto* w = engine.GetSystem<PhysicsWorld>()) return *w;
    return engine.AddSystem<PhysicsWorld>();
}

size_t PhysicsWorld::colliderCount() const { return impl_->proxies.size() - parkedCount_; }
size_t PhysicsWorld::touchingPairCount() const {
    PurgeRemovedPairs();
    return impl_->pairs.size();
}

void PhysicsWorld::PurgeRemovedPairs() const {
    auto& removed = impl_->removed;
    if (removed.empty()) return;
    std::sort(removed.begin(), removed.end());
    auto gone = [&](const ColliderProxy* p) { return std::binary_search(removed.begin(), removed.end(), p); };
    std::erase_if(impl_->pairs, [&](const TouchingPair& tp) { return gone(tp.a) || gone(tp.b); });
    removed.clear();
}

void PhysicsWorld::SetGravity(Vector3 g) {
    gravity_ = g;
    impl_->world.setGravity(ToBt(g));
    // Bullet only updates awake bodies; set every body so sleeping ones agree.
    for (ColliderProxy* p : impl_->bodies) {
        btRigidBody* b = p->rigid();
        if (!(b->getFlags() & BT_DISABLE_WORLD_GRAVITY) && !b->isStaticOrKinematicObject()) b->setGravity(ToBt(g));
    }
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31)
        throw std::out_of_range("IgnoreLayerCollision: layers must be in 0..31, got " + std::to_string(a) + " and " +
                                std::to_string(b));
    auto set = [&](int row, int col) {
        if (ignore)
            matrix_[static_cast<size_t>(row)] &= ~(1u << col);
        else
            matrix_[static_cast<size_t>(row)] |= 1u << col;
    };
    set(a, b);
    set(b, a);
    // Refresh every broadphase entry so existing pairs follow the new matrix.
    for (auto& p : impl_->proxies) {
        btBroadphaseProxy* h = p->object->getBroadphaseHandle();
        if (!h || p->parked) continue;  // a parked proxy takes the matrix when it comes back
        h->m_collisionFilterMask = static_cast<int>(matrix_[static_cast<size_t>(p->layer)]);
        impl_->world.refreshBroadphaseProxy(p->object.get());
        TrackStatic(*p, 0);
    }
    // A sleeping body may have lost what it rests on.
    for (ColliderProxy* p : impl_->bodies) p->rigid()->activate(true);
}

void PhysicsWorld::SetCrowdLayer(int layer, bool on) {
    if (layer < 0 || layer > 31) throw std::out_of_range("SetCrowdLayer: layers must be in 0..31, got " + std::to_string(layer));
    const uint32_t before = crowdLayers_;
    if (on)
        crowdLayers_ |= 1u << layer;
    else
        crowdLayers_ &= ~(1u << layer);
    if (before == crowdLayers_) return;
    // Existing pairs follow the new rule; walkers that Bullet held apart until now may
    // now be held by the pass, and the other way round.
    for (auto& p : impl_->proxies) {
        if (!p->object->getBroadphaseHandle() || p->parked || p->layer != layer) continue;
        impl_->world.refreshBroadphaseProxy(p->object.get());
        TrackStatic(*p, 0);
        if (btRigidBody* b = p->rigid()) b->activate(true);
    }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return !((matrix_[static_cast<size_t>(a)] >> b) & 1u);
}

// [SECTION] Colliders in and out

namespace {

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

}  // namespace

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

void PhysicsWorld::Park(ColliderProxy& p) {
    Impl& im = *impl_;
    WakeSleepersAround(im.broadphase, *p.object);
    TrackStatic(p, -1);
    p.parkedBody = WeakRef<Rigidbody>(p.body);
    if (p.kind == ProxyKind::Body) {
        btRigidBody* b = p.rigid();
        b->setLinearVelocity(btVector3(0, 0, 0));
        b->setAngularVelocity(btVector3(0, 0, 0));
        b->clearForces();
        if (p.body->primary_ == &p) p.body->primary_ = nullptr;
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
    ++p.epoch;
    ++parkedCount_;
}

bool PhysicsWorld::Unpark(ColliderProxy& p) {
    Collider& c = *p.collider;
    Rigidbody* rb = c.attachedRigidbody();
    if (rb && rb->isPendingRemoval()) rb = nullptr;
    bool same = p.parkedBody.get() == rb;
    if (same && rb) {
        const bool offset = &rb->gameObject() != &c.gameObject();
        if (p.kind == ProxyKind::Body)
            same = !rb->primary_ && p.offset == offset && p.kinematic == rb->isKinematic_;
        else
            same = p.kind == ProxyKind::Follower && rb->primary_ && !rb->primary_->parked;
    } else if (same) {
        same = p.kind == ProxyKind::Static;
    }
    if (!same) return false;

    Impl& im = *impl_;
    p.parked = false;
    --parkedCount_;
    p.parkedBody = nullptr;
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
        p.object->forceActivationState(p.kind == ProxyKind::Follower ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    }
    im.world.updateSingleAabb(p.object.get());
    TrackStatic(p, +1);
    if (p.changed) RebuildShape(p);
    return true;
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
}

// [SECTION] Sync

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
        TrackStatic(p, -1);
        p.layer = layer;
        TrackStatic(p, +1);
        if (btBroadphaseProxy* h = p.object->getBroadphaseHandle()) {
            WakeSleepersAround(impl_->broadphase, *p.object);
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
    WakeSleepersAround(impl_->broadphase, *p.object);
    if (btRigidBody* b = p.rigid()) {
        w.removeRigidBody(b);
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
    const btBroadphaseProxy* h = p.object->getBroadphaseHandle();
    if (!h || p.parked) return;
    btDbvtVolume box = btDbvtVolume::FromMM(h->m_aabbMin, h->m_aabbMax);
    if (p.staticLeaf)
        im.statics.update(p.staticLeaf, box);
    else
        p.staticLeaf = im.statics.insert(box, &p);
}

bool PhysicsWorld::OnlyStaticsIn(LayerMask mask) const {
    for (int layer = 0; layer < 32; ++layer)
        if (mask.Contains(layer) && impl_->movingOnLayer[static_cast<size_t>(layer)] > 0) return false;
    return true;
}

// [SECTION] Step

void PhysicsWorld::PhysicsStep(float fixedDelta) {
    if (fixedDelta <= 0.0f) return;
    Impl& im = *impl_;
    im.lastStep = fixedDelta;
    SyncTransforms();
    for (auto& ref : im.newBodies)
        if (Rigidbody* rb = ref.get(); rb && !rb->primary_ && rb->isActiveAndEnabled())
            Log::Warningf("Rigidbody on '{}' has no collider on its object or its children, so it does not move. "
                          "Add a collider to that object.",
                          rb->gameObject().name());
    im.newBodies.clear();

    for (ColliderProxy* p : im.bodies) {
        Rigidbody& rb = *p->body;
        btRigidBody* b = p->rigid();
        p->preStepVelocity = FromBt(b->getLinearVelocity());
        p->restoreAfterStep = false;
        p->movedKinematic = false;
        if (!rb.movePosition_ && !rb.moveRotation_) continue;
        bool turns = rb.moveRotation_.has_value();
        // Targets are the body object's pose; the shape may sit on a child.
        Vector3 targetPos = rb.movePosition_.value_or(rb.transform().position());
        Quaternion targetRot = rb.moveRotation_.value_or(rb.transform().rotation()).Normalized();
        if (p->offset) {
            targetPos = targetPos + targetRot * p->offsetPosition;
            targetRot = (targetRot * p->offsetRotation).Normalized();
        }
        rb.movePosition_.reset();
        rb.moveRotation_.reset();
        btTransform target(ToBt(targetRot), ToBt(targetPos + targetRot * p->geometry.center));
        if (rb.isKinematic_) {
            // Bullet derives the kinematic velocity from the pose change over the step.
            b->setWorldTransform(target);
            p->movedKinematic = true;
        } else {
            p->restoreLinear = b->getLinearVelocity();
            p->restoreAngular = b->getAngularVelocity();
            btVector3 lin, ang;
            btTransformUtil::calculateVelocity(b->getWorldTransform(), target, fixedDelta, lin, ang);
            b->setLinearVelocity(lin);
            if (turns) b->setAngularVelocity(ang);
            b->activate(true);
            p->restoreAfterStep = true;
        }
    }

    if (crowdLayers_) SeparateCrowd(fixedDelta);
    im.world.stepSimulation(fixedDelta, 0, fixedDelta);

    // Moving bodies write their poses back.
    for (ColliderProxy* p : im.bodies) {
        btRigidBody* b = p->rigid();
        bool dynamic = !b->isStaticOrKinematicObject();
        if (p->restoreAfterStep) {
            b->setLinearVelocity(p->restoreLinear);
            b->setAngularVelocity(p->restoreAngular);
        }
        if (!(dynamic && b->isActive()) && !p->movedKinematic) continue;
        // The body's own proxy is in step with what it writes; its other parts
        // (and colliders under it) are queued by the writes as usual.
        im.dirty.muted = p;
        const btTransform& tr = b->getWorldTransform();
        Quaternion q = FromBt(tr.getRotation());
        Vector3 pos = FromBt(tr.getOrigin()) - q * p->geometry.center;
        if (p->offset) {
            // Move the body's object so that its child lands where the shape went.
            Transform& bt = p->body->transform();
            Quaternion bodyRot = (q * Quaternion::Inverse(p->offsetRotation)).Normalized();
            bt.SetPositionAndRotation(pos - bodyRot * p->offsetPosition, bodyRot);
        }
        Transform& t = p->collider->transform();
        if (p->offset) {
            p->position = t.position();
            p->rotation = t.rotation();
            p->rooted = false;
        } else if (t.parent() == nullptr) {
            t.SetLocalPosition(pos);
            t.SetLocalRotation(q);
            p->position = t.localPosition();
            p->rotation = t.localRotation();
            p->rooted = true;
        } else {
            t.SetPositionAndRotation(pos, q);
            p->position = t.position();
            p->rotation = t.rotation();
            p->rooted = false;
        }
        p->version = t.version();
        im.dirty.muted = nullptr;
    }

    GatherContacts();
    DeliverContacts();
}

// [SECTION] The crowd pass

bool PhysicsWorld::InCrowd(const ColliderProxy& p) const {
    return !p.parked && p.planarWalker && IsCrowdLayer(p.layer);
}

void PhysicsWorld::SeparateCrowd(float fixedDelta) {
    // Share of an overlap pushed apart per step (the rest next step), and passes over
    // the pairs: a crowd pressed together settles without jitter, as with Bullet's own
    // contacts, and a walker pushed from behind passes the push on.
    constexpr float kPushShare = 0.4f;
    constexpr int kPasses = 8;
    Impl& im = *impl_;
    auto& crowd = im.crowd;
    crowd.clear();
    float widest = 0.0f;
    for (ColliderProxy* p : im.bodies) {
        if (!InCrowd(*p)) continue;
        btRigidBody* b = p->rigid();
        const btVector3& o = b->getWorldTransform().getOrigin();
        const float r = p->geometry.radius;
        const float half = (p->geometry.shape == Collider::Shape::Capsule ? p->geometry.halfSegment : 0.0f) + r;
        const btVector3 v = b->getLinearVelocity();
        crowd.push_back({p, o.x(), o.z(), r, o.y() - half, o.y() + half, b->getInvMass(), v, v, 0, 0});
        widest = std::max(widest, r);
    }
    if (crowd.size() < 2 || widest <= 0.0f) return;
    // A grid of cells four radii of the widest walker wide: a walker meets only those in
    // its own cell and the eight round it. Its size never follows the speeds: one walker
    // flung by a blast would put the whole crowd in one cell. Sorted by cell, then
    // serial, so the result does not depend on the order the bodies were listed in.
    const float cell = 4.0f * widest;
    // How far ahead a pair is looked at: what two walkers close in a step, at most the
    // room the cells leave.
    const float farthestAhead = cell - 2.0f * widest;
    for (CrowdWalker& w : crowd) {
        w.cellX = static_cast<long long>(std::floor(w.x / cell));
        w.cellZ = static_cast<long long>(std::floor(w.z / cell));
    }
    std::sort(crowd.begin(), crowd.end(), [](const CrowdWalker& a, const CrowdWalker& b) {
        if (a.cellX != b.cellX) return a.cellX < b.cellX;
        if (a.cellZ != b.cellZ) return a.cellZ < b.cellZ;
        return a.proxy->serial < b.proxy->serial;
    });
    // Pairs touching or about to touch within the step (speculative, so a walker is
    // stopped at the other's surface instead of entering it first).
    auto& pairs = im.crowdPairs;
    pairs.clear();
    for (size_t i = 0; i < crowd.size(); ++i) {
        const CrowdWalker& a = crowd[i];
        // The three cells of a column lie next to each other in the sorted list.
        for (long long cx = a.cellX - 1; cx <= a.cellX + 1; ++cx) {
            const long long cz = a.cellZ - 1;
            auto first = std::partition_point(crowd.begin(), crowd.end(), [&](const CrowdWalker& w) {
                return w.cellX < cx || (w.cellX == cx && w.cellZ < cz);
            });
            for (auto it = first; it != crowd.end() && it->cellX == cx && it->cellZ <= a.cellZ + 1; ++it) {
                const CrowdWalker& b = *it;
                // Each pair once, from its lower serial.
                if (b.proxy->serial <= a.proxy->serial) continue;
                if (a.high < b.low || b.high < a.low) continue;
                if (a.inverseMass + b.inverseMass <= 0.0f) continue;
                const float dx = a.x - b.x, dz = a.z - b.z;
                const float reach = a.radius + b.radius;
                const float ahead = std::min(farthestAhead, (a.velocity.length() + b.velocity.length()) * fixedDelta);
                const float d2 = dx * dx + dz * dz;
                if (d2 >= (reach + ahead) * (reach + ahead)) continue;
                const float d = std::sqrt(d2);
                CrowdPair pair;
                pair.a = i;
                pair.b = static_cast<size_t>(it - crowd.begin());
                // Two walkers on one spot part along x, the older one towards +x.
                pair.normal = d > 1e-6f ? btVector3(dx / d, 0, dz / d) : btVector3(1, 0, 0);
                // Apart: they may close the gap in this step, no more. Overlapping: they
                // part by a share of the overlap.
                pair.separation = d >= reach ? (reach - d) / fixedDelta : (reach - d) * kPushShare / fixedDelta;
                pairs.push_back(pair);
            }
        }
    }
    // Sequential impulses on the velocities, as a contact solver does: each pair's total
    // push only ever parts the two.
    for (int pass = 0; pass < kPasses; ++pass) {
        for (CrowdPair& pair : pairs) {
            CrowdWalker& a = crowd[pair.a];
            CrowdWalker& b = crowd[pair.b];
            const float inverse = a.inverseMass + b.inverseMass;
            const float parting = (a.velocity - b.velocity).dot(pair.normal);
            const float total = std::max(0.0f, pair.pushed + (pair.separation - parting) / inverse);
            const float push = total - pair.pushed;
            pair.pushed = total;
            a.velocity += pair.normal * (push * a.inverseMass);
            b.velocity -= pair.normal * (push * b.inverseMass);
        }
    }
    for (CrowdWalker& w : crowd) {
        if (w.velocity == w.before) continue;
        ColliderProxy& p = *w.proxy;
        btRigidBody* b = p.rigid();
        // For this step only, as a MovePosition's velocity is.
        if (!p.restoreAfterStep) {
            p.restoreLinear = b->getLinearVelocity();
            p.restoreAngular = b->getAngularVelocity();
            p.restoreAfterStep = true;
        }
        b->setLinearVelocity(w.velocity);
        b->activate(true);
    }
}

// [SECTION] Contacts

void PhysicsWorld::GatherContacts() {
    Impl& im = *impl_;
    PurgeRemovedPairs();
    im.scratch.clear();
    int n = im.dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = im.dispatcher.getManifoldByIndexInternal(i);
        int count = m->getNumContacts();
        if (count == 0) continue;
        ColliderProxy* pa = ProxyOf(m->getBody0());
        ColliderProxy* pb = ProxyOf(m->getBody1());
        // A parked side's manifold keeps the points it had when it left.
        if (!pa || !pb || pa->parked || pb->parked) continue;
        bool trigger = pa->trigger || pb->trigger;
        float limit = trigger ? kTriggerDistance : kTouchDistance;
        int best = -1;
        int touching = 0;
        float bestDistance = limit;
        for (int j = 0; j < count; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            float d = pt.getDistance();
            // A point still a little apart that the solver pushed on this step is a touch
            // too: Bullet stops an approaching body at the surface one step early.
            if (d > limit && !(pt.getAppliedImpulse() > 0.0f)) continue;
            ++touching;
            if (best < 0 || d < bestDistance) {
                best = j;
                bestDistance = d;
            }
        }
        if (best < 0) continue;
        const btManifoldPoint& cp = m->getContactPoint(best);
        TouchingPair tp;
        tp.trigger = trigger;
        tp.contacts = touching;
        // normalWorldOnB points from body1 towards body0.
        Vector3 normal = FromBt(cp.m_normalWorldOnB);
        tp.point = FromBt(cp.getPositionWorldOnB());
        if (pa->serial < pb->serial) {
            tp.a = pa;
            tp.b = pb;
            tp.normal = normal;
        } else {
            tp.a = pb;
            tp.b = pa;
            tp.normal = -normal;
        }
        tp.sa = tp.a->serial;
        tp.sb = tp.b->serial;
        tp.ea = tp.a->epoch;
        tp.eb = tp.b->epoch;
        im.scratch.push_back(tp);
    }
    std::sort(im.scratch.begin(), im.scratch.end());

    auto velocityOf = [](const ColliderProxy* p) {
        if (!p->body || !p->body->primary_) return Vector3{};
        return p->body->primary_->preStepVelocity;
    };
    auto push = [&](Phase ph, const TouchingPair& tp) {
        ContactEvent e{ph,       tp.trigger, tp.a->collider,   tp.b->collider,   tp.a->body, tp.b->body,
                       tp.point, tp.normal,  velocityOf(tp.a), velocityOf(tp.b), tp.contacts};
        if (ph == Phase::Exit) {
            e.point = {};
            e.normal = {};
            e.contacts = 0;
        }
        im.events.push_back(e);
    };
    im.events.clear();
    size_t i = 0, j = 0;
    auto& prev = im.pairs;
    auto& now = im.scratch;
    // A pair one of whose colliders left the world (parked, even if back by now)
    // ended without an Exit; if it touches again it enters anew.
    auto left = [](const TouchingPair& tp) {
        return tp.a->parked || tp.b->parked || tp.a->epoch != tp.ea || tp.b->epoch != tp.eb;
    };
    while (i < prev.size() || j < now.size()) {
        if (j == now.size() || (i < prev.size() && prev[i] < now[j])) {
            if (!left(prev[i])) push(Phase::Exit, prev[i]);
            ++i;
        } else if (i == prev.size() || now[j] < prev[i]) {
            // The same two colliders changing kind: the old kind's Exit comes first.
            if (i < prev.size() && prev[i].sa == now[j].sa && prev[i].sb == now[j].sb) {
                if (!left(prev[i])) push(Phase::Exit, prev[i]);
                ++i;
            }
            push(Phase::Enter, now[j++]);
        } else {
            push(left(prev[i]) ? Phase::Enter : Phase::Stay, now[j]);
            ++i;
            ++j;
        }
    }
    std::swap(im.pairs, im.scratch);
}

namespace {

}  // namespace

// Behaviours that hear about a collider's contacts: those on its object, then those
// on its body's object when that is another one (colliders themselves do not).
template <class F>
void PhysicsWorld::ForEachReceiver(Collider& c, Rigidbody* rb, F&& f) {
    auto visit = [&](Object& o) {
        // Index loop: a callback may add components.
        for (size_t k = 0; k < o.components().size(); ++k) {
            Component* comp = o.components()[k].get();
            if (comp->isPendingRemoval() || !comp->isActiveAndEnabled()) continue;
            Behaviour* b = comp->asBehaviour();
            if (b && b->hearsContacts_) f(*b);
        }
    };
    Object& own = c.gameObject();
    visit(own);
    if (rb && &rb->gameObject() != &own) visit(rb->gameObject());
}

void PhysicsWorld::DeliverContacts() {
    // Callbacks may add or remove colliders: deliver from a copy.
    std::vector<ContactEvent> events;
    events.swap(impl_->events);
    static constexpr const char* kCollisionNames[] = {"OnCollisionEnter", "OnCollisionStay", "OnCollisionExit"};
    static constexpr const char* kTriggerNames[] = {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"};
    for (const ContactEvent& e : events) {
        for (int side = 0; side < 2; ++side) {
            Collider& self = side == 0 ? *e.a : *e.b;
            Collider& other = side == 0 ? *e.b : *e.a;
            Rigidbody* selfBody = side == 0 ? e.bodyA : e.bodyB;
            Rigidbody* otherBody = side == 0 ? e.bodyB : e.bodyA;
            // A collider that left the world during delivery hears no more.
            if (!self.isInWorld() || !other.isInWorld()) break;
            int ph = static_cast<int>(e.phase);
            if (e.trigger) {
                ForEachReceiver(self, selfBody, [&](Behaviour& b) {
                    if (!self.isInWorld() || !other.isInWorld()) return;
                    GuardedCall(b, kTriggerNames[ph], [&] {
                        if (e.phase == Phase::Enter)
                            b.OnTriggerEnter(other);
                        else if (e.phase == Phase::Stay)
                            b.OnTriggerStay(other);
                        else
                            b.OnTriggerExit(other);
                    });
                });
            } else {
                Collision col;
                bool built = false;
                ForEachReceiver(self, selfBody, [&](Behaviour& b) {
                    if (!self.isInWorld() || !other.isInWorld()) return;
                    if (!built) {
                        built = true;
                        col.collider = &other;
                        col.rigidbody = otherBody;
                        col.gameObject = &other.gameObject();
                        col.point = e.point;
                        col.normal = side == 0 ? e.normal : -e.normal;
                        col.relativeVelocity = side == 0 ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
                        col.contactCount = e.contacts;
                    }
                    GuardedCall(b, kCollisionNames[ph], [&] {
                        if (e.phase == Phase::Enter)
                            b.OnCollisionEnter(col);
                        else if (e.phase == Phase::Stay)
                            b.OnCollisionStay(col);
                        else
                            b.OnCollisionExit(col);
                    });
                });
            }
        }
    }
    events.clear();
    if (impl_->events.empty()) impl_->events.swap(events);  // keep the capacity
}

// [SECTION] Queries

namespace {

// Broadphase candidates along the ray, each tested exactly against its shape.
struct ClosestRay : btBroadphaseRayCallback, btDbvt::ICollide {
    ClosestRay(Vector3 o, Vector3 d, float length, LayerMask m, bool t) : origin(o), dir(d), best(length), mask(m), triggers(t) {
        for (int i = 0; i < 3; ++i) {
            float c = i == 0 ? d.x : (i == 1 ? d.y : d.z);
            m_rayDirectionInverse[i] = c == 0.0f ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / c;
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        m_lambda_max = length;
    }
    bool process(const btBroadphaseProxy* proxy) override {
        Consider(ProxyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)), proxy->m_aabbMin,
                 proxy->m_aabbMax);
        return true;
    }
    // A leaf of the static tree.
    using btDbvt::ICollide::Process;
    void Process(const btDbvtNode* leaf) override {
        Consider(static_cast<ColliderProxy*>(leaf->data), leaf->volume.Mins(), leaf->volume.Maxs());
    }
    void Consider(ColliderProxy* p, const btVector3& lo, const btVector3& hi) {
        // The box query hands over every box that meets the ray's box; in a crowd most
        // of them miss the ray itself, which a slab test against the box tells cheaply.
        if (!RayMeetsBox(lo, hi)) return;
        // The layer as last synced: every query syncs first.
        if (!p || p->parked || (p->trigger && !triggers) || !mask.Contains(p->layer)) return;
        const btTransform& t = p->object->getWorldTransform();
        float tt;
        Vector3 n;
        if (detail::RayShape(p->geometry, FromBt(t.getOrigin()), FromBt(t.getRotation()), origin, dir, best, tt, n)) {
            // Equal distances go to the older collider, so results do not depend on tree order.
            if (tt < best || (tt == best && hit && p->serial < hit->serial)) {
                best = tt;
                normal = n;
                hit = p;
            }
        }
    }
    bool RayMeetsBox(const btVector3& lo, const btVector3& hi) const {
        float t0 = 0.0f, t1 = best;
        for (int i = 0; i < 3; ++i) {
            const float o = i == 0 ? origin.x : (i == 1 ? origin.y : origin.z);
            const float inv = static_cast<float>(m_rayDirectionInverse[i]);
            float ta = (static_cast<float>(lo[i]) - o) * inv;
            float tb = (static_cast<float>(hi[i]) - o) * inv;
            if (ta > tb) std::swap(ta, tb);
            // A zero direction component has a huge inverse (not infinity): its slab is
            // then all or nothing, never NaN.
            if (ta > t0) t0 = ta;
            if (tb < t1) t1 = tb;
            if (t0 > t1) return false;
        }
        return true;
    }

    Vector3 origin, dir;
    float best;
    Vector3 normal{};
    ColliderProxy* hit = nullptr;
    LayerMask mask;
    bool triggers;
};

struct AabbCollect : btBroadphaseAabbCallback {
    explicit AabbCollect(std::vector<ColliderProxy*>& o) : out(o) {}
    bool process(const btBroadphaseProxy* proxy) override {
        auto* p = ProxyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (p && !p->parked) out.push_back(p);
        return true;
    }
    std::vector<ColliderProxy*>& out;
};

}  // namespace

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance, LayerMask mask,
                           QueryTriggerInteraction triggers) {
    Vector3 dir = direction.Normalized();
    if (dir == Vector3{} || !(maxDistance > 0.0f)) return false;
    SyncTransforms();
    float length = std::min(maxDistance, kMaxRayLength);
    ClosestRay cb(origin, dir, length, mask, ResolveTriggers(triggers));
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    if (OnlyStaticsIn(mask)) {
        // Nothing that moves can be hit: the crowd's leaves need not be walked.
        btVector3 lo = from, hi = from;
        lo.setMin(to);
        hi.setMax(to);
        if (length <= kShortRay)
            impl_->statics.collideTV(impl_->statics.m_root, btDbvtVolume::FromMM(lo, hi), cb);
        else
            btDbvt::rayTest(impl_->statics.m_root, from, to, cb);
    } else if (length <= kShortRay) {
        // A short ray's box holds few leaves; a box query walks the trees faster than a ray.
        btVector3 lo = from, hi = from;
        lo.setMin(to);
        hi.setMax(to);
        impl_->broadphase.aabbTest(lo, hi, cb);
    } else {
        impl_->broadphase.rayTest(from, to, cb);
    }
    if (!cb.hit) return false;
    if (hit) {
        hit->distance = cb.best;
        hit->point = origin + dir * cb.best;
        hit->normal = cb.normal;
        hit->collider = cb.hit->collider;
        hit->rigidbody = cb.hit->collider->attachedRigidbody();
        hit->gameObject = &cb.hit->collider->gameObject();
    }
    return true;
}

int PhysicsWorld::OverlapSphere(Vector3 center, float radius, std::span<WeakRef<Collider>> results, LayerMask mask,
                                QueryTriggerInteraction triggers) {
    if (!(radius >= 0.0f) || results.empty()) return 0;
    SyncTransforms();
    bool withTriggers = ResolveTriggers(triggers);
    auto& cand = impl_->candidates;
    cand.clear();
    AabbCollect cb(cand);
    btVector3 r(radius, radius, radius);
    impl_->broadphase.aabbTest(ToBt(center) - r, ToBt(center) + r, cb);
    float r2 = radius * radius;
    std::erase_if(cand, [&](ColliderProxy* p) {
        if (!mask.Contains(p->collider->gameObject().layer())) return true;
        if (p->trigger && !withTriggers) return true;
        const btTransform& t = p->object->getWorldTransform();
        Vector3 closest = detail::ClosestPointOnShape(p->geometry, FromBt(t.getOrigin()), FromBt(t.getRotation()), center);
        return (closest - center).SqrMagnitude() > r2;
    });
    std::sort(cand.begin(), cand.end(), [](ColliderProxy* a, ColliderProxy* b) { return a->serial < b->serial; });
    size_t n = std::min(cand.size(), results.size());
    for (size_t k = 0; k < n; ++k) results[k] = cand[k]->collider;
    return static_cast<int>(n);
}

// [SECTION] Physics facade

namespace {
PhysicsWorld& CurrentWorld() { return PhysicsWorld::Of(Engine::Current()); }
}  // namespace

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, LayerMask mask,
                      QueryTriggerInteraction triggers) {
    return CurrentWorld().Raycast(origin, direction, &hit, maxDistance, mask, triggers);
}
bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask,
                      QueryTriggerInteraction triggers) {
    return CurrentWorld().Raycast(origin, direction, nullptr, maxDistance, mask, triggers);
}
int Physics::OverlapSphereNonAlloc(Vector3 center, float radius, std::span<WeakRef<Collider>> results, LayerMask mask,
                                   QueryTriggerInteraction triggers) {
    return CurrentWorld().OverlapSphere(center, radius, results, mask, triggers);
}
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) { CurrentWorld().IgnoreLayerCollision(a, b, ignore); }
bool Physics::GetIgnoreLayerCollision(int a, int b) { return CurrentWorld().GetIgnoreLayerCollision(a, b); }
Vector3 Physics::gravity() { return CurrentWorld().gravity(); }
void Physics::SetGravity(Vector3 g) { CurrentWorld().SetGravity(g); }
void Physics::SyncTransforms() { CurrentWorld().SyncTransforms(); }

}  // namespace eng
