#pragma once
// Resumable routines as C++20 coroutines.
//
//   eng::Task<> Blink(Light& l) {
//       for (;;) { l.Toggle(); co_await eng::WaitForSeconds{0.5f}; }
//   }
//   behaviour.StartRoutine(Blink(light));
//
// A Task starts suspended; StartRoutine runs it at once up to its first wait and
// the engine resumes it, on the main thread, in the routine phase of the frame in
// which its wait is over. A Task may co_await another Task (it runs inside the same
// routine and hands back its value) and a Future (an outside event, such as an
// HTTP reply, completed through Engine::PostToMainThread).
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace eng {

// What a routine is waiting for. One record per started routine, owned by the engine.
struct RoutineState {
    enum class Wait { None, Seconds, RealtimeSeconds, NextFrame, Until };
    std::coroutine_handle<> resume;  // innermost suspended frame
    Wait wait = Wait::None;
    double until = 0.0;
    long long frame = 0;
    std::function<bool()> ready;
    bool done = false;
    std::exception_ptr error;
};

namespace detail {
// The current engine's clocks, read by the waits.
double ScaledNow();
double UnscaledNow();
long long FrameNow();
}  // namespace detail

template <class T = void>
class Task;

namespace detail {
template <class T>
struct ValueHolder {
    std::optional<T> value;
    template <class U>
    void return_value(U&& v) { value.emplace(std::forward<U>(v)); }
    T Take() { return std::move(*value); }
};
template <>
struct ValueHolder<void> {
    void return_void() {}
    void Take() {}
};

template <class T>
struct TaskPromise : ValueHolder<T> {
    RoutineState* state = nullptr;
    std::coroutine_handle<> continuation;
    std::exception_ptr error;

    Task<T> get_return_object();
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<TaskPromise> h) noexcept {
            auto& p = h.promise();
            if (p.continuation) return p.continuation;
            if (p.state) {
                p.state->done = true;
                p.state->error = p.error;
            }
            return std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() { error = std::current_exception(); }
};
}  // namespace detail

template <class T>
class [[nodiscard]] Task {
public:
    using promise_type = detail::TaskPromise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : h_(h) {}
    Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            Destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Destroy(); }

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return h_ && h_.done(); }
    Handle handle() const { return h_; }

    // Awaiting a Task runs it inside the awaiting routine.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
            child.promise().state = parent.promise().state;
            child.promise().continuation = parent;
            return child;
        }
        T await_resume() {
            if (child.promise().error) std::rethrow_exception(child.promise().error);
            return child.promise().Take();
        }
    };
    Awaiter operator co_await() && noexcept { return Awaiter{h_}; }

private:
    void Destroy() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

template <class T>
Task<T> detail::TaskPromise<T>::get_return_object() {
    return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this));
}

// [SECTION] Waits

namespace detail {
template <class P>
RoutineState& StateOf(std::coroutine_handle<P> h) {
    RoutineState* s = h.promise().state;
    if (!s) std::terminate();  // awaited outside a started routine: a bug
    return *s;
}
}  // namespace detail

// Waits `seconds` of scaled time (frozen while the time scale is 0).
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const {
        auto& s = detail::StateOf(h);
        s.resume = h;
        s.wait = RoutineState::Wait::Seconds;
        s.until = detail::ScaledNow() + seconds;
    }
    void await_resume() const noexcept {}
};

// Waits `seconds` of unscaled time.
struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const {
        auto& s = detail::StateOf(h);
        s.resume = h;
        s.wait = RoutineState::Wait::RealtimeSeconds;
        s.until = detail::UnscaledNow() + seconds;
    }
    void await_resume() const noexcept {}
};

// Waits until the routine phase of the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const {
        auto& s = detail::StateOf(h);
        s.resume = h;
        s.wait = RoutineState::Wait::NextFrame;
        s.frame = detail::FrameNow();
    }
    void await_resume() const noexcept {}
};

// Waits until `predicate` is true, checked once per frame in the routine phase.
struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const {
        auto& s = detail::StateOf(h);
        s.resume = h;
        s.wait = RoutineState::Wait::Until;
        s.ready = predicate;
    }
    void await_resume() const noexcept {}
};

// [SECTION] Futures: values completed by outside events.

template <class T>
class Promise;

// The reading side. Awaiting it suspends the routine until the value is set.
template <class T>
class Future {
public:
    Future() = default;
    bool valid() const { return static_cast<bool>(s_); }
    bool ready() const { return s_ && s_->ready; }
    const T& value() const { return *s_->value; }

    bool await_ready() const noexcept { return ready(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const {
        auto& st = detail::StateOf(h);
        st.resume = h;
        st.wait = RoutineState::Wait::Until;
        st.ready = [s = s_] { return s->ready; };
    }
    T await_resume() const { return *s_->value; }

private:
    friend class Promise<T>;
    struct Shared {
        bool ready = false;
        std::optional<T> value;
    };
    std::shared_ptr<Shared> s_;
};

// The writing side; complete it on the main thread.
template <class T>
class Promise {
public:
    Promise() : s_(std::make_shared<typename Future<T>::Shared>()) {}
    Future<T> GetFuture() const {
        Future<T> f;
        f.s_ = s_;
        return f;
    }
    void SetValue(T v) {
        s_->value.emplace(std::move(v));
        s_->ready = true;
    }
    bool ready() const { return s_->ready; }

private:
    std::shared_ptr<typename Future<T>::Shared> s_;
};

using Routine = Task<void>;

}  // namespace eng
