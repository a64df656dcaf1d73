#pragma once
// A multicast event. Listeners are identified by an owner key and an optional name,
// so that "remove my listener, then add it" attaches each listener once.
//
// - A listener whose owner is a component (`AddListener(this, ...)` from a
//   component picks that overload) is bound to the component's lifetime: from
//   the moment its removal begins it is no longer called, and it is dropped.
// - Listeners run in the order added. A raise calls the listeners that were there
//   when it began (a snapshot of the list): one added during the raise waits for the
//   next raise, one removed during it is still called in this one.
// - A listener that throws is logged ("'<owner>' in event listener: ...") and the
//   others are still called.
// - A raise copies nothing: the list is shared with the raise in progress and
//   copied only when it is changed during one.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"

namespace eng {

namespace detail {
// Logs an exception that escaped a listener (owner may be null) and goes on.
void ReportListenerError(const Component* owner);
}  // namespace detail

template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

    // A listener under an owner key (any address that identifies the listener).
    void AddListener(const void* owner, Fn fn, std::string name = {}) {
        Push(Listener{owner, nullptr, {}, std::move(name), std::move(fn)});
    }
    // A listener bound to `owner`'s lifetime (see above).
    void AddListener(const Component* owner, Fn fn, std::string name = {}) {
        Push(Listener{owner, owner, owner ? owner->weak_from_this() : std::weak_ptr<const Component>{},
                      std::move(name), std::move(fn)});
    }
    // An anonymous listener; returns a key for RemoveListener.
    const void* AddListener(Fn fn) {
        const void* key = reinterpret_cast<const void*>(static_cast<uintptr_t>(++anonymous_) << 1 | 1);
        AddListener(key, std::move(fn));
        return key;
    }
    // Removes one listener of that owner and name: the most recently added one.
    void RemoveListener(const void* owner, const std::string& name = {}) {
        if (!list_) return;
        for (size_t i = list_->size(); i-- > 0;) {
            const Listener& l = (*list_)[i];
            if (l.owner == owner && l.name == name) {
                Mutable().erase(Mutable().begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }
    void RemoveListener(const Component* owner, const std::string& name = {}) {
        RemoveListener(static_cast<const void*>(owner), name);
    }
    void RemoveAllListeners(const void* owner) {
        if (!list_) return;
        bool any = false;
        for (const Listener& l : *list_) any = any || l.owner == owner;
        if (any) std::erase_if(Mutable(), [owner](const Listener& l) { return l.owner == owner; });
    }
    void RemoveAllListeners(const Component* owner) { RemoveAllListeners(static_cast<const void*>(owner)); }
    void Clear() { list_.reset(); }
    // Listeners that would be called (bound ones whose owner is leaving do not count).
    size_t ListenerCount() const {
        size_t n = 0;
        if (list_)
            for (const Listener& l : *list_) n += l.Alive() ? 1 : 0;
        return n;
    }
    bool HasListener(const void* owner, const std::string& name = {}) const {
        if (list_)
            for (const Listener& l : *list_)
                if (l.owner == owner && l.name == name && l.Alive()) return true;
        return false;
    }
    bool HasListener(const Component* owner, const std::string& name = {}) const {
        return HasListener(static_cast<const void*>(owner), name);
    }

    void Invoke(Args... args) const {
        if (!list_) return;
        // Holding the list keeps it whole for this raise; a change made meanwhile
        // goes to a copy (see Mutable).
        std::shared_ptr<std::vector<Listener>> list = list_;
        bool dead = false;
        for (const Listener& l : *list) {
            if (!l.Alive()) {
                dead = true;
                continue;
            }
            try {
                l.fn(args...);
            } catch (...) {
                detail::ReportListenerError(l.component);
            }
        }
        list.reset();  // so that the purge below changes the list in place
        if (dead && list_) std::erase_if(Mutable(), [](const Listener& l) { return !l.Alive(); });
    }

private:
    struct Listener {
        const void* owner;
        const Component* component;            // the bound owner, or null
        std::weak_ptr<const Component> bound;  // tells when `component` is freed
        std::string name;
        Fn fn;
        // Components are freed only between callbacks, so an unexpired reference
        // makes `component` safe to read here.
        bool Alive() const { return !component || (!bound.expired() && !component->isRetired()); }
    };

    void Push(Listener l) { Mutable().push_back(std::move(l)); }
    // The list to change: a fresh copy while a raise holds the current one.
    std::vector<Listener>& Mutable() const {
        if (!list_)
            list_ = std::make_shared<std::vector<Listener>>();
        else if (list_.use_count() > 1)
            list_ = std::make_shared<std::vector<Listener>>(*list_);
        return *list_;
    }

    mutable std::shared_ptr<std::vector<Listener>> list_;
    uintptr_t anonymous_ = 0;
};

}  // namespace eng
