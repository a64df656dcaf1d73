#include "platform/core/engine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/log.h"
#include "platform/core/startup_clock.h"

namespace eng {

// [SECTION] Index
//   Current engine and clocks
//   Callback guard
//   Object and component plumbing (Object, Component, Behaviour members too)
//   Activation and creation callbacks
//   Objects: create, build, instantiate, find, destroy
//   Frame
//   Invocations
//   Routines
//   Removals
//   Scenes
//   App events

// [SECTION] Current engine and clocks

namespace {
Engine* g_current = nullptr;
// Every live engine, oldest first: when the current one goes, the newest survivor
// becomes current, whatever order the engines are destroyed in.
std::vector<Engine*> g_live;
}

Engine& Engine::Current() {
    if (!g_current) throw std::logic_error("No engine: create an eng::Engine before using the scene or Time");
    return *g_current;
}
Engine* Engine::CurrentOrNull() { return g_current; }

double detail::ScaledNow() { return Engine::Current().time().time; }
double detail::UnscaledNow() { return Engine::Current().time().unscaledTime; }
long long detail::FrameNow() { return Engine::Current().time().frameCount; }

Engine::Engine() {
    g_live.push_back(this);
    g_current = this;
}

Engine::~Engine() {
    // Routines first, while the objects their frames refer to still exist.
    routines_.clear();
    ForEachSystem("OnSceneUnloading", [](EngineSystem& s) { s.OnSceneUnloading(); });
    std::vector<Object*> roots;
    for (auto& o : objects_)
        if (!o->removed_ && !o->transform_.parent_) roots.push_back(o.get());
    for (Object* r : roots) RemoveNow(*r);
    invocations_.clear();
    routines_.clear();
    objects_.clear();
    // Systems go last, newest first: objects may have used them until now.
    while (!systems_.empty()) systems_.pop_back();
    std::erase(g_live, this);
    if (g_current == this) g_current = g_live.empty() ? nullptr : g_live.back();
}

// [SECTION] Callback guard

namespace {
// How many callbacks are running now (an immediate scene load must not free objects
// that a running callback or the frame around it still walks).
thread_local int t_callbackDepth = 0;
// The component whose callback is running (innermost), so that an error inside
// something it calls (an event's listener) can still name the object.
thread_local const Component* t_callbackOwner = nullptr;

template <class F>
void Guarded(const Component* owner, const char* what, F&& f) {
    struct Depth {
        const Component* saved = t_callbackOwner;
        explicit Depth(const Component* o) {
            ++t_callbackDepth;
            if (o) t_callbackOwner = o;
        }
        ~Depth() {
            --t_callbackDepth;
            t_callbackOwner = saved;
        }
    } depth(owner);
    try {
        f();
    } catch (const std::exception& e) {
        Log::Errorf("{} in {}: {}", owner ? "'" + owner->gameObject().name() + "'" : std::string("engine"), what,
                    e.what());
    } catch (...) {
        Log::Errorf("{} in {}: unknown exception",
                    owner ? "'" + owner->gameObject().name() + "'" : std::string("engine"), what);
    }
}
}  // namespace

void Engine::SafeCall(const Component* owner, const char* what, const std::function<void()>& fn) {
    Guarded(owner, what, fn);
}

void detail::ReportListenerError(const Component* owner) {
    // Called inside the handler of the listener's exception: rethrow to read it. An
    // unbound listener's error names the object whose callback raised the event.
    Guarded(owner ? owner : t_callbackOwner, "event listener", [] { throw; });
}

// [SECTION] Object and component plumbing

Object::Object(Engine& engine, std::string name) : engine_(&engine), transform_(*this), name_(std::move(name)) {}
Object::~Object() = default;

void Object::SetLayer(int layer) {
    if (layer < 0 || layer > 31) throw std::out_of_range("SetLayer: layer " + std::to_string(layer) + " is not in 0..31");
    if (layer_ == layer) return;
    layer_ = layer;
    // Colliders on this object follow their layer at the next sync.
    transform_.NotifySelf();
}

void Object::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    engine_->RefreshActivity(*this);
}

void Object::AttachComponent(std::shared_ptr<Component> c) {
    if (removed_) throw std::logic_error("AddComponent on removed object '" + name_ + "'");
    c->object_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    engine_->OnComponentAttached(*this, ref);
}

Transform& Component::transform() const { return object_->transform(); }
Engine& Component::engine() const { return object_->engine(); }
const std::string& Component::name() const { return object_->name(); }
bool Component::isActiveAndEnabled() const { return enabledCalled_; }

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!awoken_ || !object_->activeInHierarchy_ || pendingRemoval_) return;
    Engine& e = object_->engine();
    if (enabled && !enabledCalled_)
        e.EnableComponent(*this);
    else if (!enabled && enabledCalled_)
        e.DisableComponent(*this);
}

void Behaviour::Invoke(const std::string& name, float delay, std::function<void()> fn) {
    Engine::Invocation inv;
    inv.owner = this;
    inv.name = name;
    inv.fn = std::move(fn);
    inv.due = engine().time().time + delay;
    engine().AddInvocation(std::move(inv));
}

