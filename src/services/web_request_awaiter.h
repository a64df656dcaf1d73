#pragma once
// Lets a routine wait for an HTTP request: `co_await ExtensionMethods::GetAwaiter(op);`
// then read the outcome from the operation itself. The routine resumes on the main
// thread, in the routine phase of the frame in which the request completed.
#include <functional>
#include <memory>

#include "platform/core/task.h"
#include "platform/net/http_client.h"

class WebRequestAwaiter {
public:
    std::shared_ptr<eng::HttpOperation> asyncOp;
    std::function<void()> continuation;

    explicit WebRequestAwaiter(std::shared_ptr<eng::HttpOperation> op) : asyncOp(std::move(op)) {}
    // The completion listener is keyed by this awaiter's address: it stays put.
    WebRequestAwaiter(const WebRequestAwaiter&) = delete;
    WebRequestAwaiter& operator=(const WebRequestAwaiter&) = delete;
    ~WebRequestAwaiter() {
        if (asyncOp) asyncOp->completed.RemoveAllListeners(this);
    }

    bool IsCompleted() const { return asyncOp->isDone(); }
    void OnCompleted(std::function<void()> next) {
        continuation = std::move(next);
        asyncOp->completed.AddListener(this, [this] { OnRequestCompleted(); });
    }
    void GetResult() const {}

    // Coroutine protocol: the engine resumes the routine once the continuation has run.
    bool await_ready() const { return IsCompleted(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        auto& state = eng::detail::StateOf(h);
        auto finished = std::make_shared<bool>(false);
        OnCompleted([finished] { *finished = true; });
        state.resume = h;
        state.wait = eng::RoutineState::Wait::Until;
        state.ready = [finished] { return *finished; };
    }
    void await_resume() const { GetResult(); }

private:
    void OnRequestCompleted() {
        if (continuation) continuation();
    }
};

namespace ExtensionMethods {
inline WebRequestAwaiter GetAwaiter(std::shared_ptr<eng::HttpOperation> asyncOp) {
    return WebRequestAwaiter(std::move(asyncOp));
}
}  // namespace ExtensionMethods
