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

}  // namespace eng
