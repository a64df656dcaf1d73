#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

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

// The headless menu's screens and toasts, as the window would show them.
TEST(UICommand, DumpsTheMenuWithItsToasts) {
    auto [rc, out] = RunTarnwick("--quiet --data-dir " + ::testing::TempDir() +
                                 "tw-ui ui --toast \"This Level is Locked\" --toast Second --after 2");
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("canvas ToastCanvas (screen, order 100, scale 1.000)"), std::string::npos) << out;
    size_t first = out.find("text \"This Level is Locked\"");
    size_t second = out.find("text \"Second\"");
    ASSERT_NE(first, std::string::npos) << out;
    ASSERT_NE(second, std::string::npos) << out;
    EXPECT_LT(first, second);
    EXPECT_NE(out.find("Toast [90.0 1712.0 900.0 108.0]"), std::string::npos) << out;
    EXPECT_NE(out.find("Toast [90.0 1604.0 900.0 108.0]"), std::string::npos) << out;

    // Long after their life time the toasts are gone.
    auto [rc2, later] = RunTarnwick("--quiet --data-dir " + ::testing::TempDir() + "tw-ui ui --toast Gone --after 5");
    EXPECT_EQ(rc2, 0);
    EXPECT_EQ(later.find("Gone"), std::string::npos) << later;
}

}  // namespace
