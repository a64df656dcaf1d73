// `tarnwick serve-time` as a player runs it: a real process on a free port.
#include "build_paths.h"
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/date_time.h"
#include "platform/net/http_client.h"
#include "platform/net/json_record.h"
#include "services/internet_time.h"
#include "support/engine_fixture.h"
#include "support/net_support.h"
#include "support/run_tarnwick.h"

// Spawns the built executable, learns its port from the first line it prints, sends it requests
// over loopback and compares the answers or the exit status. The fixture remembers one child:
// Launch sets its id, Stop signals it, waits for it and clears the id, and the destructor stops a
// child still running. A second Launch without a Stop between would lose the first child. Fetch
// goes through the engine's HTTP client, while the slow clients use plain sockets so that they can
// send byte by byte.
extern char** environ;

namespace {

class ServeTimeCommandTest : public testing_support::EngineTest {
protected:
    // Starts the executable and reads the port from its first line.
    int Launch(std::vector<std::string> args) {
        const char* exe = std::getenv("TARNWICK_EXE");
        std::string path = exe ? exe : std::string(TARNWICK_BINARY_DIR) + "/tarnwick";
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        args.insert(args.begin(), path);
        std::vector<char*> argv;
        // The pointers lead into the strings of `args`, so the path had to be inserted first, and
        // `args` must stay unchanged until the spawn.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // The child now holds the last write end. If this one stayed open, a child that ends
        // without a line would leave the read below waiting forever.
        close(fds[1]);
        std::string line;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') line += c;
        close(fds[0]);
        // No line gives -1, as when the child refuses its arguments; "40123" gives 40123.
        return line.empty() ? -1 : std::stoi(line);
    }
    // Returns the raw wait status for WIFEXITED and WEXITSTATUS. It needs a launched child: kill
    // with -1 addresses every process the caller may signal.
    int Stop() {
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return status;
    }
    // A failed ASSERT leaves the test before its Stop, so the child is ended here.
    ~ServeTimeCommandTest() override {
        if (pid > 0) Stop();
    }
    eng::HttpResponse Fetch(const std::string& url) {
        auto op = eng::HttpClient::Of(E()).Get(url, 5.0f);
        EXPECT_TRUE(testing_support::RunUntil(E(), [&] { return op->isDone(); }));
        return op->response();
    }

