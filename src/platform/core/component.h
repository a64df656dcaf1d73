#pragma once
// Components are attached to an Object by type. The lifecycle callbacks of a plain
// component are creation (Awake), activation (OnEnable), deactivation (OnDisable)
// and removal (OnDestroy); Behaviour adds the enabled flag and the per-frame calls.
// The engine calls them in the order documented in docs/ARCHITECTURE.md. An
// exception thrown from a callback is caught by the engine, logged with the
// object's name, and the engine goes on with the next callback.
#include <memory>
#include <string>

namespace eng {

class Object;
class Transform;
class Engine;
class Behaviour;

class Component : public std::enable_shared_from_this<Component> {
public:
    Component() = default;
    virtual ~Component() = default;
    Component& operator=(const Component&) = delete;

    Object& gameObject() const { return *object_; }
    Transform& transform() const;
    Engine& engine() const;
    const std::string& name() const;

    // A plain component is always enabled; Behaviour overrides this.
    virtual bool enabled() const { return true; }
    bool isActiveAndEnabled() const;
    bool isPendingRemoval() const { return pendingRemoval_; }
    bool isAwoken() const { return awoken_; }
    // Its removal has begun (its object's or its own): the removal callbacks are
    // running or have run. Listeners bound to it are no longer called.
    bool isRetired() const { return retired_; }
    // Engine::Instantiate(object) can copy it: its class is copy-constructible and
    // does not opt out (a class opts out with `using NotClonable = void;`, for
    // members whose copy would not compile or would share what must not be shared).
    bool isClonable() const { return cloner_ != nullptr; }
    // This component as a Behaviour, or nullptr (known from when it was added: no cast).
    Behaviour* asBehaviour() const { return behaviour_; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

protected:
    // Copies the fields of a component for a clone (Engine::Instantiate(object)); the
    // copy belongs to no object and has had no callbacks. A class whose fields hold
    // identity (a handle into a system, a registration) writes its own copy
    // constructor that leaves those out.
    Component(const Component& other) : std::enable_shared_from_this<Component>(), cloner_(other.cloner_) {}

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // The object's transform was given another parent (after creation callbacks).
    virtual void OnTransformParentChanged() {}

private:
    friend class Object;
    friend class Engine;
    friend class Behaviour;
    using Cloner = std::shared_ptr<Component> (*)(const Component&);
    Object* object_ = nullptr;
    Behaviour* behaviour_ = nullptr;
    Cloner cloner_ = nullptr;  // set by AddComponent<T> when T can be copied
    bool awoken_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
    bool pendingRemoval_ = false;
    bool retired_ = false;
};

}  // namespace eng
