#include "tools/serve_time_command.h"

#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <thread>

#include "platform/core/date_time.h"
#include "platform/core/settings.h"
#include "platform/net/http_server.h"
#include "services/time_service_stand_in.h"
#include "tools/command_line.h"

namespace tools {

namespace {

// The one thing shared with the signal handler. The handler does no more than set it, since little
// else is allowed inside a signal handler.
std::atomic<bool> g_stop{false};
void OnSignal(int) { g_stop = true; }

}  // namespace

CLI::App* ServeTimeCommand::Add(CLI::App& cli) {
    CLI::App* sub = cli.add_subcommand("serve-time", "Serve the time service and the IP-trace endpoint on 127.0.0.1");
    sub->alias("timeserver");
    AddWholeNumber(*sub, "--port", port_, "Port to listen on (0: any free port; printed on the first line)", 0, 65535);
    sub->add_option("--at", at_, "Fixed Pacific wall-clock start, e.g. 2024-07-05T22:15:30 (then advances)");
    return sub;
}

int ServeTimeCommand::Run(const CommandContext&) {
    std::optional<eng::DateTime> at;
    // Left out, `at` stays empty. A text that does not parse ends the command before a server
    // exists.
    if (!at_.empty()) {
        at = eng::DateTime::Parse(at_);
        if (!at)
            throw UsageError("tarnwick serve-time: --at expects a date and time such as 2024-07-05T22:15:30, got '" + at_ +
                             "'");
    }
    eng::HttpServer::Limits limits;
    limits.requestSeconds = eng::Settings::Global().GetFloat("serve_time.request_seconds", 5.0f);
    // Without the setting, the server's own default number of workers stays.
    limits.workers = eng::Settings::Global().GetInt("serve_time.workers", limits.workers);
    eng::HttpServer server(limits);
    TimeServiceStandIn(at).Install(server);
    int port = server.Start(port_);
    // The port stands alone on stdout for a calling script, and the readable text goes to stderr.
    // Without the flush the number could sit in the buffer of a pipe while the script waits for
    // it.
    std::printf("%d\n", port);
    std::fflush(stdout);
    std::fprintf(stderr, "serving the time service and /cdn-cgi/trace at %s (set net.time_host and net.trace_hosts to it)\n",
                 server.baseUrl().c_str());
    // From here on, these signals end the loop below instead of the process, so that Stop is
    // reached.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    server.Stop();
    return 0;
}

}  // namespace tools
