// [SECTION] Queries
#include "platform/physics/physics_world_parts.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/shape_math.h"

namespace eng {

using detail::ColliderProxy;
using detail::FromBt;
using detail::ProxyKind;
using detail::ProxyOf;
using detail::ToBt;

namespace {

// Rays longer than this are cut: Bullet needs a finite end point.
constexpr float kMaxRayLength = 1.0e5f;
// Rays up to this long use a box query of the broadphase instead of a ray walk.
constexpr float kShortRay = 4.0f;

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

bool PhysicsWorld::StaticsClearWithin(Vector3 center, float radius, LayerMask mask) {
    if (!(radius >= 0.0f)) return false;
    SyncTransforms();
    if (!OnlyStaticsIn(mask)) return false;
    struct Any : btDbvt::ICollide {
        LayerMask mask;
        bool found = false;
        using btDbvt::ICollide::Process;
        void Process(const btDbvtNode* leaf) override {
            const auto* p = static_cast<const ColliderProxy*>(leaf->data);
            if (p && !p->parked && mask.Contains(p->layer)) found = true;
        }
    } any;
    any.mask = mask;
    const btVector3 r(radius, radius, radius);
    impl_->statics.collideTV(impl_->statics.m_root, btDbvtVolume::FromMM(ToBt(center) - r, ToBt(center) + r), any);
    return !any.found;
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

}  // namespace eng
