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

class Component : public std::enable_shared_from_this<Component> {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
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

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class Object;
    friend class Engine;
    friend class Behaviour;
    Object* object_ = nullptr;
    bool awoken_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
    bool pendingRemoval_ = false;
};

}  // namespace eng