void Behaviour::InvokeUnscaled(const std::string& name, float delay, std::function<void()> fn) {
    Engine::Invocation inv;
    inv.owner = this;
    inv.name = name;
    inv.fn = std::move(fn);
    inv.realtime = true;
    inv.due = engine().time().unscaledTime + delay;
    engine().AddInvocation(std::move(inv));
}

void Behaviour::InvokeRepeating(const std::string& name, float delay, float rate, std::function<void()> fn) {
    Engine::Invocation inv;
    inv.owner = this;
    inv.name = name;
    inv.fn = std::move(fn);
    inv.due = engine().time().time + delay;
    inv.repeat = rate > 0.0f ? rate : 0.0f;
    engine().AddInvocation(std::move(inv));
}

void Behaviour::CancelInvoke() { engine().CancelInvocationsOf(this, nullptr); }
void Behaviour::CancelInvoke(const std::string& name) { engine().CancelInvocationsOf(this, &name); }
bool Behaviour::IsInvoking() const { return engine().HasInvocation(this, nullptr); }
bool Behaviour::IsInvoking(const std::string& name) const { return engine().HasInvocation(this, &name); }

RoutineHandle Behaviour::StartRoutine(Task<> routine) {
    if (!object_->activeInHierarchy_ || pendingRemoval_ || object_->removed_) {
        Log::Warningf("Routine couldn't be started because the object '{}' is inactive", object_->name());
        return {};
    }
    return engine().AddRoutine(this, std::move(routine));
}
void Behaviour::StopRoutine(RoutineHandle h) { engine().StopRoutineById(h.id); }
void Behaviour::StopAllRoutines() { engine().StopRoutinesOf(this); }

void Engine::OnComponentAttached(Object& o, Component& c) {
    c.behaviour_ = dynamic_cast<Behaviour*>(&c);
    if (c.behaviour_) RegisterBehaviour(*c.behaviour_);
    OfferToRegistries(c);
    if (buildDepth_ > 0) {
        // Held back until the build ends.
        if (o.awoken_) builtObjects_.push_back(&o);
        return;
    }
    if (o.awoken_ && o.activeInHierarchy_) AwakeObject(o);
}

void Engine::NotifyParentChanged(Object& o) {
    // Index loop: a callback may add components.
    for (size_t i = 0; i < o.components_.size(); ++i) {
        std::shared_ptr<Component> c = o.components_[i];
        if (c->awoken_ && !c->retired_) Guarded(c.get(), "OnTransformParentChanged", [&] { c->OnTransformParentChanged(); });
    }
}

void Engine::OfferToRegistries(Component& c) {
    for (auto& [type, r] : registries_) r->Offer(c);
}

void Engine::ForgetInRegistries(Component& c) {
    for (auto& [type, r] : registries_) r->Forget(c);
}

void Engine::TypeRegistry::Compact() {
    if (holes == 0) return;
    std::erase_if(items, [](const Entry& e) { return e.component == nullptr; });
    index.clear();
    for (size_t i = 0; i < items.size(); ++i) index[items[i].component] = i;
    holes = 0;
}

void Engine::RegisterBehaviour(Behaviour& b) {
    b.registryIndex_ = behaviours_.size();
    behaviours_.push_back(&b);
}

// [SECTION] Activation and creation callbacks

void Engine::RefreshActivity(Object& o) {
    Transform* p = o.transform_.parent_;
    bool should = o.activeSelf_ && !o.removed_ && (p ? p->owner_->activeInHierarchy_ : true);
    if (should == o.activeInHierarchy_) return;
    o.activeInHierarchy_ = should;
    if (should) {
        // A freshly built object gets its callbacks when the build ends.
        if (!(buildDepth_ > 0 && !o.awoken_)) AwakeObject(o);
    } else if (o.awoken_) {
        Deactivate(o);
    }
    // Copy: callbacks may re-parent children.
    std::vector<Transform*> children = o.transform_.children_;
    for (Transform* c : children)
        if (c->parent_ == &o.transform_) RefreshActivity(*c->owner_);
}

void Engine::AwakeObject(Object& o) {
    o.awoken_ = true;
    // Index loop: callbacks may add components.
    for (size_t i = 0; i < o.components_.size(); ++i) {
        if (!o.activeInHierarchy_) return;
        std::shared_ptr<Component> c = o.components_[i];
        if (c->pendingRemoval_) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            Guarded(c.get(), "Awake", [&] { c->Awake(); });
        }
        if (o.activeInHierarchy_ && c->enabled() && !c->enabledCalled_ && !c->pendingRemoval_) EnableComponent(*c);
    }
}

void Engine::Activate(Object& o) { AwakeObject(o); }

void Engine::Deactivate(Object& o) {
    for (size_t i = 0; i < o.components_.size(); ++i) {
        std::shared_ptr<Component> c = o.components_[i];
        if (c->enabledCalled_) DisableComponent(*c);
        if (Behaviour* b = c->behaviour_) StopRoutinesOf(b);
    }
}

