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

bool PhysicsWorld::InCrowd(const ColliderProxy& p) const {
    return !p.parked && p.planarWalker && IsCrowdLayer(p.layer);
}

void PhysicsWorld::RefreshCrowdMark(ColliderProxy& p) const {
    // As the pair filter's own test (parked ones are out of every pair by their filter).
    const bool walker = p.planarWalker && IsCrowdLayer(p.layer);
    p.object->setUserIndex2(walker ? detail::kCrowdMark : 0);
    // The broadphase files an object by its mark when it enters: one whose mark changed
    // while in the world enters again on the other side.
    btBroadphaseProxy* h = p.object->getBroadphaseHandle();
    if (h && impl_->broadphase.InGrid(h) != walker) impl_->world.refreshBroadphaseProxy(p.object.get());
}

namespace {

uint32_t CellHash(int cx, int cz, uint32_t mask) {
    return (static_cast<uint32_t>(cx) * 73856093u ^ static_cast<uint32_t>(cz) * 19349663u) & mask;
}

int CellIndex(float v, float cell) { return static_cast<int>(std::clamp(std::floor(v / cell), -1.0e9f, 1.0e9f)); }

}  // namespace

void PhysicsWorld::SeparateCrowd(float fixedDelta) {
    // Share of an overlap pushed apart per step (the rest next step), and passes over
    // the pairs: a crowd pressed together settles without jitter, as with Bullet's own
    // contacts, and a walker pushed from behind passes the push on.
    constexpr float kPushShare = 0.4f;
    constexpr int kPasses = 8;
    constexpr float kSettled = 1e-5f;  // metres a step
    Impl& im = *impl_;
    detail::CrowdArrays& s = im.crowdArrays;
    detail::CrowdFields& in = s.in;
    in.Resize(im.bodies.size());
    size_t n = 0;
    float widest = 0.0f;
    for (ColliderProxy* p : im.bodies) {
        if (!InCrowd(*p)) continue;
        btRigidBody* b = p->rigid();
        const btVector3& o = b->getWorldTransform().getOrigin();
        const float r = p->geometry.radius;
        const float half = (p->geometry.shape == Collider::Shape::Capsule ? p->geometry.halfSegment : 0.0f) + r;
        const btVector3& v = b->getLinearVelocity();
        in.proxy[n] = p;
        in.serial[n] = p->serial;
        in.x[n] = o.x();
        in.z[n] = o.z();
        in.radius[n] = r;
        in.low[n] = o.y() - half;
        in.high[n] = o.y() + half;
        in.inverseMass[n] = b->getInvMass();
        in.speed[n] = v.length();
        in.vx[n] = v.x();
        in.vz[n] = v.z();
        widest = std::max(widest, r);
        ++n;
    }
    if (n < 2 || widest <= 0.0f) return;
    // A grid of cells four radii of the widest walker wide: a walker meets only those in
    // its own cell and the eight round it. Its size never follows the speeds: one walker
    // flung by a blast would put the whole crowd in one cell. Cells are hashed into
    // buckets (twice as many as walkers), so the grid follows the crowd, not the map.
    const float cell = 4.0f * widest;
    // How far ahead a pair is looked at: what two walkers close in a step, at most the
    // room the cells leave.
    const float farthestAhead = cell - 2.0f * widest;
    uint32_t buckets = 64;
    while (buckets < 2 * n) buckets *= 2;
    const uint32_t mask = buckets - 1;
    s.bucket.resize(n);
    s.bucketStart.assign(buckets + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        in.cellX[i] = CellIndex(in.x[i], cell);
        in.cellZ[i] = CellIndex(in.z[i], cell);
        s.bucket[i] = CellHash(in.cellX[i], in.cellZ[i], mask);
        ++s.bucketStart[s.bucket[i] + 1];
    }
    for (uint32_t b = 0; b < buckets; ++b) s.bucketStart[b + 1] += s.bucketStart[b];
    detail::CrowdFields& out = s.out;
    out.Resize(n);
    s.fill.assign(s.bucketStart.begin(), s.bucketStart.end() - 1);
    for (size_t i = 0; i < n; ++i) out.CopyFrom(in, i, s.fill[s.bucket[i]]++);
    // Within a bucket: by cell, then serial, so a cell's walkers lie together and the
    // result never depends on the order the bodies were listed in. Buckets are short.
    auto before = [&](size_t a, size_t b) {
        if (out.cellX[a] != out.cellX[b]) return out.cellX[a] < out.cellX[b];
        if (out.cellZ[a] != out.cellZ[b]) return out.cellZ[a] < out.cellZ[b];
        return out.serial[a] < out.serial[b];
    };
    detail::CrowdFields& tmp = in;  // its gathered order is no longer needed
    for (uint32_t b = 0; b < buckets; ++b) {
        const uint32_t from = s.bucketStart[b], to = s.bucketStart[b + 1];
        for (uint32_t i = from + 1; i < to; ++i) {
            if (!before(i, i - 1)) continue;
            tmp.CopyFrom(out, i, 0);
            uint32_t j = i;
            out.CopyFrom(out, j - 1, j);
            --j;
            while (j > from) {
                // Compare the held walker (tmp[0]) with out[j - 1].
                const bool less = tmp.cellX[0] != out.cellX[j - 1]   ? tmp.cellX[0] < out.cellX[j - 1]
                                  : tmp.cellZ[0] != out.cellZ[j - 1] ? tmp.cellZ[0] < out.cellZ[j - 1]
                                                                     : tmp.serial[0] < out.serial[j - 1];
                if (!less) break;
                out.CopyFrom(out, j - 1, j);
                --j;
            }
            out.CopyFrom(tmp, 0, j);
        }
    }
    s.vx0.assign(out.vx.begin(), out.vx.end());
    s.vz0.assign(out.vz.begin(), out.vz.end());

    // The run of one cell's walkers in the sorted list: [first, last).
    auto runOf = [&](int cx, int cz, uint32_t& first, uint32_t& last) {
        const uint32_t b = CellHash(cx, cz, mask);
        first = last = s.bucketStart[b];
        const uint32_t end = s.bucketStart[b + 1];
        while (first < end && (out.cellX[first] != cx || out.cellZ[first] != cz)) ++first;
        last = first;
        while (last < end && out.cellX[last] == cx && out.cellZ[last] == cz) ++last;
    };
    // Pairs touching or about to touch within the step (speculative, so a walker is
    // stopped at the other's surface instead of entering it first). Each pair once: a
    // cell meets itself and the four cells ahead of it (+x, and +z in its own column).
    auto& pairs = im.crowdPairs;
    pairs.clear();
    auto consider = [&](uint32_t i, uint32_t j) {
        if (out.high[i] < out.low[j] || out.high[j] < out.low[i]) return;
        const float ia = out.inverseMass[i], ib = out.inverseMass[j];
        if (ia + ib <= 0.0f) return;
        const float reach = out.radius[i] + out.radius[j];
        const float ahead = std::min(farthestAhead, (out.speed[i] + out.speed[j]) * fixedDelta);
        float dx = out.x[i] - out.x[j], dz = out.z[i] - out.z[j];
        const float d2 = dx * dx + dz * dz;
        if (d2 >= (reach + ahead) * (reach + ahead)) return;
        detail::CrowdPair pair;
        pair.a = i;
        pair.b = j;
        pair.ia = ia;
        pair.ib = ib;
        if (out.serial[j] < out.serial[i]) {
            std::swap(pair.a, pair.b);
            std::swap(pair.ia, pair.ib);
            dx = -dx;
            dz = -dz;
        }
        const float d = std::sqrt(d2);
        // Two walkers on one spot part along x, the older one towards +x.
        if (d > 1e-6f) {
            pair.nx = dx / d;
            pair.nz = dz / d;
        }
        pair.share = 1.0f / (ia + ib);
        // Apart: they may close the gap in this step, no more. Overlapping: they part by a
        // share of the overlap.
        pair.separation = d >= reach ? (reach - d) / fixedDelta : (reach - d) * kPushShare / fixedDelta;
        pairs.push_back(pair);
    };
    constexpr int kAhead[4][2] = {{0, 1}, {1, -1}, {1, 0}, {1, 1}};
    for (uint32_t first = 0; first < n;) {
        const int cx = out.cellX[first], cz = out.cellZ[first];
        uint32_t last = first;
        while (last < n && out.cellX[last] == cx && out.cellZ[last] == cz) ++last;
        uint32_t from[4], to[4];
        for (int c = 0; c < 4; ++c) runOf(cx + kAhead[c][0], cz + kAhead[c][1], from[c], to[c]);
        for (uint32_t i = first; i < last; ++i) {
            for (uint32_t j = i + 1; j < last; ++j) consider(i, j);
            for (int c = 0; c < 4; ++c)
                for (uint32_t j = from[c]; j < to[c]; ++j) consider(i, j);
        }
        first = last;
    }
    // Sequential impulses on the velocities, as a contact solver does: each pair's total
    // push only ever parts the two.
    float* vx = out.vx.data();
    float* vz = out.vz.data();
    for (int pass = 0; pass < kPasses; ++pass) {
        // A pass that moves no velocity by more than this has settled the crowd: the
        // passes left would change nothing one could see (a hundredth of a millimetre a step).
        float largest = 0.0f;
        for (detail::CrowdPair& pair : pairs) {
            const float parting = (vx[pair.a] - vx[pair.b]) * pair.nx + (vz[pair.a] - vz[pair.b]) * pair.nz;
            const float total = std::max(0.0f, pair.pushed + (pair.separation - parting) * pair.share);
            const float push = total - pair.pushed;
            pair.pushed = total;
            vx[pair.a] += pair.nx * (push * pair.ia);
            vz[pair.a] += pair.nz * (push * pair.ia);
            vx[pair.b] -= pair.nx * (push * pair.ib);
            vz[pair.b] -= pair.nz * (push * pair.ib);
            largest = std::max(largest, std::fabs(push) * (pair.ia + pair.ib));
        }
        if (largest * fixedDelta < kSettled) break;
    }
    for (size_t i = 0; i < n; ++i) {
        if (vx[i] == s.vx0[i] && vz[i] == s.vz0[i]) continue;
        ColliderProxy& p = *out.proxy[i];
        btRigidBody* b = p.rigid();
        // For this step only, as a MovePosition's velocity is.
        if (!p.restoreAfterStep) {
            p.restoreLinear = b->getLinearVelocity();
            p.restoreAngular = b->getAngularVelocity();
            p.restoreAfterStep = true;
        }
        b->setLinearVelocity(btVector3(vx[i], b->getLinearVelocity().y(), vz[i]));
        b->activate(true);
    }
}

}  // namespace eng
