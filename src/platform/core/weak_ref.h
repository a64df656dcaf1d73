#pragma once
// A reference to a scene object or component that may be removed. It answers
// nullptr once the target has been removed (at the end of the frame in which
// removal was asked for), so a stale reference is detected, never dereferenced.
// Do not keep the raw pointer that get() returns across frames.
#include <memory>

namespace eng {

class Object;
class Component;

template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(std::nullptr_t) {}
    // From a live object or component (anything deriving from Object or Component).
    WeakRef(T* target) { Reset(target); }
    WeakRef(T& target) { Reset(&target); }
    template <class U>
    WeakRef(const WeakRef<U>& other) : weak_(other.weak_), ptr_(other.ptr_) {}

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
    // Objects and components derive from enable_shared_from_this of their base.
    std::weak_ptr<const void> weak_;
    T* ptr_ = nullptr;
};

}  // namespace eng