void Engine::EnableComponent(Component& c) {
    c.enabledCalled_ = true;
    Guarded(&c, "OnEnable", [&] { c.OnEnable(); });
    if (Behaviour* b = c.behaviour_; b && !b->started_) QueueStart(*b);
}

void Engine::DisableComponent(Component& c) {
    c.enabledCalled_ = false;
    Guarded(&c, "OnDisable", [&] { c.OnDisable(); });
}

void Engine::QueueStart(Behaviour& b) {
    if (b.inStartQueue_) return;
    b.inStartQueue_ = true;
    startQueue_.push_back(&b);
}

void Engine::RunPendingStarts() {
    while (!startQueue_.empty()) {
        std::vector<Behaviour*> queue;
        queue.swap(startQueue_);
        for (Behaviour* b : queue) {
            b->inStartQueue_ = false;
            if (b->started_ || !b->enabledCalled_) continue;  // re-queued at its next activation
            // Leaving at the end of this frame (a later copy of a single object, say): it
            // never starts, so it never runs per-frame work either.
            if (LeavesAtFrameEnd(*b)) continue;
            b->started_ = true;
            Guarded(b, "Start", [b] { b->Start(); });
        }
    }
}

bool Engine::LeavesAtFrameEnd(const Behaviour& b) {
    if (b.pendingRemoval_) return true;
    for (const Transform* t = &b.object_->transform_; t; t = t->parent_)
        if (t->owner_->pendingRemoval_ || t->owner_->removed_) return true;
    return false;
}

template <class F>
void Engine::ForEachSystem(const char* what, F&& f) {
    // By index over a snapshot of the count: a system may be added while the others
    // are being stepped (the first sound played from a physics callback installs
    // audio); it joins at the next hook.
    size_t n = systems_.size();
    for (size_t i = 0; i < n; ++i) {
        EngineSystem* s = systems_[i].second.get();
        Guarded(nullptr, what, [&] { f(*s); });
    }
}

template <class F>
void Engine::ForEachBehaviour(F&& f) {
    // Behaviours added during the loop wait for the next frame.
    size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i];
        if (b && b->started_ && b->enabledCalled_) f(b);
    }
}

// [SECTION] Objects: create, build, instantiate, find, destroy

Object& Engine::CreateObject(std::string name, Object* parent) {
    auto o = std::make_shared<Object>(*this, std::move(name));
    o->serial_ = nextSerial_++;
    Object& ref = *o;
    objects_.push_back(std::move(o));
    if (parent) {
        if (parent->removed_) throw std::logic_error("CreateObject: parent '" + parent->name() + "' was removed");
        ref.transform_.parent_ = &parent->transform_;
        parent->transform_.children_.push_back(&ref.transform_);
    }
    ref.activeInHierarchy_ = parent ? parent->activeInHierarchy_ : true;
    if (buildDepth_ > 0)
        builtObjects_.push_back(&ref);
    else if (ref.activeInHierarchy_)
        ref.awoken_ = true;  // no components yet; each gets its callbacks as it is added
    return ref;
}

void Engine::Build(const std::function<void()>& build) {
    ++buildDepth_;
    try {
        build();
    } catch (...) {
        if (--buildDepth_ == 0) EndBuild();
        throw;
    }
    if (--buildDepth_ == 0) EndBuild();
}

void Engine::EndBuild() {
    while (!builtObjects_.empty()) {
        std::vector<Object*> built;
        built.swap(builtObjects_);
        // Objects removed during the build are still owned by objects_ until the frame ends.
        for (Object* o : built)
            if (!o->removed_ && o->activeInHierarchy_) AwakeObject(*o);
    }
}

Object& Engine::Instantiate(const Template& t, Vector3 position, Quaternion rotation, Object* parent) {
    return BuildTemplate(t, parent, &position, &rotation);
}

Object& Engine::Instantiate(const Template& t, Object* parent) { return BuildTemplate(t, parent, nullptr, nullptr); }

Object& Engine::BuildTemplate(const Template& t, Object* parent, const Vector3* position, const Quaternion* rotation) {
    Object* made = nullptr;
    Build([&] {
        Object& root = CreateObject(t.name, parent);
        try {
            if (t.build) t.build(root);
        } catch (...) {
            // A recipe that fails leaves nothing half-built in the scene (no callbacks
            // have run yet, so none run now).
            RemoveNow(root);
            throw;
        }
        if (position) root.transform().SetPositionAndRotation(*position, *rotation);
        made = &root;
    });
    return *made;
}

namespace {

// Points copied weak references into the original tree at the clone's counterparts.
// Objects are all made before any component is copied, so a reference to an object
// is rewritten at once; one to a component not copied yet is rewritten when its copy
// exists.
class CloneContext final : public detail::CloneRemap {
public:
    CloneContext() : saved_(detail::t_cloneRemap) { detail::t_cloneRemap = this; }
    ~CloneContext() { detail::t_cloneRemap = saved_; }
    CloneContext(const CloneContext&) = delete;
    CloneContext& operator=(const CloneContext&) = delete;

