#pragma once
// A multicast event. Listeners are identified by an owner key (usually the
// listening component's address) and an optional name, so that "remove my
// listener, then add it" attaches each listener once. Listeners run in the order
// added; a listener may add or remove listeners while the event is raised.
#include <functional>
#include <string>
#include <vector>

namespace eng {

template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

    void AddListener(const void* owner, Fn fn, std::string name = {}) {
        listeners_.push_back({owner, std::move(name), std::move(fn), nextSeq_++});
    }
    // An anonymous listener; returns a key for RemoveListener.
    const void* AddListener(Fn fn) {
        const void* key = reinterpret_cast<const void*>(static_cast<uintptr_t>(++anonymous_) << 1 | 1);
        AddListener(key, std::move(fn));
        return key;
    }
    // Removes one listener of that owner and name (the most recent), as a C# "-=" does.
    void RemoveListener(const void* owner, const std::string& name = {}) {
        for (size_t i = listeners_.size(); i-- > 0;) {
            if (listeners_[i].owner == owner && listeners_[i].name == name) {
                listeners_.erase(listeners_.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }
    void RemoveAllListeners(const void* owner) {
        std::erase_if(listeners_, [owner](const Listener& l) { return l.owner == owner; });
    }
    void Clear() { listeners_.clear(); }
    size_t ListenerCount() const { return listeners_.size(); }
    bool HasListener(const void* owner, const std::string& name = {}) const {
        for (auto& l : listeners_)
            if (l.owner == owner && l.name == name) return true;
        return false;
    }

    void Invoke(Args... args) const {
        auto snapshot = listeners_;  // listeners may change the list
        for (auto& l : snapshot) l.fn(args...);
    }

private:
    struct Listener {
        const void* owner;
        std::string name;
        Fn fn;
        uint64_t seq;
    };
    std::vector<Listener> listeners_;
    uint64_t nextSeq_ = 0;
    uintptr_t anonymous_ = 0;
};

}  // namespace eng
