#pragma once
// Internal to platform/physics: what the parts of the physics world share (its Bullet
// world, the pair filter, the crowd pass's and the contacts' records, small helpers).
// The world's jobs live in files of their own: physics_world.cpp (the Bullet world,
// settings, the facade), physics_colliders.cpp (colliders in and out, bodies),
// physics_parking.cpp, physics_sync.cpp, physics_step.cpp, physics_crowd.cpp,
// physics_contacts.cpp and physics_queries.cpp.
#include <array>
#include <exception>
#include <memory>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/collider_proxy.h"
#include "platform/physics/crowd_broadphase.h"
#include "platform/physics/physics_world.h"

namespace eng::detail {

// Per-second drag d (v' = v / (1 + d·dt)) as Bullet's damping factor per second.
float BulletDamping(float drag);
std::unique_ptr<btCollisionShape> MakeShape(const Collider::Geometry& g);

// The mark (a Bullet object's second user index) of a planar walker on a crowd layer:
// the world sets it whenever what that depends on changes (RefreshCrowdMark), before
// the object's box meets others again. Bullet's default index is -1.
inline constexpr int kCrowdMark = 1;

// Pairs: both static never touch; parts of one body never touch each other; two
// walkers of a crowd layer are kept apart by the world's own pass, not by Bullet.
struct PairFilter : btOverlapFilterCallback {
    const uint32_t* crowdLayers = nullptr;
    bool InCrowd(const ColliderProxy& p) const { return p.planarWalker && ((*crowdLayers >> (p.layer & 31)) & 1u); }
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) || !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
            return false;
        const auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
        const auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
        // Two walkers of a crowd: most pairs a crowd's moves meet, told apart by a mark on
        // the Bullet objects the broadphase hands over, without reading their proxies.
        if (oa && ob && oa->getUserIndex2() == kCrowdMark && ob->getUserIndex2() == kCrowdMark) return false;
        auto* pa = ProxyOf(oa);
        auto* pb = ProxyOf(ob);
        if (!pa || !pb) return true;
        if (pa->kind == ProxyKind::Static && pb->kind == ProxyKind::Static) return false;
        if (pa->body && pa->body == pb->body) return false;
        if (InCrowd(*pa) && InCrowd(*pb)) return false;
        return true;
    }
};

// The crowd pass's walkers, one array per field (a walker's neighbours are read many
// times over; packed, they stay in the cache). Gathered in body order into `in`, then
// laid out in `out` by a counting sort over hashed grid cells, each cell's walkers
// together and in serial order.
struct CrowdFields {
    std::vector<ColliderProxy*> proxy;
    std::vector<unsigned long long> serial;
    std::vector<float> x, z, radius, low, high, inverseMass, speed, vx, vz;
    std::vector<int> cellX, cellZ;
    void Resize(size_t n) {
        proxy.resize(n);
        serial.resize(n);
        for (auto* v : {&x, &z, &radius, &low, &high, &inverseMass, &speed, &vx, &vz}) v->resize(n);
        cellX.resize(n);
        cellZ.resize(n);
    }
    void CopyFrom(const CrowdFields& o, size_t from, size_t to) {
        proxy[to] = o.proxy[from];
        serial[to] = o.serial[from];
        x[to] = o.x[from];
        z[to] = o.z[from];
        radius[to] = o.radius[from];
        low[to] = o.low[from];
        high[to] = o.high[from];
        inverseMass[to] = o.inverseMass[from];
        speed[to] = o.speed[from];
        vx[to] = o.vx[from];
        vz[to] = o.vz[from];
        cellX[to] = o.cellX[from];
        cellZ[to] = o.cellZ[from];
    }
};

struct CrowdArrays {
    CrowdFields in, out;
    std::vector<uint32_t> bucket;       // per gathered walker
    std::vector<uint32_t> bucketStart;  // where each bucket's walkers begin in `out`, then the end
    std::vector<uint32_t> fill;
    std::vector<float> vx0, vz0;        // `out`'s velocities before the passes
};

// Two walkers touching or about to touch in this step.
struct CrowdPair {
    uint32_t a = 0, b = 0;     // in the sorted list; a has the lower serial
    float nx = 1, nz = 0;      // from b towards a, in the ground plane
    float separation = 0;      // the parting speed wanted along the normal
    float ia = 0, ib = 0;      // the two inverse masses
    float share = 0;           // 1 / (ia + ib)
    float pushed = 0;          // the pass's push so far (never below 0)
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
void WakeSleepersAround(btBroadphaseInterface& broadphase, btCollisionObject& obj);
// Pairs the broadphase made before one side was parked stay in its cache until their
// boxes are found apart; the filter test here keeps them out of the narrow phase.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
// The collider's pose and layer as its transform and object have them now.
void ReadPose(ColliderProxy& p);
// Where a body shape on a child object sits in the body object's frame.
void ReadOffset(ColliderProxy& p);
bool WantsWorld(const Collider& c);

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

}  // namespace eng::detail

namespace eng {

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    // Walkers of a crowd layer in a grid of their own, the rest in Bullet's tree.
    btHashedOverlappingPairCache pairCache;
    detail::CrowdBroadphase broadphase{&pairCache, detail::kCrowdMark};
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    detail::PairFilter filter;
    std::vector<std::unique_ptr<detail::ColliderProxy>> proxies;
    std::vector<detail::ColliderProxy*> bodies;
    std::vector<detail::TouchingPair> pairs;  // touching after the last step, sorted
    std::vector<detail::TouchingPair> scratch;
    std::vector<detail::ContactEvent> events;
    std::vector<detail::ColliderProxy*> candidates;
    std::vector<WeakRef<Rigidbody>> newBodies;  // checked for a collider at the next step
    detail::DirtyList dirty;
    // Proxies freed since the touching pairs were last compared: pairs naming them
    // are dropped before the pairs are next read (one pass instead of one per removal).
    std::vector<const detail::ColliderProxy*> removed;
    // Static colliders in the world, apart from the broadphase (which holds the crowd
    // too): an obstacle ray among a thousand walkers walks only these.
    btDbvt statics;
    // Colliders in the world that belong to a body (Body, Follower), per layer as synced.
    std::array<int, 32> movingOnLayer{};
    detail::CrowdArrays crowdArrays;  // kept for their capacity
    std::vector<detail::CrowdPair> crowdPairs;
    float lastStep = 0.02f;

    Impl() {
        world.getPairCache()->setOverlapFilterCallback(&filter);
        dispatcher.setNearCallback(&detail::NearCallback);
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

}  // namespace eng
