#pragma once
// The scene's pool of reusable objects (enemies, bullets, effects). Callers ask for
// an object by id and pose and get an active clone; they hand it back with Pool(),
// which parks it inactive until the next request for that id. The pool only grows:
// a request that finds no free entry of its id clones one more.
//
// Order is part of the contract: a request gets the first free entry of its id in
// creation order, and clones are named after their index in Pooled(). Indexes keep
// requests and returns from scanning every entry; each answer is the one a scan in
// creation order would give (see the comments on the index members).
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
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
    static constexpr size_t kNone = static_cast<size_t>(-1);

    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    template <class V>
    using TextMap = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;

    // Clones a registration's template into a parked entry (see PoolObject::Instantiate)
    // and appends it; a `free` entry joins its id's free heap, one made for a waiting
    // caller does not. Answers its index.
    size_t MakeEntry(const PoolObject& registration, bool free);
    // Adds a parked entry and indexes it; answers its index.
    size_t Append(PoolObject entry, bool free);
    void Park(size_t index);
    const PoolObject* FindRegistration(std::string_view id) const;
    size_t IndexOf(const eng::Object& object) const;
    size_t IndexNamed(std::string_view name) const;
    void RebuildNameIndex() const;

    std::vector<PoolObject> pooled_;
    // Per id, a min-heap of the indexes of exactly the free entries, so its top is the
    // first free entry in creation order. Entries whose clone is gone are dropped
    // when they reach the top.
    TextMap<std::vector<size_t>> freeById_;
    // Clone -> its entry; checked against the entry, since a removed clone's address
    // may be reused.
    std::unordered_map<const eng::Object*, size_t> byObject_;
    // Current name -> first entry with that name, valid while no object was renamed
    // since it was built; a hit whose clone is gone falls back to a scan.
    mutable TextMap<size_t> byName_;
    mutable unsigned long long byNameRenames_ = 0;
};
