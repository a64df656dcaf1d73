#pragma once
// Real HTTP servers on 127.0.0.1 standing in for the trace endpoints and the time
// service, with every request written to one shared log.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/settings.h"
#include "platform/core/task.h"
#include "support/engine_fixture.h"
#include "support/net_support.h"

namespace testing_support {

class NetworkTimeTest : public EngineTest {
protected:
    using Reply = std::function<eng::HttpServerReply(const eng::HttpServerRequest&)>;

    NetworkTimeTest() {
        eng::Settings::Global().Set("net.reachability", "online");
        eng::Settings::Global().Set("net.timeout_seconds", "5");
    }
    ~NetworkTimeTest() override { eng::Settings::Global().Clear(); }

    // A server answering `path` with `reply`; its requests are logged as "<name> <path>?<query>".
    eng::HttpServer& Serve(const std::string& name, const std::string& path, Reply reply) {
        auto& s = *servers.emplace_back(std::make_unique<eng::HttpServer>());
        s.Get(path, [this, name, reply](const eng::HttpServerRequest& r) {
            requests.Add(Describe(name, r));
            return reply(r);
        });
        s.Start();
        return s;
    }
    static Reply Text(int status, std::string body) {
        return [status, body](const eng::HttpServerRequest&) { return eng::HttpServerReply{status, "text/plain", body}; };
    }
    void SetTraceHosts(const std::vector<std::string>& hosts) {
        std::string list;
        for (auto& h : hosts) list += (list.empty() ? "" : ",") + h;
        eng::Settings::Global().Set("net.trace_hosts", list);
    }

    // Runs `task` as a routine and waits (in real time, with game time standing still) for its value.
    template <class T>
    T Await(eng::Task<T> task) {
        auto result = std::make_shared<std::optional<T>>();
        auto wrapper = [](eng::Task<T> t, std::shared_ptr<std::optional<T>> out) -> eng::Task<> {
            out->emplace(co_await std::move(t));
        };
        E().StartRoutine(wrapper(std::move(task), result));
        EXPECT_TRUE(RunUntil(E(), [&] { return result->has_value(); }));
        return result->has_value() ? std::move(**result) : T{};
    }

    RequestLog requests;
    std::vector<std::unique_ptr<eng::HttpServer>> servers;
    Gate gate;  // after the servers: opened before they stop
};

}  // namespace testing_support