    void Map(const void* original, std::shared_ptr<const void> clone) { map_[original] = std::move(clone); }
    void Expect(const void* originalComponent) { pending_.insert(originalComponent); }

    void Remap(void* ref, std::weak_ptr<const void>& weak, const void*& target, Apply apply) override {
        std::shared_ptr<const void> base = weak.lock();
        if (!base) return;
        // The reference may point at a base-class part of its target: keep that offset.
        const std::intptr_t offset = reinterpret_cast<std::intptr_t>(target) - reinterpret_cast<std::intptr_t>(base.get());
        if (auto it = map_.find(base.get()); it != map_.end()) {
            weak = it->second;
            target = Offset(it->second.get(), offset);
            return;
        }
        if (pending_.count(base.get())) fixups_.push_back({ref, base.get(), offset, apply});
    }
    void Forget(const void* ref) override {
        std::erase_if(fixups_, [ref](const Fixup& f) { return f.ref == ref; });
    }

    // Rewrites the references that waited for a component copy.
    void Finish() {
        detail::t_cloneRemap = saved_;
        for (const Fixup& f : fixups_) {
            auto it = map_.find(f.original);
            if (it != map_.end()) f.apply(f.ref, it->second, Offset(it->second.get(), f.offset));
        }
        fixups_.clear();
    }

private:
    static const void* Offset(const void* p, std::intptr_t offset) {
        return reinterpret_cast<const void*>(reinterpret_cast<std::intptr_t>(p) + offset);
    }
    struct Fixup {
        void* ref;
        const void* original;
        std::intptr_t offset;
        Apply apply;
    };
    detail::CloneRemap* saved_;
    std::unordered_map<const void*, std::shared_ptr<const void>> map_;
    std::unordered_set<const void*> pending_;
    std::vector<Fixup> fixups_;
};

}  // namespace

Object& Engine::Instantiate(const Object& original, Object* parent) {
    return CloneTree(original, parent, nullptr, nullptr);
}

Object& Engine::Instantiate(const Object& original, Vector3 position, Quaternion rotation, Object* parent) {
    return CloneTree(original, parent, &position, &rotation);
}

Object& Engine::CloneTree(const Object& original, Object* parent, const Vector3* position, const Quaternion* rotation) {
    if (original.removed_) throw std::logic_error("Instantiate: '" + original.name_ + "' was removed; nothing to clone");
    if (parent && parent->removed_) throw std::logic_error("Instantiate: parent '" + parent->name_ + "' was removed");
    // The tree as it is now, parents before children (the clone may go under a part of it).
    std::vector<const Object*> tree{&original};
    for (size_t i = 0; i < tree.size(); ++i)
        for (const Transform* ch : tree[i]->transform_.children_)
            if (!ch->owner_->removed_) tree.push_back(ch->owner_);
    for (const Object* o : tree)
        for (const auto& c : o->components_)
            if (!c->pendingRemoval_ && !c->cloner_) {
                const Component& held = *c;  // typeid of a call expression evaluates it, which clang flags
                throw std::logic_error("Instantiate: cannot clone '" + original.name_ + "': its component " +
                                       detail::ShortTypeName(typeid(held)) + " on '" + o->name_ +
                                       "' cannot be copied");
            }
    // Where the root goes, read before anything changes.
    const Vector3 worldPosition = position ? *position : original.transform_.position();
    const Quaternion worldRotation = rotation ? *rotation : original.transform_.rotation();
    const Vector3 worldScale = original.transform_.lossyScale();

    Object* made = nullptr;
    Build([&] {
        CloneContext ctx;
        std::unordered_map<const Object*, Object*> copies;
        // A copy constructor that throws leaves no half-made clone behind.
        struct Undo {
            Engine& engine;
            Object*& root;
            bool armed = true;
            ~Undo() {
                if (armed && root) engine.RemoveNow(*root);
            }
        } undo{*this, made};
        for (const Object* o : tree) {
            const bool isRoot = o == &original;
            Object* under = isRoot ? parent : copies.at(o->transform_.parent_->owner_);
            Object& c = CreateObject(isRoot ? o->name_ + "(Clone)" : o->name_, under);
            c.tag_ = o->tag_;
            c.layer_ = o->layer_;
            c.activeSelf_ = o->activeSelf_;
            c.activeInHierarchy_ = o->activeSelf_ && (under ? under->activeInHierarchy_ : true);
            Transform& t = c.transform_;
            if (isRoot && (position || !parent)) {
                t.SetLocalScale(parent ? o->transform_.localScale_ : worldScale);
                t.SetPositionAndRotation(worldPosition, worldRotation);
            } else {
                t.SetLocalScale(o->transform_.localScale_);
                t.SetLocalRotation(o->transform_.localRotation_);
                t.SetLocalPosition(o->transform_.localPosition_);
            }
            copies[o] = &c;
            if (isRoot) made = &c;
            ctx.Map(o, c.shared_from_this());
            for (const auto& comp : o->components_)
                if (!comp->pendingRemoval_) ctx.Expect(comp.get());
        }
        // Components copied in tree order; each is attached as it is made.
        for (const Object* o : tree) {
            Object& c = *copies.at(o);
            // A copy: attaching never changes the original's list, but a copy
            // constructor is game code.
            const std::vector<std::shared_ptr<Component>> comps = o->components_;
            for (const auto& comp : comps) {
                if (comp->pendingRemoval_) continue;
                std::shared_ptr<Component> copy = comp->cloner_(*comp);
                ctx.Map(comp.get(), std::shared_ptr<const void>(copy, copy.get()));
                c.AttachComponent(std::move(copy));
            }
        }
        ctx.Finish();
        undo.armed = false;
    });
    return *made;
}

