#include "enemies/object_pool.h"

#include "platform/core/engine.h"

namespace {

// An entry can be handed out only while its clone exists and is not being removed.
bool Usable(const PoolObject& e) {
    const eng::Object* o = e.Object.get();
    return o && !o->isPendingRemoval();
}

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
    PoolObject* entry = nullptr;
    for (PoolObject& e : pooled_) {
        if (!e.isAllocated && e.ObjectId == id && Usable(e)) {
            entry = &e;
            break;
        }
    }
    if (!entry) {
        const PoolObject* reg = FindRegistration(id);
        if (!reg) throw UnknownPoolIdError("ObjectPool: no registration has the id '" + std::string(id) +
                                           "'; add one to PoolObjectsReg");
        PoolObject::Instantiate(*reg);
        entry = &pooled_.back();
    }
    eng::Object& object = *entry->Object.get();
    // Placed before activation, so whatever runs on activation sees the new pose.
    object.transform().SetPositionAndRotation(position, rotation);
    entry->Allocate();
    return object;
}

void ObjectPool::Pool(const eng::Object& object) {
    if (PoolObject* e = EntryOf(object)) e->Deallocate();
}

void ObjectPool::Pool(std::string_view name) {
    if (PoolObject* e = EntryNamed(name)) e->Deallocate();
}

bool ObjectPool::CanGetPooled(std::string_view name) const {
    return const_cast<ObjectPool*>(this)->EntryNamed(name) != nullptr;
}

bool ObjectPool::CanGetPooled(const eng::Object& object) const {
    return const_cast<ObjectPool*>(this)->EntryOf(object) != nullptr;
}

size_t ObjectPool::Append(PoolObject entry) {
    pooled_.push_back(std::move(entry));
    return pooled_.size() - 1;
}

const PoolObject* ObjectPool::FindRegistration(std::string_view id) const {
    for (const PoolObject& reg : PoolObjectsReg)
        if (reg.ObjectId == id) return &reg;
    return nullptr;
}

PoolObject* ObjectPool::EntryOf(const eng::Object& object) {
    for (PoolObject& e : pooled_)
        if (e.Object.get() == &object) return &e;
    return nullptr;
}

PoolObject* ObjectPool::EntryNamed(std::string_view name) {
    for (PoolObject& e : pooled_)
        if (const eng::Object* o = e.Object.get(); o && o->name() == name) return &e;
    return nullptr;
}