    pid_t pid = -1;
};

// Two stand-ins on one port would each get some of the requests.
TEST_F(ServeTimeCommandTest, APortInUseIsRefused) {
    int port = Launch({"serve-time", "--port", "0"});
    ASSERT_GT(port, 0);
    // Refused at once; one that listens would run until `timeout` ends it (exit 124).
    testing_support::RunResult second =
        testing_support::RunTarnwick("serve-time --port " + std::to_string(port), "timeout 10");
    EXPECT_EQ(second.rc, 1) << second.out;
    EXPECT_NE(second.out.find("cannot listen on 127.0.0.1:" + std::to_string(port) + ": the port is in use"),
              std::string::npos)
        << second.out;
    EXPECT_EQ(second.out.find("serving the time service"), std::string::npos) << second.out;
    eng::HttpServer inProcess;
    EXPECT_THROW(inProcess.Start(port), std::runtime_error);
}

TEST_F(ServeTimeCommandTest, AnswersTheTimeServiceAndTheTraceFromAFixedStart) {
    int port = Launch({"serve-time", "--port", "0", "--at", "2024-03-10T01:59:58"});
    ASSERT_GT(port, 0);
    std::string base = "http://127.0.0.1:" + std::to_string(port);

    eng::HttpResponse r = Fetch(base + "/api/Time/current/zone?timeZone=PST8PDT");
    ASSERT_TRUE(r.succeeded()) << r.error;
    auto t = eng::FromJson<InternetTime>(r.body);
    ASSERT_TRUE(t) << r.body;
    EXPECT_EQ(t->year, 2024);
    EXPECT_EQ(t->month, 3);
    EXPECT_EQ(t->day, 10);
    EXPECT_EQ(t->hour, 1);
    EXPECT_EQ(t->timeZone, "PST8PDT");
    // Daylight saving begins at 02:00 on this day, so 01:59 is still standard time.
    EXPECT_FALSE(t->dstActive);
    EXPECT_EQ(t->date, "03/10/2024");
    auto parsed = eng::DateTime::Parse(t->dateTime);
    ASSERT_TRUE(parsed) << t->dateTime;
    EXPECT_GE(*parsed, (eng::DateTime{2024, 3, 10, 1, 59, 58}));
    EXPECT_LT(*parsed, (eng::DateTime{2024, 3, 10, 2, 5}));
    EXPECT_NE(r.body.find("\"dayOfWeek\":\"Sunday\""), std::string::npos);

    eng::HttpResponse trace = Fetch(base + "/cdn-cgi/trace?format=json");
    ASSERT_TRUE(trace.succeeded());
    EXPECT_NE(trace.body.find("\nip=127.0.0.1\n"), std::string::npos) << trace.body;

    EXPECT_EQ(Fetch(base + "/api/Time/current/zone?timeZone=Europe/Paris").result, eng::HttpResult::HttpError);
    // SIGTERM must lead to an ordinary exit with 0; death by the signal itself would fail
    // WIFEXITED.
    int status = Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Slow clients (one byte of their request every 2 s) each hold only their own
// connection: the others are answered meanwhile, and the slow ones are dropped
// once their time for the request (5 s) is over.
TEST_F(ServeTimeCommandTest, SlowClientsStallNoOneAndAreDroppedInTime) {
    const int port = Launch({"serve-time", "--port", "0"});
    ASSERT_GT(port, 0);
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    // These 48 bytes would take about 96 s at one byte every 2 s, so after 5 s about three have
    // been sent.
    const std::string request = "GET /cdn-cgi/trace HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    std::vector<int> slow;
    for (int i = 0; i < 24; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        slow.push_back(fd);
    }
    std::atomic<bool> over{false};
    std::thread trickle([&] {
        for (size_t b = 0; b < request.size() && !over; ++b) {
            // A dropped client makes send fail; without MSG_NOSIGNAL that could raise SIGPIPE and
            // end the test process.
            for (int fd : slow) (void)::send(fd, &request[b], 1, MSG_NOSIGNAL);
            // Twenty naps of 100 ms make up the 2 s, so `over` is noticed soon and the join is
            // short.
            for (int t = 0; t < 20 && !over; ++t) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    for (int i = 0; i < 3; ++i) {
        const eng::HttpResponse trace = Fetch(base + "/cdn-cgi/trace");
        EXPECT_TRUE(trace.succeeded()) << "request " << i << ": " << trace.error;
    }
    // Each slow client is told its time is over and closed.
    for (int fd : slow) {
        pollfd p{fd, POLLIN, 0};
        // The 15 s cap lies well above the 5 s limit, so a server that never drops its clients
        // fails the test instead of hanging it.
        ASSERT_EQ(::poll(&p, 1, 15000), 1);
        char buf[64] = {};
        ASSERT_GT(::recv(fd, buf, sizeof buf - 1, 0), 0);
        EXPECT_EQ(std::string(buf).rfind("HTTP/1.1 408", 0), 0u) << buf;
        ::close(fd);
    }
    over = true;
    trickle.join();
    EXPECT_TRUE(Fetch(base + "/cdn-cgi/trace").succeeded());
}

TEST_F(ServeTimeCommandTest, RejectsAnUnreadableStart) {
    EXPECT_EQ(Launch({"serve-time", "--at", "5 July"}), -1);
    // Stop collects the child's own exit code; WIFEXITED also rules out an end by a signal.
    int status = Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0);
}

}  // namespace
