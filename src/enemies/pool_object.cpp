#include "enemies/pool_object.h"

#include <stdexcept>
#include <string>

#include "enemies/object_pool.h"

const PoolObject& PoolObject::Instantiate(const PoolObject& registration) {
    ObjectPool* pool = ObjectPool::Instance();
    if (!pool) throw std::runtime_error("PoolObject::Instantiate: there is no ObjectPool in the scene; add one to the scene");
    return pool->pooled_[pool->MakeEntry(registration, /*free=*/true)];
}

size_t ObjectPool::MakeEntry(const PoolObject& registration, bool free) {
    // Copies: the clone's callbacks run before they are needed again, and may grow
    // the registrations or the entries.
    const std::string templateName = registration.Template.name;
    const std::string id = registration.ObjectId;
    // The clone is named while it is built, so its components already see the name.
    const size_t index = pooled_.size();
    eng::Template named = registration.Template;
    named.name = templateName + "_" + std::to_string(index);
    eng::Object& clone = engine().Instantiate(named);

    PoolObject entry;
    entry.ObjectId = id;
    entry.Object = eng::WeakRef<eng::Object>(clone);
    entry.Deallocate();
    // The clone's own callbacks may have added entries meanwhile: the name is the
    // index it is appended at.
    if (const size_t at = pooled_.size(); at != index) clone.SetName(templateName + "_" + std::to_string(at));
    return Append(std::move(entry), free);
}

void PoolObject::Allocate() {
    isAllocated = true;
    if (eng::Object* o = Object.get()) o->SetActive(true);
}

void PoolObject::Deallocate() {
    isAllocated = false;
    if (eng::Object* o = Object.get()) {
        o->transform().SetPosition(kParkingPosition);
        o->SetActive(false);
    }
}