Object* Engine::FindWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (!o->removed_ && o->activeInHierarchy_ && o->tag_ == tag) return o.get();
    return nullptr;
}

std::vector<Object*> Engine::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<Object*> out;
    for (auto& o : objects_)
        if (!o->removed_ && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
    return out;
}

Object* Engine::Find(std::string_view name) const {
    for (auto& o : objects_)
        if (!o->removed_ && o->activeInHierarchy_ && o->name_ == name) return o.get();
    return nullptr;
}

void Engine::Destroy(Object& object, float delay) {
    if (object.removed_) return;
    if (delay > 0.0f) {
        delayedRemovals_.emplace_back(WeakRef<Object>(object), time_.time + delay);
        return;
    }
    if (object.pendingRemoval_) return;
    object.pendingRemoval_ = true;
    removalQueue_.emplace_back(object);
}

void Engine::Destroy(Component& component) {
    if (component.pendingRemoval_) return;
    component.pendingRemoval_ = true;
    componentRemovals_.emplace_back(component);
}

void Engine::DontDestroyOnLoad(Object& object) { object.transform_.root().owner_->persistent_ = true; }

// [SECTION] Frame

void Engine::Tick(float unscaledDelta) {
    // A negative or non-finite frame time would run the clocks backwards or poison them.
    if (!std::isfinite(unscaledDelta) || unscaledDelta < 0.0f) unscaledDelta = 0.0f;
    Engine* saved = g_current;
    g_current = this;

    time_.unscaledDeltaTime = unscaledDelta;
    time_.unscaledTime += unscaledDelta;
    float scaled = std::min(unscaledDelta, time_.maximumDeltaTime) * time_.timeScale;
    time_.deltaTime = scaled;
    time_.time += scaled;
    ++time_.frameCount;

    // Fixed steps catch up with scaled time; none while the time scale is 0.
    RunPendingStarts();
    const double eps = 1e-9;
    while (time_.fixedTime + time_.fixedDeltaTime <= time_.time + eps) {
        time_.fixedTime += time_.fixedDeltaTime;
        time_.inFixedStep = true;
        time_.deltaTime = time_.fixedDeltaTime;
        ForEachBehaviour([](Behaviour* b) { Guarded(b, "FixedUpdate", [b] { b->FixedUpdate(); }); });
        ForEachSystem("PhysicsStep", [&](EngineSystem& s) { s.PhysicsStep(time_.fixedDeltaTime); });
        time_.inFixedStep = false;
        time_.deltaTime = scaled;
        RunPendingStarts();
    }

    ForEachSystem("PreUpdate", [](EngineSystem& s) { s.PreUpdate(); });
    RunPendingStarts();
    ForEachBehaviour([](Behaviour* b) { Guarded(b, "Update", [b] { b->Update(); }); });

    RunPosted();
    RunRoutines();
    RunInvocations();

    RunPendingStarts();
    ForEachBehaviour([](Behaviour* b) { Guarded(b, "LateUpdate", [b] { b->LateUpdate(); }); });
    ForEachSystem("LateUpdate", [](EngineSystem& s) { s.LateUpdate(); });

    ProcessRemovals();
    ForEachSystem("EndOfFrame", [](EngineSystem& s) { s.EndOfFrame(); });

    if (pendingScene_ >= 0) {
        int index = pendingScene_;
        pendingScene_ = -1;
        DoSceneLoad(index);
    }
    g_current = saved ? saved : this;
}

void Engine::RunFrames(int frames, float unscaledDelta) {
    for (int i = 0; i < frames && !quitRequested_; ++i) Tick(unscaledDelta);
}

void Engine::RunSeconds(double seconds, float unscaledDelta) {
    // Frames of no time would never reach the end.
    if (!(unscaledDelta > 0.0f) || !std::isfinite(unscaledDelta))
        throw std::invalid_argument("RunSeconds: the frame time must be a positive number of seconds");
    double end = time_.unscaledTime + seconds - 1e-9;
    while (time_.unscaledTime < end && !quitRequested_) Tick(unscaledDelta);
}

void Engine::PostToMainThread(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(postedMutex_);
    posted_.push_back(std::move(fn));
}

