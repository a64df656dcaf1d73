#pragma once
// The scene's pool of reusable objects (enemies, bullets, effects). Callers ask for
// an object by id and pose and get an active clone; they hand it back with Pool(),
// which parks it inactive until the next request for that id. The pool only grows:
// a request that finds no free entry of its id clones one more.
//
// Order is part of the contract: a request gets the first free entry of its id in
// creation order, and clones are named after their index in Pooled().
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "enemies/pool_object.h"
#include "platform/core/behaviour.h"
#include "platform/core/quaternion.h"
#include "platform/core/single_instance.h"
#include "platform/core/vector3.h"

// A request for an id that no registration has: a scene configuration error.
class UnknownPoolIdError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ObjectPool : public eng::Behaviour, public eng::SingleInstance<ObjectPool> {
public:
    static constexpr float kInitialInstantiateDelay = 1.5f;

    // Registrations in editor order; the scene fills them.
    std::vector<PoolObject> PoolObjectsReg;

    // Pooled entries in creation order. Read-only: entries change state only through
    // the pool's operations.
    const std::vector<PoolObject>& Pooled() const { return pooled_; }

    void Awake() override;
    void Start() override;

    // Makes every registration's advance clones, in registration order.
    void InitialInstantiate();

    // An active object of `id` at the pose: the first free entry of that id, or one new
    // clone when every entry of the id is held. Throws UnknownPoolIdError (creating
    // nothing) when no registration has the id.
    eng::Object& GetPoolObject(std::string_view id, eng::Vector3 position, eng::Quaternion rotation);

    // Parks the entry that holds this very object; ignores objects the pool does not hold.
    void Pool(const eng::Object& object);
    // Parks the first entry whose object is currently named `name`; ignores unknown names.
    void Pool(std::string_view name);

    bool CanGetPooled(std::string_view name) const;
    bool CanGetPooled(const eng::Object& object) const;

private:
    friend struct PoolObject;

    // Adds a parked entry; answers its index.
    size_t Append(PoolObject entry);
    const PoolObject* FindRegistration(std::string_view id) const;
    PoolObject* EntryOf(const eng::Object& object);
    PoolObject* EntryNamed(std::string_view name);

    std::vector<PoolObject> pooled_;
};
