// [SECTION] The crowd pass: walkers of a crowd layer kept apart over a grid
#include "platform/physics/physics_world_parts.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/rigidbody.h"

namespace eng {

using detail::ColliderProxy;
using detail::FromBt;
using detail::ProxyKind;
using detail::ProxyOf;
using detail::ToBt;
using detail::CrowdPair;
using detail::CrowdWalker;

bool PhysicsWorld::InCrowd(const ColliderProxy& p) const {
    return !p.parked && p.planarWalker && IsCrowdLayer(p.layer);
}

void PhysicsWorld::RefreshCrowdMark(ColliderProxy& p) const {
    // As the pair filter's own test (parked ones are out of every pair by their filter).
    const bool walker = p.planarWalker && IsCrowdLayer(p.layer);
    p.object->setUserIndex2(walker ? detail::kCrowdMark : 0);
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
        crowd.push_back({p, p->serial, o.x(), o.z(), r, o.y() - half, o.y() + half, b->getInvMass(), v.length(), v, 0, 0});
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
        return a.serial < b.serial;
    });
    const size_t n = crowd.size();
    detail::CrowdArrays& s = im.crowdArrays;
    for (auto* v : {&s.x, &s.z, &s.radius, &s.low, &s.high, &s.inverseMass, &s.speed}) v->resize(n);
    s.serial.resize(n);
    s.velocity.resize(n);
    s.runs.clear();
    for (size_t i = 0; i < n; ++i) {
        const CrowdWalker& w = crowd[i];
        s.serial[i] = w.serial;
        s.x[i] = w.x;
        s.z[i] = w.z;
        s.radius[i] = w.radius;
        s.low[i] = w.low;
        s.high[i] = w.high;
        s.inverseMass[i] = w.inverseMass;
        s.speed[i] = w.speed;
        s.velocity[i] = w.velocity;
        if (i == 0 || w.cellX != crowd[i - 1].cellX || w.cellZ != crowd[i - 1].cellZ) s.runs.push_back(i);
    }
    s.runs.push_back(n);
    const auto lastRun = s.runs.end() - 1;  // the list's end
    // Pairs touching or about to touch within the step (speculative, so a walker is
    // stopped at the other's surface instead of entering it first). The walkers of one
    // cell share their neighbour cells: those are looked up once per cell.
    auto& pairs = im.crowdPairs;
    pairs.clear();
    for (auto run = s.runs.begin(); run != lastRun; ++run) {
        const long long cellX = crowd[*run].cellX, cellZ = crowd[*run].cellZ;
        // The three cells of a column lie next to each other in the sorted list.
        size_t from[3], to[3];
        for (int c = 0; c < 3; ++c) {
            const long long cx = cellX - 1 + c, cz = cellZ - 1;
            auto first = std::partition_point(s.runs.begin(), lastRun, [&](size_t at) {
                return crowd[at].cellX < cx || (crowd[at].cellX == cx && crowd[at].cellZ < cz);
            });
            auto last = first;
            while (last != lastRun && crowd[*last].cellX == cx && crowd[*last].cellZ <= cellZ + 1) ++last;
            from[c] = *first;
            to[c] = *last;
        }
        for (size_t i = *run; i < *(run + 1); ++i) {
            for (int c = 0; c < 3; ++c) {
                for (size_t j = from[c]; j < to[c]; ++j) {
                    // Each pair once, from its lower serial.
                    if (s.serial[j] <= s.serial[i]) continue;
                    if (s.high[i] < s.low[j] || s.high[j] < s.low[i]) continue;
                    if (s.inverseMass[i] + s.inverseMass[j] <= 0.0f) continue;
                    const float dx = s.x[i] - s.x[j], dz = s.z[i] - s.z[j];
                    const float reach = s.radius[i] + s.radius[j];
                    const float ahead = std::min(farthestAhead, (s.speed[i] + s.speed[j]) * fixedDelta);
                    const float d2 = dx * dx + dz * dz;
                    if (d2 >= (reach + ahead) * (reach + ahead)) continue;
                    const float d = std::sqrt(d2);
                    CrowdPair pair;
                    pair.a = i;
                    pair.b = j;
                    // Two walkers on one spot part along x, the older one towards +x.
                    pair.normal = d > 1e-6f ? btVector3(dx / d, 0, dz / d) : btVector3(1, 0, 0);
                    // Apart: they may close the gap in this step, no more. Overlapping: they
                    // part by a share of the overlap.
                    pair.separation = d >= reach ? (reach - d) / fixedDelta : (reach - d) * kPushShare / fixedDelta;
                    pairs.push_back(pair);
                }
            }
        }
    }
    // Sequential impulses on the velocities, as a contact solver does: each pair's total
    // push only ever parts the two.
    for (int pass = 0; pass < kPasses; ++pass) {
        for (CrowdPair& pair : pairs) {
            btVector3& a = s.velocity[pair.a];
            btVector3& b = s.velocity[pair.b];
            const float ia = s.inverseMass[pair.a], ib = s.inverseMass[pair.b];
            const float inverse = ia + ib;
            const float parting = (a - b).dot(pair.normal);
            const float total = std::max(0.0f, pair.pushed + (pair.separation - parting) / inverse);
            const float push = total - pair.pushed;
            pair.pushed = total;
            a += pair.normal * (push * ia);
            b -= pair.normal * (push * ib);
        }
    }
    for (size_t i = 0; i < n; ++i) {
        if (s.velocity[i] == crowd[i].velocity) continue;
        ColliderProxy& p = *crowd[i].proxy;
        btRigidBody* b = p.rigid();
        // For this step only, as a MovePosition's velocity is.
        if (!p.restoreAfterStep) {
            p.restoreLinear = b->getLinearVelocity();
            p.restoreAngular = b->getAngularVelocity();
            p.restoreAfterStep = true;
        }
        b->setLinearVelocity(s.velocity[i]);
        b->activate(true);
    }
}

}  // namespace eng