void Engine::RunPosted() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(postedMutex_);
        work.swap(posted_);
    }
    for (auto& fn : work) Guarded(nullptr, "posted work", fn);
}

// [SECTION] Invocations

void Engine::AddInvocation(Invocation inv) {
    inv.seq = nextSeq_++;
    invocations_.push_back(std::move(inv));
}

void Engine::Invoke(const std::string& name, float delay, std::function<void()> fn, bool realtime) {
    Invocation inv;
    inv.name = name;
    inv.fn = std::move(fn);
    inv.realtime = realtime;
    inv.due = (realtime ? time_.unscaledTime : time_.time) + delay;
    AddInvocation(std::move(inv));
}

void Engine::CancelInvocationsOf(const Behaviour* owner, const std::string* name) {
    for (auto& inv : invocations_)
        if (inv.owner == owner && (!name || inv.name == *name)) inv.cancelled = true;
}

bool Engine::HasInvocation(const Behaviour* owner, const std::string* name) const {
    for (auto& inv : invocations_)
        if (!inv.cancelled && inv.owner == owner && (!name || inv.name == *name)) return true;
    return false;
}

void Engine::RunInvocations() {
    // Due entries fire one at a time in order of due time, then of scheduling; a
    // repeating entry catches up, in order, when a long frame covers several periods.
    // invocations_ stays sorted by seq (appended in order, erased in place), so an
    // entry is found again by binary search after a call has moved the vector.
    using Key = std::pair<double, unsigned long long>;  // (due, seq)
    std::vector<Key> heap;
    auto isDue = [&](const Invocation& inv) {
        return !inv.cancelled && inv.due <= (inv.realtime ? time_.unscaledTime : time_.time) + 1e-9;
    };
    for (const Invocation& inv : invocations_)
        if (isDue(inv)) heap.emplace_back(inv.due, inv.seq);
    std::make_heap(heap.begin(), heap.end(), std::greater<>());
    for (int guard = 0; guard < 100000 && !heap.empty(); ++guard) {
        std::pop_heap(heap.begin(), heap.end(), std::greater<>());
        Key key = heap.back();
        heap.pop_back();
        auto it = std::lower_bound(invocations_.begin(), invocations_.end(), key.second,
                                   [](const Invocation& i, unsigned long long seq) { return i.seq < seq; });
        if (it == invocations_.end() || it->seq != key.second || !isDue(*it)) continue;
        // Copy out: the call may add entries (moving the vector) or cancel this one.
        std::function<void()> fn = it->fn;
        const Behaviour* owner = it->owner;
        if (it->repeat > 0.0f)
            it->due += it->repeat;
        else if (it->repeat == 0.0f)
            it->due = (it->realtime ? time_.unscaledTime : time_.time) + 1e-6;  // once per frame
        else
            it->cancelled = true;
        if (isDue(*it)) {
            heap.emplace_back(it->due, it->seq);
            std::push_heap(heap.begin(), heap.end(), std::greater<>());
        }
        size_t before = invocations_.size();
        Guarded(owner, "invocation", fn);
        // Entries the call scheduled that are already due fire in this frame too.
        for (size_t i = before; i < invocations_.size(); ++i)
            if (isDue(invocations_[i])) {
                heap.emplace_back(invocations_[i].due, invocations_[i].seq);
                std::push_heap(heap.begin(), heap.end(), std::greater<>());
            }
    }
    std::erase_if(invocations_, [](const Invocation& i) { return i.cancelled; });
}

// [SECTION] Routines

RoutineHandle Engine::AddRoutine(const Behaviour* owner, Task<> task) {
    if (!task.valid()) return {};
    auto rec = std::make_unique<RoutineRecord>();
    rec->id = nextRoutineId_++;
    rec->owner = owner;
    rec->task = std::move(task);
    RoutineRecord* r = rec.get();
    r->task.handle().promise().state = &r->state;
    r->state.resume = r->task.handle();
    routines_.push_back(std::move(rec));
    // Runs at once up to its first wait.
    r->running = true;
    r->state.resume.resume();
    r->running = false;
    if (r->state.done && r->state.error) {
        std::exception_ptr err = r->state.error;
        r->state.error = nullptr;
        Guarded(owner, "routine", [&] { std::rethrow_exception(err); });
    }
    if (r->stopped) r->task = Task<>();
    return RoutineHandle{r->id};
}

RoutineHandle Engine::StartRoutine(Task<> routine) { return AddRoutine(nullptr, std::move(routine)); }

void Engine::StopRoutine(RoutineHandle h) { StopRoutineById(h.id); }

void Engine::StopRoutineById(unsigned long long id) {
    if (id == 0) return;
    for (auto& r : routines_)
        if (r->id == id && !r->stopped) {
            r->stopped = true;
            if (!r->running) r->task = Task<>();  // destroys the frame now
        }
}

void Engine::StopRoutinesOf(const Behaviour* owner) {
    for (auto& r : routines_)
        if (r->owner == owner && !r->stopped) {
            r->stopped = true;
            if (!r->running) r->task = Task<>();
        }
}

