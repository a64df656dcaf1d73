#pragma once
// One record in two roles: a registration made by the scene (an id, the template to
// clone and how many clones to make in advance) and a pooled entry made by the pool
// (the id, the clone the pool owns and whether a caller holds it).
#include <cstdint>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/weak_ref.h"

struct PoolObject {
    // The parking place of every entry no caller holds.
    static constexpr eng::Vector3 kParkingPosition{0.0f, -100.0f, 0.0f};

    std::string ObjectId;
    // Registration: the template that is cloned (its name prefixes the clones' names).
    eng::Template Template;
    // Pooled entry: the clone. The engine owns it; the pool keeps it for the scene.
    eng::WeakRef<eng::Object> Object;
    bool isAllocated = false;
    // Registration: clones made 1.5 s after the pool starts. Entries: 0.
    int32_t initialGeneration = 0;

    // Creates an entry from `registration`: clones the template at the template's own
    // pose, names the clone "<template name>_<index in Pooled>", parks it and appends
    // it to ObjectPool::Instance()'s entries. Throws when there is no pool.
    // The reference is valid until the next entry is appended.
    static const PoolObject& Instantiate(const PoolObject& registration);

    // Marks the entry held, then activates the object.
    void Allocate();
    // Marks the entry free, parks the object, then deactivates it.
    void Deallocate();
};
