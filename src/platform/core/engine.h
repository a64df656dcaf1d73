#pragma once
// The engine: owns every scene object, keeps time, runs one frame at a time in the
// documented order, and holds the timers, routines, scenes and the plug-in systems
// (physics, UI, audio, ...). One Engine is current at a time (Engine::Current()),
// so that the static accessors the game uses (Time, Instance lookups) find it.
//
// Frame order (see docs/ARCHITECTURE.md):
//   1. time advances (scaled by timeScale);
//   2. pending Start calls; fixed steps of 0.02 s of scaled time: FixedUpdate on every
//      behaviour, then each system's PhysicsStep (which delivers its contacts);
//   3. systems' PreUpdate (input), pending Start calls, Update;
//   4. posted main-thread work, resumed routines, due invocations;
//   5. LateUpdate, then systems' LateUpdate;
//   6. end of frame: due removals (deactivation, then removal callbacks), systems' EndOfFrame;
//   7. a pending scene load.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/core/quaternion.h"
#include "platform/core/task.h"
#include "platform/core/template.h"
#include "platform/core/vector3.h"
#include "platform/core/weak_ref.h"

namespace eng {

// A plug-in subsystem stepped by the engine (physics, UI input, audio, ...).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void PhysicsStep(float /*fixedDelta*/) {}
    virtual void PreUpdate() {}
    virtual void LateUpdate() {}
    virtual void EndOfFrame() {}
    // Called before any object is removed by a scene change or shutdown.
    virtual void OnSceneUnloading() {}
    // The app was paused or resumed (SendApplicationPause): no frames run meanwhile.
    virtual void OnApplicationPause(bool /*paused*/) {}
};

struct TimeState {
    float timeScale = 1.0f;
    float deltaTime = 0.0f;          // scaled; fixedDeltaTime inside FixedUpdate
    float unscaledDeltaTime = 0.0f;
    double time = 0.0;               // scaled seconds since start
    double unscaledTime = 0.0;
    float fixedDeltaTime = 0.02f;
    double fixedTime = 0.0;
    float maximumDeltaTime = 1.0f / 3.0f;  // one frame never advances more than this
    long long frameCount = 0;
    int targetFrameRate = 60;
    bool inFixedStep = false;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The current engine: the one ticking, else the most recently constructed that is alive.
    static Engine& Current();
    static Engine* CurrentOrNull();

    // [SECTION] Objects
    // Creates an active object (a root unless parent is given). Outside a build,
    // callbacks of components added later run as they are added.
    Object& CreateObject(std::string name, Object* parent = nullptr);
    Object& Instantiate(const Template& t, Vector3 position, Quaternion rotation, Object* parent = nullptr);
    Object& Instantiate(const Template& t, Object* parent = nullptr);
    // Clones a live object and its children: names ("(Clone)" after the root's),
    // tags, layers, own active flags, local poses and a copy of every component
    // (fields copied as the class copies them; WeakRefs into the original tree point
    // at the clone's counterparts, others stay). The root goes under `parent` with the
    // original's local pose, or at the original's world pose when there is no parent;
    // the posed form places it at `position`/`rotation` in the world. Callbacks run as
    // for a template. Throws std::logic_error, creating nothing, when the original is
    // removed or carries a component that cannot be copied (Component::isClonable).
    Object& Instantiate(const Object& original, Object* parent = nullptr);
    Object& Instantiate(const Object& original, Vector3 position, Quaternion rotation, Object* parent = nullptr);
    // Runs `build` with callbacks held back; then every new active object gets its
    // creation and activation callbacks in creation order.
    void Build(const std::function<void()>& build);
    bool isBuilding() const { return buildDepth_ > 0; }

    // Removes the object and its children at the end of this frame (or after
    // `delay` seconds of scaled time).
    void Destroy(Object& object, float delay = 0.0f);
    void Destroy(Component& component);
    // The object's root survives scene loads.
    void DontDestroyOnLoad(Object& object);

    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    Object* FindWithTag(std::string_view tag) const;
    std::vector<Object*> FindGameObjectsWithTag(std::string_view tag) const;
    Object* Find(std::string_view name) const;  // active objects only
    size_t objectCount() const { return objects_.size(); }

    // [SECTION] Registries by type (per-frame code: O(components of T), not O(scene))
    // Keeps a list of every component of type T (or derived), kept on add and
    // removal from now on; the first call finds the ones that exist. Idempotent.
    template <class T>
    void TrackComponentsOfType();
    // Calls f(T&) for each tracked component of type T that is not being removed, in
    // the order they were added (TrackComponentsOfType<T> must have been called;
    // otherwise nothing is called). Components added during the walk are not visited.
    template <class T, class F>
    void ForEachComponentOfType(F&& f) const;

    // [SECTION] Time
    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    void SetTimeScale(float s) { time_.timeScale = s < 0.0f ? 0.0f : s; }