size_t Engine::activeRoutineCount() const {
    size_t n = 0;
    for (auto& r : routines_)
        if (!r->stopped && !r->state.done) ++n;
    return n;
}

void Engine::RunRoutines() {
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineRecord* r = routines_[i].get();
        if (r->stopped || r->state.done || r->running) continue;
        RoutineState& s = r->state;
        bool go = false;
        switch (s.wait) {
            case RoutineState::Wait::None: go = true; break;
            case RoutineState::Wait::Seconds: go = time_.time + 1e-9 >= s.until; break;
            case RoutineState::Wait::RealtimeSeconds: go = time_.unscaledTime + 1e-9 >= s.until; break;
            case RoutineState::Wait::NextFrame: go = time_.frameCount > s.frame; break;
            case RoutineState::Wait::Until: {
                bool ok = false;
                Guarded(r->owner, "routine wait", [&] { ok = s.ready(); });
                go = ok;
                break;
            }
        }
        // The predicate is game code: it may have stopped this very routine (by
        // deactivating its object, say), whose frame is then gone.
        if (!go || r->stopped) continue;
        s.wait = RoutineState::Wait::None;
        s.ready = nullptr;
        r->running = true;
        s.resume.resume();
        r->running = false;
        if (s.done && s.error) {
            std::exception_ptr err = s.error;
            s.error = nullptr;
            Guarded(r->owner, "routine", [&] { std::rethrow_exception(err); });
        }
        if (r->stopped) r->task = Task<>();
    }
    std::erase_if(routines_, [](const std::unique_ptr<RoutineRecord>& r) { return r->stopped || r->state.done; });
}

// [SECTION] Removals

// Takes a behaviour out of every per-frame list before its removal callback:
// no routine, invocation, Start or Update may reach it afterwards.
void Engine::RetireBehaviour(Behaviour& b) {
    StopRoutinesOf(&b);
    CancelInvocationsOf(&b, nullptr);
    if (b.registryIndex_ < behaviours_.size() && behaviours_[b.registryIndex_] == &b) {
        behaviours_[b.registryIndex_] = nullptr;
        behavioursDirty_ = true;
    }
    if (b.inStartQueue_) {
        std::erase(startQueue_, &b);
        b.inStartQueue_ = false;
    }
}

void Engine::RemoveComponentNow(Component& c) {
    std::shared_ptr<Component> keep = c.shared_from_this();
    Object& o = *c.object_;
    c.retired_ = true;
    if (c.enabledCalled_) DisableComponent(c);
    if (Behaviour* b = c.behaviour_) RetireBehaviour(*b);
    if (c.awoken_) Guarded(&c, "OnDestroy", [&] { c.OnDestroy(); });
    // Work scheduled by the removal callback itself must not outlive the behaviour.
    if (Behaviour* b = c.behaviour_) {
        StopRoutinesOf(b);
        CancelInvocationsOf(b, nullptr);
    }
    ForgetInRegistries(c);
    std::erase_if(o.components_, [&](const std::shared_ptr<Component>& p) { return p.get() == &c; });
}

void Engine::RemoveNow(Object& root) {
    if (root.removed_) return;
    // Collect the subtree first: callbacks may re-parent.
    std::vector<Object*> tree;
    std::vector<Object*> stack{&root};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        if (o->removed_) continue;
        tree.push_back(o);
        for (auto it = o->transform_.children_.rbegin(); it != o->transform_.children_.rend(); ++it)
            stack.push_back((*it)->owner_);
    }
    for (Object* o : tree) {
        o->removed_ = true;
        for (auto& c : o->components_) c->retired_ = true;
    }
    // Deactivation callbacks, top down.
    for (Object* o : tree) {
        if (o->activeInHierarchy_) {
            o->activeInHierarchy_ = false;
            if (o->awoken_) Deactivate(*o);
        }
    }
    // Removal callbacks, top down; then the behaviours leave the registry.
    for (Object* o : tree) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            std::shared_ptr<Component> c = o->components_[i];
            if (Behaviour* b = c->behaviour_) RetireBehaviour(*b);
            if (c->awoken_) Guarded(c.get(), "OnDestroy", [&] { c->OnDestroy(); });
        }
    }
    // Removal callbacks may schedule work on any behaviour of the tree, also on one
    // already past its own cancellation: none of it may outlive the tree.
    for (Object* o : tree)
        for (auto& c : o->components_) {
            if (Behaviour* b = c->behaviour_) {
                StopRoutinesOf(b);
                CancelInvocationsOf(b, nullptr);
            }
            ForgetInRegistries(*c);
        }
    root.transform_.Detach();
}

