#pragma once
// A scene object: a name, a tag, a layer, an active flag, a transform and a list of
// components. Objects are created and owned by the Engine; refer to one that may be
// removed through WeakRef<Object>.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace eng {

class Engine;

class Object : public std::enable_shared_from_this<Object> {
public:
    Object(Engine& engine, std::string name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Engine& engine() const { return *engine_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::string& name() const { return name_; }
    void SetName(std::string n) {
        name_ = std::move(n);
        ++renameCount_;
    }
    // Bumped by every SetName of any object, so that name indexes know when to rebuild.
    static unsigned long long renameCount() { return renameCount_; }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void SetLayer(int layer);

    // The object's own flag.
    bool activeSelf() const { return activeSelf_; }
    // The own flag and every parent's.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Takes effect at once: activation and deactivation callbacks run before it returns.
    void SetActive(bool active);

    // Removal was asked for; the object leaves at the end of the frame.
    bool isPendingRemoval() const { return pendingRemoval_; }
    bool isRemoved() const { return removed_; }
    // Creation order of objects (1 for the first).
    unsigned long long serial() const { return serial_; }

    // [SECTION] Components
    template <class T, class... A>
    T& AddComponent(A&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // Searches this object, then its children depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // Searches this object, then its parents.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

private:
    friend class Engine;
    friend class Transform;
    friend class Component;
    friend class Behaviour;
    void AttachComponent(std::shared_ptr<Component> c);

    Engine* engine_;
    Transform transform_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool awoken_ = false;  // creation callbacks have run
    bool pendingRemoval_ = false;
    bool removed_ = false;
    bool persistent_ = false;  // survives scene loads
    unsigned long long serial_ = 0;
    std::vector<std::shared_ptr<Component>> components_;
    static inline unsigned long long renameCount_ = 0;
};

// [SECTION] Template definitions

template <class T, class... A>
T& Object::AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent<T>: T must derive from eng::Component");
    auto c = std::make_shared<T>(std::forward<A>(args)...);
    T& ref = *c;
    if constexpr (std::is_copy_constructible_v<T> && !requires { typename T::NotClonable; })
        ref.cloner_ = [](const Component& original) -> std::shared_ptr<Component> {
            return std::make_shared<T>(static_cast<const T&>(original));
        };
    else
        ref.cloner_ = nullptr;
    AttachComponent(std::move(c));
    return ref;
}

template <class T>
T* Object::GetComponent() const {
    for (auto& c : components_)
        if (!c->isPendingRemoval())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Object::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (!c->isPendingRemoval())
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* Object::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* ch : transform_.children_)
        if (T* t = ch->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Object::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (Transform* ch : transform_.children_)
        for (T* t : ch->gameObject().GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

template <class T>
T* Object::GetComponentInParent(bool includeInactive) const {
    for (const Object* o = this; o; o = o->transform_.parent_ ? o->transform_.parent_->owner_ : nullptr) {
        if (!includeInactive && !o->activeInHierarchy_) continue;
        if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <class T>
T* Component::GetComponent() const { return gameObject().GetComponent<T>(); }
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject().GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return gameObject().GetComponentInParent<T>(includeInactive);
}

}  // namespace eng
