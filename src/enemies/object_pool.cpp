#include "enemies/object_pool.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace {

// An entry can be handed out only while its clone exists and is not being removed.
bool Usable(const PoolObject& e) {
    const eng::Object* o = e.Object.get();
    return o && !o->isPendingRemoval();
}

// std heap functions build max-heaps; this order makes the smallest index the top.
constexpr std::greater<size_t> kMinHeap{};

}  // namespace

void ObjectPool::Awake() { ClaimInstance(this); }

void ObjectPool::Start() {
    if (Instance() != this) return;
    Invoke("InitialInstantiate", kInitialInstantiateDelay, [this] { InitialInstantiate(); });
}

void ObjectPool::InitialInstantiate() {
    for (const PoolObject& reg : PoolObjectsReg)
        for (int32_t i = 0; i < reg.initialGeneration; ++i) PoolObject::Instantiate(reg);
}

eng::Object& ObjectPool::GetPoolObject(std::string_view id, eng::Vector3 position, eng::Quaternion rotation) {
    size_t index = kNone;
    if (auto it = freeById_.find(id); it != freeById_.end()) {
        std::vector<size_t>& heap = it->second;
        while (!heap.empty() && index == kNone) {
            std::pop_heap(heap.begin(), heap.end(), kMinHeap);
            const size_t top = heap.back();
            heap.pop_back();
            if (Usable(pooled_[top])) index = top;
        }
    }
    if (index == kNone) {
        const PoolObject* reg = FindRegistration(id);
        if (!reg) throw UnknownPoolIdError("ObjectPool: no registration has the id '" + std::string(id) +
                                           "'; add one to PoolObjectsReg");
        // Made for this caller, so it never joins the free heap: the clone's own
        // callbacks may have parked other entries of the id meanwhile, and those
        // stay free for the next request.
        index = MakeEntry(*reg, /*free=*/false);
    }
    PoolObject& entry = pooled_[index];
    eng::Object& object = *entry.Object.get();
    // Placed before activation, so whatever runs on activation sees the new pose.
    object.transform().SetPositionAndRotation(position, rotation);
    entry.Allocate();
    return object;
}

void ObjectPool::Pool(const eng::Object& object) {
    if (size_t i = IndexOf(object); i != kNone) Park(i);
}

void ObjectPool::Pool(std::string_view name) {
    if (size_t i = IndexNamed(name); i != kNone) Park(i);
}

bool ObjectPool::CanGetPooled(std::string_view name) const { return IndexNamed(name) != kNone; }

bool ObjectPool::CanGetPooled(const eng::Object& object) const { return IndexOf(object) != kNone; }

size_t ObjectPool::Append(PoolObject entry, bool free) {
    const size_t index = pooled_.size();
    pooled_.push_back(std::move(entry));
    PoolObject& e = pooled_.back();
    if (const eng::Object* o = e.Object.get()) {
        byObject_.insert_or_assign(o, index);
        byName_.try_emplace(o->name(), index);
    }
    std::vector<size_t>& heap = freeById_[e.ObjectId];
    if (free && !e.isAllocated) {
        heap.push_back(index);
        std::push_heap(heap.begin(), heap.end(), kMinHeap);
    }
    return index;
}

void ObjectPool::Park(size_t index) {
    const bool wasHeld = pooled_[index].isAllocated;
    // The object's deactivation may ask the pool for more and grow `pooled_`, so no
    // reference into it is held across Deallocate.
    const std::string id = pooled_[index].ObjectId;
    pooled_[index].Deallocate();
    // A parked entry is already on its heap; parking it again only moves it.
    if (wasHeld) {
        std::vector<size_t>& heap = freeById_[id];
        heap.push_back(index);
        std::push_heap(heap.begin(), heap.end(), kMinHeap);
    }
}

const PoolObject* ObjectPool::FindRegistration(std::string_view id) const {
    for (const PoolObject& reg : PoolObjectsReg)
        if (reg.ObjectId == id) return &reg;
    return nullptr;
}

size_t ObjectPool::IndexOf(const eng::Object& object) const {
    auto it = byObject_.find(&object);
    if (it == byObject_.end() || pooled_[it->second].Object.get() != &object) return kNone;
    return it->second;
}

size_t ObjectPool::IndexNamed(std::string_view name) const {
    if (byNameRenames_ != eng::Object::renameCount()) RebuildNameIndex();
    auto it = byName_.find(name);
    if (it == byName_.end()) return kNone;
    if (const eng::Object* o = pooled_[it->second].Object.get(); o && o->name() == name) return it->second;
    // The indexed clone is gone; a later entry may carry the same name.
    for (size_t i = it->second + 1; i < pooled_.size(); ++i)
        if (const eng::Object* o = pooled_[i].Object.get(); o && o->name() == name) return i;
    return kNone;
}

void ObjectPool::RebuildNameIndex() const {
    byName_.clear();
    for (size_t i = 0; i < pooled_.size(); ++i)
        if (const eng::Object* o = pooled_[i].Object.get()) byName_.try_emplace(o->name(), i);
    byNameRenames_ = eng::Object::renameCount();
}
