#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Runs the real executable (its path comes from CTest) and returns exit code and output.
std::pair<int, std::string> RunTarnwick(const std::string& args) {
    const char* exe = std::getenv("TARNWICK_EXE");
    std::string path = exe ? exe : TARNWICK_BINARY_DIR "/tarnwick";
    std::string cmd = path + " " + args + " 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {-1, ""};
    std::array<char, 512> buf{};
    while (fgets(buf.data(), static_cast<int>(buf.size()), p)) out += buf.data();
    int status = pclose(p);
    return {WEXITSTATUS(status), out};
}

TEST(Cli, HelpVersionAndHeadlessRun) {
    auto [rcHelp, help] = RunTarnwick("--help");
    EXPECT_EQ(rcHelp, 0);
    EXPECT_NE(help.find("--headless"), std::string::npos);
    auto [rcVersion, version] = RunTarnwick("--version");
    EXPECT_EQ(rcVersion, 0);
    EXPECT_NE(version.find("tarnwick " TARNWICK_VERSION), std::string::npos);
    std::string dir = ::testing::TempDir() + "tw-cli-data";
    auto [rc, out] = RunTarnwick("--headless --frames 60 --seed 3 --data-dir " + dir);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("Ran 60 frames (1.00 s of game time)"), std::string::npos) << out;
    auto [rcS, outS] = RunTarnwick("--headless --seconds 2 --frame-time 0.05 --data-dir " + dir);
    EXPECT_EQ(rcS, 0);
    EXPECT_NE(outS.find("Ran 40 frames"), std::string::npos) << outS;
}

TEST(Cli, BadInputFailsWithAMessage) {
    auto [rc, out] = RunTarnwick("--frames -3");
    EXPECT_NE(rc, 0);
    auto [rcSet, outSet] = RunTarnwick("--headless --frames 1 --set novalue");
    EXPECT_NE(rcSet, 0);
    EXPECT_NE(outSet.find("KEY=VALUE"), std::string::npos);
}

}  // namespace
