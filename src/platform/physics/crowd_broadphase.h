#pragma once
// Internal to platform/physics: the world's broadphase. Walkers of a crowd layer live
// in a grid of their own; everything else (walls, props, the hero, pickups, chests) in
// Bullet's tree. Only this folder's .cpp files include it (it brings in Bullet).
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace eng::detail {

// A walker's entry: a btDbvtProxy so that the tree's own clean-up of stale pairs
// (which reads both sides' leaf volumes) can read it too; `node` is that leaf.
struct WalkerProxy : btDbvtProxy {
    WalkerProxy(const btVector3& lo, const btVector3& hi, void* user, int group, int mask)
        : btDbvtProxy(lo, hi, user, group, mask) {}
    btDbvtNode node{};
    size_t index = 0;      // in CrowdBroadphase::walkers_
    int cellX = 0, cellZ = 0;  // the cell it is filed under (its box's centre)
    bool filed = false;    // in the grid as last built, at (cellX, cellZ)
    bool loose = false;    // in the loose list: moved out of its cell since the build
};

// Bullet's broadphase interface over two parts sharing one pair cache:
// - Bullet's tree (btDbvtBroadphase) for every object that is not a crowd walker;
// - a grid of the walkers (those whose Bullet object carries `walkerMark` in its second
//   user index when it enters), rebuilt by a counting sort at every step. Two walkers
//   never pair (the crowd pass keeps them apart), so the grid never looks for walker
//   pairs; it pairs each walker with the tree's objects whose boxes meet its box.
// Box and ray queries ask both parts and hand every candidate to the callback once.
class CrowdBroadphase final : public btBroadphaseInterface {
public:
    CrowdBroadphase(btOverlappingPairCache* cache, int walkerMark);
    ~CrowdBroadphase() override;

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int group, int mask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
    void rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback,
                 const btVector3& aabbMin = btVector3(0, 0, 0), const btVector3& aabbMax = btVector3(0, 0, 0)) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    btOverlappingPairCache* getOverlappingPairCache() override { return cache_; }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return cache_; }
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    void resetPool(btDispatcher* dispatcher) override { tree_.resetPool(dispatcher); }
    void printStats() override {}

    // Whether `proxy` is one of the grid's walkers.
    bool InGrid(const btBroadphaseProxy* proxy) const;
    size_t walkerCount() const { return walkers_.size(); }

private:
    template <class F>
    void ForEachWalkerIn(const btVector3& lo, const btVector3& hi, F&& f);
    void BuildGrid();
    void FileCell(WalkerProxy& w, int& cx, int& cz) const;
    uint32_t Bucket(int cx, int cz) const;

    btOverlappingPairCache* cache_;
    btDbvtBroadphase tree_;
    int walkerMark_;
    std::vector<std::unique_ptr<WalkerProxy>> walkers_;
    // The tree's proxies, to pair them with the walkers near them.
    std::vector<btBroadphaseProxy*> others_;
    int nextId_ = 1 << 28;  // walkers' ids, apart from the tree's (which count from 1)

    // The grid: walkers filed by the cell of their box's centre, bucketed by a hash of
    // the cell (a counting sort), so its size follows the walkers, not the map.
    float cell_ = 2.0f;
    float reach_ = 0.0f;  // the widest half-extent of a filed walker's box in x or z
    uint32_t bucketMask_ = 0;
    std::vector<uint32_t> bucketStart_;  // bucketMask_ + 2 entries
    std::vector<WalkerProxy*> filed_;    // by bucket
    std::vector<uint32_t> bucketFill_;   // the counting sort's cursors
    std::vector<WalkerProxy*> loose_;    // moved since the build: asked one by one
    bool stale_ = true;                  // a walker left: rebuild before the next query
    int walkerGroups_ = 0, walkerMasks_ = 0;  // over the filed walkers
    std::vector<std::pair<btBroadphaseProxy*, btBroadphaseProxy*>> apart_;
};

}  // namespace eng::detail
