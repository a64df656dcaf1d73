#include "enemies/pool_object.h"

#include <stdexcept>
#include <string>

#include "enemies/object_pool.h"

const PoolObject& PoolObject::Instantiate(const PoolObject& registration) {
    ObjectPool* pool = ObjectPool::Instance();
    if (!pool) throw std::runtime_error("PoolObject::Instantiate: there is no ObjectPool in the scene; add one to the scene");

    // Copies: the clone's callbacks run before they are needed again.
    const std::string templateName = registration.Template.name;
    const std::string id = registration.ObjectId;
    // The clone is named while it is built, so its components already see the name.
    const size_t index = pool->Pooled().size();
    eng::Template named{templateName + "_" + std::to_string(index), registration.Template.build};
    eng::Object& clone = pool->engine().Instantiate(named);

    PoolObject entry;
    entry.ObjectId = id;
    entry.Object = eng::WeakRef<eng::Object>(clone);
    entry.Deallocate();
    // The clone's own callbacks may have added entries meanwhile: the name is the
    // index it is appended at.
    if (const size_t at = pool->Pooled().size(); at != index)
        clone.SetName(templateName + "_" + std::to_string(at));
    return pool->pooled_[pool->Append(std::move(entry))];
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
