// [SECTION] index: helpers | Bullet world and settings | Physics facade
#include "platform/physics/physics_world_parts.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace eng {

using detail::ColliderProxy;
using detail::FromBt;
using detail::ProxyKind;
using detail::ProxyOf;
using detail::ToBt;
using detail::TouchingPair;
using detail::WakeSleepersAround;

namespace detail {

namespace {
// Supplies helpers and settings for the physics world. The helpers turn drag and collider geometry
// into Bullet's terms, wake sleeping neighbours and filter pairs. Layer rules are kept in the
// world object and copied into the filter bits of unparked proxies; after a change the affected
// entries are refreshed, so that existing pairs are judged again. The Physics functions at the end
// hold no state and forward to the world of the current engine.
constexpr float kStepForDamping = 0.02f;
}  // namespace

// Bullet multiplies velocity by (1 - damping)^dt, so the result is chosen to give a factor of 1 /
// (1 + drag * 0.02) over a 0.02 s step. Drag 5 gives keep = 1.1^-50, about 0.0085, hence a damping
// of about 0.9915, and each such step keeps 1 / 1.1, about 91 % of the speed. Zero or negative
// drag means no damping.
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
            // Half extents of (1, 0.05, 1) give a margin of 0.025, half the thinnest side, instead
            // of 0.04.
            box->setMargin(m);
            return box;
        }
        case Collider::Shape::Capsule: {
            float r = std::max(g.radius, 1e-4f);
            // Bullet's capsule height leaves out the round caps: a half segment of 0.5 with radius
            // 0.5 passes 1.0 for a capsule 2.0 long overall.
            float cyl = 2.0f * g.halfSegment;
            if (g.axis == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
            if (g.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
            return std::make_unique<btCapsuleShape>(r, cyl);
        }
    }
    // Reached only by a shape value that no case handles; the caller still gets a usable shape.
    return std::make_unique<btSphereShape>(0.5f);
}

// The search area is the box stored in the broadphase, so this must run while the object still has
// its entry; without one nothing is woken. Callers use it before they remove or refresh the
// object, when the bodies resting on it can still be found.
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

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const btBroadphaseProxy* a = pair.m_pProxy0;
    const btBroadphaseProxy* b = pair.m_pProxy1;
    // Both sides must accept the other: if layer 3 (group bit 8) is missing from the other mask,
    // the pair ends here and no contact points are made.
    if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) || !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
        return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}


}  // namespace detail

// [SECTION] Bullet world and settings

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
    // The filter holds a pointer, not a copy, so it sees later changes by SetCrowdLayer.
    impl_->filter.crowdLayers = &crowdLayers_;
    matrix_.fill(0xFFFFFFFFu);
    impl_->world.setGravity(ToBt(gravity_));
}

PhysicsWorld::~PhysicsWorld() {
    // Colliders still registered (an engine torn down before its objects) forget us.
    for (auto& p : impl_->proxies) {
        // The proxy dies with this world while the collider and its transform live on, so every
        // link back to either must be cut.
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
// Pairs of removed colliders may still be listed until the purge, so it runs before counting.
size_t PhysicsWorld::touchingPairCount() const {
    PurgeRemovedPairs();
    return impl_->pairs.size();
}

// Takes out the pairs of all removed proxies in one pass, with a binary search over the sorted
// list. The pointers are only compared, not followed, so this holds even if a proxy is already
// destroyed.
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
        // Bodies that opted out of world gravity keep their own value. Setting gravity does not
        // wake a body; a sleeping one uses the new value once something else wakes it.
        if (!(b->getFlags() & BT_DISABLE_WORLD_GRAVITY) && !b->isStaticOrKinematicObject()) b->setGravity(ToBt(g));
    }
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31)
        throw std::out_of_range("IgnoreLayerCollision: layers must be in 0..31, got " + std::to_string(a) + " and " +
                                std::to_string(b));
    // Called for both orders to keep the matrix symmetric: ignoring 3 and 5 clears bit 5 in row 3
    // and bit 3 in row 5.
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
        // The mark is renewed before the refresh, because the pair filter reads it when the pairs
        // are formed again.
        RefreshCrowdMark(*p);
        impl_->world.refreshBroadphaseProxy(p->object.get());
        TrackStatic(*p, 0);
        if (btRigidBody* b = p->rigid()) b->activate(true);
    }
}

// Layers out of range answer false here, while the setter throws. Reading one row is enough
// because the setter writes both.
bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return !((matrix_[static_cast<size_t>(a)] >> b) & 1u);
}

// [SECTION] Physics facade

namespace {
// Looked up on each call, so the functions below follow whichever engine is current, and the first
// call may create its world.
PhysicsWorld& CurrentWorld() { return PhysicsWorld::Of(Engine::Current()); }
}  // namespace

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, LayerMask mask,
                      QueryTriggerInteraction triggers) {
    return CurrentWorld().Raycast(origin, direction, &hit, maxDistance, mask, triggers);
}
bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask,
                      QueryTriggerInteraction triggers) {
    // A null hit asks only whether something was struck; no details are filled in.
    return CurrentWorld().Raycast(origin, direction, nullptr, maxDistance, mask, triggers);
}
int Physics::OverlapSphereNonAlloc(Vector3 center, float radius, std::span<WeakRef<Collider>> results, LayerMask mask,
                                   QueryTriggerInteraction triggers) {
    return CurrentWorld().OverlapSphere(center, radius, results, mask, triggers);
}
// False may also mean that the mask holds moving colliders, not that a static one is near.
bool Physics::StaticsClearWithin(Vector3 center, float radius, LayerMask mask) {
    return CurrentWorld().StaticsClearWithin(center, radius, mask);
}
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) { CurrentWorld().IgnoreLayerCollision(a, b, ignore); }
bool Physics::GetIgnoreLayerCollision(int a, int b) { return CurrentWorld().GetIgnoreLayerCollision(a, b); }
Vector3 Physics::gravity() { return CurrentWorld().gravity(); }
void Physics::SetGravity(Vector3 g) { CurrentWorld().SetGravity(g); }
void Physics::SyncTransforms() { CurrentWorld().SyncTransforms(); }

}  // namespace eng