    // [SECTION] Frames
    // Runs one frame of `unscaledDelta` seconds (negative or non-finite counts as 0).
    void Tick(float unscaledDelta);
    void RunFrames(int frames, float unscaledDelta);
    // Frames of `unscaledDelta` until `seconds` of unscaled time have passed; a frame
    // time that is not positive throws std::invalid_argument.
    void RunSeconds(double seconds, float unscaledDelta);

    // [SECTION] App events
    void SendApplicationPause(bool paused);
    void SendApplicationFocus(bool focused);
    // OnApplicationQuit to every behaviour, then the quit event.
    void Quit();
    bool quitRequested() const { return quitRequested_; }
    Event<> onQuit;

    // [SECTION] Scenes
    using SceneBuilder = std::function<void(Engine&)>;
    void RegisterScene(int buildIndex, std::string name, SceneBuilder builder);
    // Replaces the current scene at the end of this frame. Unknown index throws.
    void LoadScene(int buildIndex);
    // Loads at once (for start-up and tests). From inside a callback or a build it
    // throws std::logic_error: the frame around it still walks the objects it would free.
    void LoadSceneNow(int buildIndex);
    int activeSceneIndex() const { return activeScene_; }
    std::string activeSceneName() const;
    bool isSceneLoadPending() const { return pendingScene_ >= 0; }
    Event<int> sceneLoaded;

    // [SECTION] Systems
    template <class T, class... A>
    T& AddSystem(A&&... args);
    template <class T>
    T* GetSystem() const;

    // [SECTION] State owned by the engine
    // The engine's one T (default-constructed on first use): the single instances,
    // registries and observers that subsystems keep per engine. It goes with the
    // engine, after every object, so a new engine starts with none of them.
    template <class T>
    T& Owned();

    // [SECTION] Timers and routines (ownerless forms; behaviours have their own)
    void Invoke(const std::string& name, float delay, std::function<void()> fn, bool realtime = false);
    RoutineHandle StartRoutine(Task<> routine);
    void StopRoutine(RoutineHandle h);
    size_t activeRoutineCount() const;
    size_t pendingInvocationCount() const { return invocations_.size(); }
    // Thread-safe: `fn` runs on the main thread in the routine phase of a later frame.
    void PostToMainThread(std::function<void()> fn);

    // Runs `fn` as a callback of `owner`: an exception is logged with the object's name.
    static void SafeCall(const Component* owner, const char* what, const std::function<void()>& fn);

private:
    friend class Object;
    friend class Transform;
    friend class Behaviour;

    struct Invocation {
        const Behaviour* owner = nullptr;  // nullptr: engine-owned
        std::string name;
        std::function<void()> fn;
        double due = 0.0;
        float repeat = -1.0f;
        bool realtime = false;
        bool cancelled = false;
        unsigned long long seq = 0;
    };
    struct RoutineRecord {
        unsigned long long id = 0;
        const Behaviour* owner = nullptr;
        Task<> task;
        RoutineState state;
        bool running = false;
        bool stopped = false;
    };
    struct SceneEntry {
        std::string name;
        SceneBuilder builder;
    };

    // Lifecycle plumbing used by Object, Component and Behaviour.
    void OnComponentAttached(Object& o, Component& c);
    void RefreshActivity(Object& o);
    void Activate(Object& o);
    void Deactivate(Object& o);
    void AwakeObject(Object& o);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void RegisterBehaviour(Behaviour& b);
    void QueueStart(Behaviour& b);
    void RunPendingStarts();
    static bool LeavesAtFrameEnd(const Behaviour& b);
    void StopRoutinesOf(const Behaviour* owner);
    void CancelInvocationsOf(const Behaviour* owner, const std::string* name);
    bool HasInvocation(const Behaviour* owner, const std::string* name) const;
    void AddInvocation(Invocation inv);
    RoutineHandle AddRoutine(const Behaviour* owner, Task<> task);
    void StopRoutineById(unsigned long long id);
    void RunRoutines();
    void RunInvocations();
    void RunPosted();
    void ProcessRemovals();
    void RemoveNow(Object& o);
    void RemoveComponentNow(Component& c);
    void RetireBehaviour(Behaviour& b);
    void CompactRegistries();
    void DoSceneLoad(int index);
    void OfferToRegistries(Component& c);
    void NotifyParentChanged(Object& o);
    void ForgetInRegistries(Component& c);
    void EndBuild();
    Object& BuildTemplate(const Template& t, Object* parent, const Vector3* position, const Quaternion* rotation);
    Object& CloneTree(const Object& original, Object* parent, const Vector3* position, const Quaternion* rotation);
    template <class F>
    void ForEachBehaviour(F&& f);
    template <class F>
    void ForEachSystem(const char* what, F&& f);

