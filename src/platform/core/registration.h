#pragma once
// A registration that ends when its handle goes: an observer, a registry entry, a
// listener of something that may outlive the one who registered. Move-only; the
// end function runs once, on destruction or Reset(). An end function must tolerate
// the registry being gone already (hold it weakly).
#include <functional>
#include <utility>

namespace eng {

class Registration {
public:
    Registration() = default;
    explicit Registration(std::function<void()> end) : end_(std::move(end)) {}
    Registration(Registration&& o) noexcept : end_(std::exchange(o.end_, {})) {}
    Registration& operator=(Registration&& o) noexcept {
        if (this != &o) {
            Reset();
            end_ = std::exchange(o.end_, {});
        }
        return *this;
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    ~Registration() { Reset(); }

    // Ends the registration now (nothing when it has ended).
    void Reset() {
        if (end_) std::exchange(end_, {})();
    }
    bool active() const { return static_cast<bool>(end_); }

private:
    std::function<void()> end_;
};

}  // namespace eng
