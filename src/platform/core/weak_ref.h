#pragma once
// A reference to a scene object or component that may be removed. It answers
// nullptr once the target has been removed (at the end of the frame in which
// removal was asked for), so a stale reference is detected, never dereferenced.
// Do not keep the raw pointer that get() returns across frames.
#include <memory>

namespace eng {

class Object;
class Component;

namespace detail {
// While Engine::Instantiate(object) copies the components of a tree, a copied
// reference into that tree is pointed at the clone's counterpart (references to
// anything outside the tree stay as they were). Only the engine sets this.
class CloneRemap {
public:
    using Apply = void (*)(void* ref, std::weak_ptr<const void> weak, const void* target);
    // May rewrite `weak` and `target` at once, or remember `ref` and rewrite it
    // through `apply` once the counterpart exists.
    virtual void Remap(void* ref, std::weak_ptr<const void>& weak, const void*& target, Apply apply) = 0;
    // `ref` is being destroyed: forget it.
    virtual void Forget(const void* ref) = 0;

protected:
    ~CloneRemap() = default;
};
inline constinit thread_local CloneRemap* t_cloneRemap = nullptr;
}  // namespace detail

template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(std::nullptr_t) {}
    // From a live object or component (anything deriving from Object or Component).
    WeakRef(T* target) { Reset(target); }
    WeakRef(T& target) { Reset(&target); }
    template <class U>
    WeakRef(const WeakRef<U>& other) : weak_(other.weak_), ptr_(other.ptr_) {
        if (detail::t_cloneRemap) [[unlikely]] RemapForClone();
    }
    WeakRef(const WeakRef& other) : weak_(other.weak_), ptr_(other.ptr_) {
        if (detail::t_cloneRemap) [[unlikely]] RemapForClone();
    }
    WeakRef& operator=(const WeakRef& other) {
        weak_ = other.weak_;
        ptr_ = other.ptr_;
        if (detail::t_cloneRemap) [[unlikely]] RemapForClone();
        return *this;
    }
    WeakRef(WeakRef&& other) noexcept : weak_(std::move(other.weak_)), ptr_(other.ptr_) {
        other.ptr_ = nullptr;
        if (detail::t_cloneRemap) [[unlikely]] RemapForClone();
    }
    WeakRef& operator=(WeakRef&& other) noexcept {
        weak_ = std::move(other.weak_);
        ptr_ = other.ptr_;
        other.ptr_ = nullptr;
        if (detail::t_cloneRemap) [[unlikely]] RemapForClone();
        return *this;
    }
    ~WeakRef() {
        if (detail::t_cloneRemap) [[unlikely]] detail::t_cloneRemap->Forget(this);
    }

    void Reset(T* target) {
        if (!target) {
            weak_.reset();
            ptr_ = nullptr;
            return;
        }
        weak_ = target->weak_from_this();
        ptr_ = target;
    }

    // The target, or nullptr when it is gone (or was never set).
    T* get() const { return weak_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool IsAlive() const { return get() != nullptr; }
    // True when set once and now gone.
    bool IsGone() const { return ptr_ != nullptr && weak_.expired(); }

    template <class U>
    bool operator==(const WeakRef<U>& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

private:
    template <class U>
    friend class WeakRef;

    void RemapForClone() {
        if (!ptr_) return;
        const void* target = ptr_;
        detail::t_cloneRemap->Remap(this, weak_, target, [](void* ref, std::weak_ptr<const void> weak, const void* to) {
            auto* self = static_cast<WeakRef*>(ref);
            self->weak_ = std::move(weak);
            self->ptr_ = static_cast<T*>(const_cast<void*>(to));
        });
        ptr_ = static_cast<T*>(const_cast<void*>(target));
    }

    // Objects and components derive from enable_shared_from_this of their base.
    std::weak_ptr<const void> weak_;
    T* ptr_ = nullptr;
};

}  // namespace eng
