// The game quits at once on SIGTERM or SIGINT while its hosts cannot be reached:
// here their names go to a name server that never answers (on a loopback address
// of this test's own, through a private /etc/resolv.conf), so every request hangs
// in its lookup, and the exit must not wait for any of them.
#include "build_paths.h"
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace {

class QuitOffline : public ::testing::TestWithParam<int> {};

TEST_P(QuitOffline, TheGameExitsAtOnceWhileItsLookupsHang) {
    const int sig = GetParam();
    // A name server that takes every query and answers none.
    const int dns = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(dns, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(53);
    const unsigned id = static_cast<unsigned>(::getpid());
    const std::string ip = "127." + std::to_string(1 + id % 250) + "." + std::to_string((id / 250) % 250) + "." +
                           std::to_string(2 + sig);
    ::inet_pton(AF_INET, ip.c_str(), &addr.sin_addr);
    if (::bind(dns, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) GTEST_SKIP() << "cannot listen on " << ip << ":53";
    testing_support::TempDir dir;
    const std::string resolv = dir.path() + "/resolv.conf";
    std::ofstream(resolv) << "nameserver " << ip << "\noptions timeout:30 attempts:1\n";

    const char* exe = std::getenv("TARNWICK_EXE");
    const std::string game = exe ? exe : std::string(TARNWICK_BINARY_DIR) + "/tarnwick";
    // The default hosts (names), a machine that counts as online.
    const std::string shell = "mount --bind " + resolv + " /etc/resolv.conf && exec " + game + " --quiet --data-dir " +
                              dir.path() + "/data --headless --set net.reachability=online";
    std::vector<std::string> args{"unshare", "-m", "--propagation", "private", "sh", "-c", shell};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(::posix_spawnp(&pid, "unshare", nullptr, nullptr, argv.data(), environ), 0);

    pollfd p{dns, POLLIN, 0};
    if (::poll(&p, 1, 30000) != 1) {
        int status = 0;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        ::close(dns);
        GTEST_SKIP() << "no lookup reached the test's name server (no private mount namespace here?)";
    }
    ::usleep(300 * 1000);  // the game's first frames, its requests in their lookups
    const auto sent = std::chrono::steady_clock::now();
    ::kill(pid, sig);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    ::close(dns);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Waiting for a lookup would take the name server's 30 s.
    EXPECT_LT(seconds, 3.0);
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitOffline, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& p) { return std::string(p.param == SIGTERM ? "SIGTERM" : "SIGINT"); });

}  // namespace
