// [SECTION] The world's broadphase: crowd walkers in a grid, the rest in Bullet's tree
#include "platform/physics/crowd_broadphase.h"

#include <algorithm>
#include <cmath>

namespace eng::detail {

namespace {

// As Bullet's tree fattens its leaves: a walker's pairs are found a little early and
// kept a little longer, so a pair does not flicker at the edge of two boxes.
constexpr float kMargin = 0.05f;

bool Overlap(const btVector3& alo, const btVector3& ahi, const btVector3& blo, const btVector3& bhi) {
    return alo.x() <= bhi.x() && blo.x() <= ahi.x() && alo.y() <= bhi.y() && blo.y() <= ahi.y() &&
           alo.z() <= bhi.z() && blo.z() <= ahi.z();
}

int CellOf(float v, float cell) {
    // Clamped: a far box (a parked body's) must not overflow the cell index.
    const float c = std::floor(v / cell);
    return static_cast<int>(std::clamp(c, -1.0e9f, 1.0e9f));
}

}  // namespace

CrowdBroadphase::CrowdBroadphase(btOverlappingPairCache* cache, int walkerMark)
    : cache_(cache), tree_(cache), walkerMark_(walkerMark) {}

CrowdBroadphase::~CrowdBroadphase() = default;

bool CrowdBroadphase::InGrid(const btBroadphaseProxy* proxy) const { return proxy->m_uniqueId >= (1 << 28); }

btBroadphaseProxy* CrowdBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                                void* userPtr, int group, int mask, btDispatcher* dispatcher) {
    const auto* obj = static_cast<const btCollisionObject*>(userPtr);
    if (!obj || obj->getUserIndex2() != walkerMark_) {
        btBroadphaseProxy* p = tree_.createProxy(aabbMin, aabbMax, shapeType, userPtr, group, mask, dispatcher);
        // The tree's own ids count from 1; ours start far above them.
        if (p->m_uniqueId >= (1 << 28)) throw std::length_error("CrowdBroadphase: too many broadphase proxies");
        others_.push_back(p);
        return p;
    }
    auto w = std::make_unique<WalkerProxy>(aabbMin, aabbMax, userPtr, group, mask);
    w->m_uniqueId = nextId_++;
    if (nextId_ == 0x7fffffff) nextId_ = 1 << 28;  // wraps only after two billion walkers entered
    w->leaf = &w->node;
    w->node.volume = btDbvtVolume::FromMM(aabbMin - btVector3(kMargin, kMargin, kMargin),
                                          aabbMax + btVector3(kMargin, kMargin, kMargin));
    w->node.data = w.get();
    w->index = walkers_.size();
    w->loose = true;
    loose_.push_back(w.get());
    walkers_.push_back(std::move(w));
    return walkers_.back().get();
}

void CrowdBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    if (!InGrid(proxy)) {
        // Kept in order of entry, so pairs are met in the same order run after run.
        if (auto it = std::find(others_.begin(), others_.end(), proxy); it != others_.end()) others_.erase(it);
        tree_.destroyProxy(proxy, dispatcher);
        return;
    }
    auto* w = static_cast<WalkerProxy*>(proxy);
    cache_->removeOverlappingPairsContainingProxy(w, dispatcher);
    if (w->loose) std::erase(loose_, w);
    if (w->filed) stale_ = true;
    const size_t at = w->index;
    walkers_[at] = std::move(walkers_.back());
    walkers_[at]->index = at;
    walkers_.pop_back();
}

void CrowdBroadphase::FileCell(WalkerProxy& w, int& cx, int& cz) const {
    cx = CellOf(0.5f * (w.m_aabbMin.x() + w.m_aabbMax.x()), cell_);
    cz = CellOf(0.5f * (w.m_aabbMin.z() + w.m_aabbMax.z()), cell_);
}

void CrowdBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                              btDispatcher* dispatcher) {
    if (!InGrid(proxy)) {
        tree_.setAabb(proxy, aabbMin, aabbMax, dispatcher);
        return;
    }
    auto* w = static_cast<WalkerProxy*>(proxy);
    w->m_aabbMin = aabbMin;
    w->m_aabbMax = aabbMax;
    w->node.volume = btDbvtVolume::FromMM(aabbMin - btVector3(kMargin, kMargin, kMargin),
                                          aabbMax + btVector3(kMargin, kMargin, kMargin));
    if (w->loose) return;
    int cx, cz;
    FileCell(*w, cx, cz);
    const float hx = 0.5f * (aabbMax.x() - aabbMin.x()), hz = 0.5f * (aabbMax.z() - aabbMin.z());
    // Out of the cell it is filed under (or wider than the grid's reach): queries ask it
    // on its own until the next build.
    if (!w->filed || cx != w->cellX || cz != w->cellZ || std::max(hx, hz) > reach_) {
        w->loose = true;
        loose_.push_back(w);
    }
}

void CrowdBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const {
    if (!InGrid(proxy)) {
        tree_.getAabb(proxy, aabbMin, aabbMax);
        return;
    }
    aabbMin = proxy->m_aabbMin;
    aabbMax = proxy->m_aabbMax;
}

void CrowdBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
    tree_.getBroadphaseAabb(aabbMin, aabbMax);
    for (const auto& w : walkers_) {
        aabbMin.setMin(w->m_aabbMin);
        aabbMax.setMax(w->m_aabbMax);
    }
}

uint32_t CrowdBroadphase::Bucket(int cx, int cz) const {
    const uint32_t h = static_cast<uint32_t>(cx) * 73856093u ^ static_cast<uint32_t>(cz) * 19349663u;
    return h & bucketMask_;
}

void CrowdBroadphase::BuildGrid() {
    // Parked walkers (filter group 0) are out of every pair and query: not filed.
    filed_.clear();
    double extent = 0.0;
    size_t counted = 0;
    float reach = 0.0f;
    walkerGroups_ = walkerMasks_ = 0;
    for (const auto& w : walkers_) {
        w->filed = false;
        w->loose = false;
        if (w->m_collisionFilterGroup == 0) continue;
        const float hx = 0.5f * (w->m_aabbMax.x() - w->m_aabbMin.x()), hz = 0.5f * (w->m_aabbMax.z() - w->m_aabbMin.z());
        extent += std::max(hx, hz);
        ++counted;
        reach = std::max(reach, std::max(hx, hz));
        walkerGroups_ |= w->m_collisionFilterGroup;
        walkerMasks_ |= w->m_collisionFilterMask;
    }
    loose_.clear();
    stale_ = false;
    reach_ = reach;
    // Cells about two boxes wide: a box query of a walker's size meets few cells, and a
    // cell holds a handful of walkers even in a crowd pressed together.
    cell_ = counted ? std::max(0.25f, static_cast<float>(4.0 * extent / static_cast<double>(counted))) : 2.0f;
    uint32_t buckets = 64;
    while (buckets < 2 * counted) buckets *= 2;
    bucketMask_ = buckets - 1;
    bucketStart_.assign(buckets + 1, 0);
    for (const auto& w : walkers_) {
        if (w->m_collisionFilterGroup == 0) continue;
        FileCell(*w, w->cellX, w->cellZ);
        w->filed = true;
        ++bucketStart_[Bucket(w->cellX, w->cellZ) + 1];
    }
    for (uint32_t b = 0; b < buckets; ++b) bucketStart_[b + 1] += bucketStart_[b];
    filed_.resize(counted);
    std::vector<uint32_t>& fill = bucketFill_;
    fill.assign(bucketStart_.begin(), bucketStart_.end() - 1);
    for (const auto& w : walkers_)
        if (w->filed) filed_[fill[Bucket(w->cellX, w->cellZ)]++] = w.get();
}

template <class F>
void CrowdBroadphase::ForEachWalkerIn(const btVector3& lo, const btVector3& hi, F&& f) {
    if (stale_) BuildGrid();
    for (WalkerProxy* w : loose_)
        if (w->m_collisionFilterGroup != 0) f(*w);
    if (filed_.empty()) return;
    const int x0 = CellOf(lo.x() - reach_, cell_), x1 = CellOf(hi.x() + reach_, cell_);
    const int z0 = CellOf(lo.z() - reach_, cell_), z1 = CellOf(hi.z() + reach_, cell_);
    const double cells = (static_cast<double>(x1) - x0 + 1) * (static_cast<double>(z1) - z0 + 1);
    if (cells >= static_cast<double>(filed_.size())) {
        // A box over more cells than there are walkers (a map-wide zone): read them all.
        for (WalkerProxy* w : filed_)
            if (!w->loose && w->cellX >= x0 && w->cellX <= x1 && w->cellZ >= z0 && w->cellZ <= z1) f(*w);
        return;
    }
    for (int cx = x0; cx <= x1; ++cx) {
        for (int cz = z0; cz <= z1; ++cz) {
            const uint32_t b = Bucket(cx, cz);
            for (uint32_t k = bucketStart_[b]; k < bucketStart_[b + 1]; ++k) {
                WalkerProxy* w = filed_[k];
                // A bucket holds other cells' walkers too; each walker answers from its own cell only.
                if (w->cellX == cx && w->cellZ == cz && !w->loose) f(*w);
            }
        }
    }
}

void CrowdBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) {
    tree_.aabbTest(aabbMin, aabbMax, callback);
    ForEachWalkerIn(aabbMin, aabbMax, [&](WalkerProxy& w) {
        if (Overlap(w.node.volume.Mins(), w.node.volume.Maxs(), aabbMin, aabbMax)) callback.process(&w);
    });
}

void CrowdBroadphase::rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback,
                              const btVector3& aabbMin, const btVector3& aabbMax) {
    tree_.rayTest(from, to, callback, aabbMin, aabbMax);
    if (stale_) BuildGrid();
    for (WalkerProxy* w : loose_)
        if (w->m_collisionFilterGroup != 0) callback.process(w);
    if (filed_.empty()) return;
    // Column by column of cells along the ray in the ground plane: in each, the cells
    // its part of the ray crosses (widened by the grid's reach).
    const float dx = to.x() - from.x(), dz = to.z() - from.z();
    const int x0 = CellOf(std::min(from.x(), to.x()) - reach_, cell_);
    const int x1 = CellOf(std::max(from.x(), to.x()) + reach_, cell_);
    for (int cx = x0; cx <= x1; ++cx) {
        float t0 = 0.0f, t1 = 1.0f;
        if (std::fabs(dx) > 1e-12f) {
            const float xa = static_cast<float>(cx) * cell_ - reach_, xb = static_cast<float>(cx + 1) * cell_ + reach_;
            float ta = (xa - from.x()) / dx, tb = (xb - from.x()) / dx;
            if (ta > tb) std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
            if (t0 > t1) continue;
        }
        const float za = from.z() + dz * t0, zb = from.z() + dz * t1;
        const int z0 = CellOf(std::min(za, zb) - reach_, cell_), z1 = CellOf(std::max(za, zb) + reach_, cell_);
        for (int cz = z0; cz <= z1; ++cz) {
            const uint32_t b = Bucket(cx, cz);
            for (uint32_t k = bucketStart_[b]; k < bucketStart_[b + 1]; ++k) {
                WalkerProxy* w = filed_[k];
                if (w->cellX == cx && w->cellZ == cz && !w->loose) callback.process(w);
            }
        }
    }
}

void CrowdBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    tree_.calculateOverlappingPairs(dispatcher);
    BuildGrid();
    // Pairs of a walker and one of the tree's objects: asked from the tree's side (a few
    // walls, props and bodies), each over the grid's cells its box covers.
    for (btBroadphaseProxy* o : others_) {
        if (!(o->m_collisionFilterGroup & walkerMasks_) || !(o->m_collisionFilterMask & walkerGroups_)) continue;
        const btDbvtVolume& ov = static_cast<btDbvtProxy*>(o)->leaf->volume;
        ForEachWalkerIn(ov.Mins(), ov.Maxs(), [&](WalkerProxy& w) {
            if (Overlap(w.node.volume.Mins(), w.node.volume.Maxs(), ov.Mins(), ov.Maxs())) cache_->addOverlappingPair(&w, o);
        });
    }
    // A walker's pairs whose boxes have parted end (the tree ends its own pairs).
    apart_.clear();
    btBroadphasePairArray& pairs = cache_->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        btBroadphasePair& p = pairs[i];
        if (!InGrid(p.m_pProxy0) && !InGrid(p.m_pProxy1)) continue;
        const btDbvtVolume& a = static_cast<btDbvtProxy*>(p.m_pProxy0)->leaf->volume;
        const btDbvtVolume& b = static_cast<btDbvtProxy*>(p.m_pProxy1)->leaf->volume;
        if (!Intersect(a, b)) apart_.emplace_back(p.m_pProxy0, p.m_pProxy1);
    }
    for (auto& [a, b] : apart_) cache_->removeOverlappingPair(a, b, dispatcher);
}

}  // namespace eng::detail