    // A registry of the components of one type (see TrackComponentsOfType).
    struct TypeRegistry {
        virtual ~TypeRegistry() = default;
        virtual void Offer(Component& c) = 0;
        struct Entry {
            Component* component;  // nullptr: removed (compacted at the end of the frame)
            void* typed;           // the same component as a T*
        };
        std::vector<Entry> items;  // attach order
        std::unordered_map<const Component*, size_t> index;
        size_t holes = 0;
        void Forget(const Component& c) {
            auto it = index.find(&c);
            if (it == index.end()) return;
            items[it->second].component = nullptr;
            index.erase(it);
            ++holes;
        }
        void Compact();
    };
    template <class T>
    struct TypedRegistry final : TypeRegistry {
        void Offer(Component& c) override {
            if (T* t = dynamic_cast<T*>(&c)) {
                index[&c] = items.size();
                items.push_back({&c, t});
            }
        }
    };
    const TypeRegistry* FindRegistry(std::type_index type) const {
        for (auto& [t, r] : registries_)
            if (t == type) return r.get();
        return nullptr;
    }

    TimeState time_;
    std::vector<std::shared_ptr<Object>> objects_;  // creation order
    std::vector<Behaviour*> behaviours_;           // creation order; nullptr = removed
    std::vector<Behaviour*> startQueue_;
    std::vector<Object*> builtObjects_;
    std::vector<WeakRef<Object>> removalQueue_;
    std::vector<std::pair<WeakRef<Object>, double>> delayedRemovals_;
    std::vector<WeakRef<Component>> componentRemovals_;
    std::vector<Invocation> invocations_;
    std::vector<std::unique_ptr<RoutineRecord>> routines_;
    std::mutex postedMutex_;
    std::vector<std::function<void()>> posted_;
    std::map<int, SceneEntry> scenes_;
    std::vector<std::pair<std::type_index, std::unique_ptr<EngineSystem>>> systems_;
    std::vector<std::pair<std::type_index, std::unique_ptr<TypeRegistry>>> registries_;
    struct OwnedBase {
        virtual ~OwnedBase() = default;
    };
    template <class T>
    struct OwnedBox final : OwnedBase {
        T value;
    };
    std::unordered_map<std::type_index, std::unique_ptr<OwnedBase>> owned_;
    int activeScene_ = -1;
    int pendingScene_ = -1;
    int buildDepth_ = 0;
    bool quitRequested_ = false;
    bool behavioursDirty_ = false;
    unsigned long long nextSerial_ = 1;
    unsigned long long nextSeq_ = 1;
    unsigned long long nextRoutineId_ = 1;
};

// Static accessors of the current engine's time, as the game reads it.
namespace Time {
inline float timeScale() { return Engine::Current().time().timeScale; }
inline void SetTimeScale(float s) { Engine::Current().SetTimeScale(s); }
inline float deltaTime() { return Engine::Current().time().deltaTime; }
inline float unscaledDeltaTime() { return Engine::Current().time().unscaledDeltaTime; }
inline float fixedDeltaTime() { return Engine::Current().time().fixedDeltaTime; }
inline float time() { return static_cast<float>(Engine::Current().time().time); }
inline float unscaledTime() { return static_cast<float>(Engine::Current().time().unscaledTime); }
inline long long frameCount() { return Engine::Current().time().frameCount; }
}  // namespace Time

// [SECTION] Template definitions

template <class T>
T* Engine::FindObjectOfType(bool includeInactive) const {
    for (auto& o : objects_) {
        if (o->removed_ || (!includeInactive && !o->activeInHierarchy_)) continue;
        if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (auto& o : objects_) {
        if (o->removed_ || (!includeInactive && !o->activeInHierarchy_)) continue;
        for (T* t : o->GetComponents<T>()) out.push_back(t);
    }
    return out;
}

template <class T>
void Engine::TrackComponentsOfType() {
    if (FindRegistry(std::type_index(typeid(T)))) return;
    auto r = std::make_unique<TypedRegistry<T>>();
    for (auto& o : objects_)
        if (!o->removed_)
            for (auto& c : o->components_) r->Offer(*c);
    registries_.emplace_back(std::type_index(typeid(T)), std::move(r));
}

template <class T, class F>
void Engine::ForEachComponentOfType(F&& f) const {
    const TypeRegistry* r = FindRegistry(std::type_index(typeid(T)));
    if (!r) return;
    // By index over the count at the start: f may add components (appended).
    const size_t n = r->items.size();
    for (size_t i = 0; i < n; ++i) {
        const auto& e = r->items[i];
        if (e.component && !e.component->isPendingRemoval()) f(*static_cast<T*>(e.typed));
    }
}

template <class T, class... A>
T& Engine::AddSystem(A&&... args) {
    auto s = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *s;
    systems_.emplace_back(std::type_index(typeid(T)), std::move(s));
    return ref;
}

template <class T>
T& Engine::Owned() {
    std::unique_ptr<OwnedBase>& slot = owned_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_unique<OwnedBox<T>>();
    return static_cast<OwnedBox<T>&>(*slot).value;
}

template <class T>
T* Engine::GetSystem() const {
    for (auto& [type, s] : systems_)
        if (type == std::type_index(typeid(T))) return static_cast<T*>(s.get());
    return nullptr;
}

}  // namespace eng