void Engine::ProcessRemovals() {
    for (auto& [ref, due] : delayedRemovals_) {
        Object* o = ref.get();
        if (o && !o->removed_ && due <= time_.time + 1e-9) {
            Destroy(*o);
            ref = nullptr;
        }
    }
    std::erase_if(delayedRemovals_, [](auto& p) { return !p.first.IsAlive(); });

    // Removal callbacks may ask for more removals; take them in the same pass.
    for (int guard = 0; guard < 1000 && (!removalQueue_.empty() || !componentRemovals_.empty()); ++guard) {
        std::vector<WeakRef<Component>> comps;
        comps.swap(componentRemovals_);
        for (auto& c : comps)
            if (Component* p = c.get(); p && !p->object_->removed_) RemoveComponentNow(*p);
        std::vector<WeakRef<Object>> objs;
        objs.swap(removalQueue_);
        for (auto& ref : objs)
            if (Object* o = ref.get()) RemoveNow(*o);
    }
    CompactRegistries();
}

void Engine::CompactRegistries() {
    bool anyRemoved = false;
    for (auto& o : objects_)
        if (o->removed_) {
            anyRemoved = true;
            break;
        }
    if (anyRemoved) {
        // Hold the removed objects until every list is clean, then let them go.
        std::vector<std::shared_ptr<Object>> dead;
        std::erase_if(objects_, [&](std::shared_ptr<Object>& o) {
            if (!o->removed_) return false;
            dead.push_back(std::move(o));
            return true;
        });
        builtObjects_.clear();
        dead.clear();
    }
    for (auto& [type, r] : registries_) r->Compact();
    if (behavioursDirty_) {
        std::erase(behaviours_, nullptr);
        for (size_t i = 0; i < behaviours_.size(); ++i) behaviours_[i]->registryIndex_ = i;
        behavioursDirty_ = false;
    }
}

// [SECTION] Scenes

void Engine::RegisterScene(int buildIndex, std::string name, SceneBuilder builder) {
    scenes_[buildIndex] = SceneEntry{std::move(name), std::move(builder)};
}

void Engine::LoadScene(int buildIndex) {
    if (!scenes_.count(buildIndex))
        throw std::out_of_range("LoadScene: no scene with build index " + std::to_string(buildIndex) +
                                "; register it with RegisterScene first");
    pendingScene_ = buildIndex;
}

void Engine::LoadSceneNow(int buildIndex) {
    if (t_callbackDepth > 0 || buildDepth_ > 0)
        throw std::logic_error("LoadSceneNow: not from inside a callback or a build; use LoadScene");
    if (!scenes_.count(buildIndex))
        throw std::out_of_range("LoadScene: no scene with build index " + std::to_string(buildIndex) +
                                "; register it with RegisterScene first");
    Engine* saved = g_current;
    g_current = this;
    DoSceneLoad(buildIndex);
    g_current = saved ? saved : this;
}

std::string Engine::activeSceneName() const {
    auto it = scenes_.find(activeScene_);
    return it == scenes_.end() ? std::string() : it->second.name;
}

void Engine::DoSceneLoad(int index) {
    ForEachSystem("OnSceneUnloading", [](EngineSystem& s) { s.OnSceneUnloading(); });
    std::vector<Object*> roots;
    for (auto& o : objects_)
        if (!o->removed_ && !o->transform_.parent_ && !o->persistent_) roots.push_back(o.get());
    for (Object* r : roots) RemoveNow(*r);
    // Removals asked for meanwhile (by the leaving objects' callbacks, or before an
    // immediate load) are carried out too: survivors among them go now.
    ProcessRemovals();
    activeScene_ = index;
    const SceneEntry& entry = scenes_.at(index);
    try {
        StartupClock::Scope t("build scene " + entry.name);
        Build([&] { entry.builder(*this); });
    } catch (const std::exception& e) {
        Log::Errorf("Scene '{}' failed to build: {}", entry.name, e.what());
    } catch (...) {
        Log::Errorf("Scene '{}' failed to build: unknown exception", entry.name);
    }
    Guarded(nullptr, "sceneLoaded", [&] { sceneLoaded.Invoke(index); });
}

// [SECTION] App events

void Engine::SendApplicationPause(bool paused) {
    // Systems hold their output (sound) after the behaviours have had their say, and
    // give it back before the behaviours hear of the resume.
    auto systems = [&] {
        ForEachSystem("OnApplicationPause", [paused](EngineSystem& s) { s.OnApplicationPause(paused); });
    };
    if (!paused) systems();
    ForEachBehaviour([paused](Behaviour* b) { Guarded(b, "OnApplicationPause", [&] { b->OnApplicationPause(paused); }); });
    if (paused) systems();
}

void Engine::SendApplicationFocus(bool focused) {
    ForEachBehaviour([focused](Behaviour* b) { Guarded(b, "OnApplicationFocus", [&] { b->OnApplicationFocus(focused); }); });
}

void Engine::Quit() {
    if (quitRequested_) return;
    quitRequested_ = true;
    ForEachBehaviour([](Behaviour* b) { Guarded(b, "OnApplicationQuit", [b] { b->OnApplicationQuit(); }); });
    Guarded(nullptr, "onQuit", [&] { onQuit.Invoke(); });
}

}  // namespace eng
