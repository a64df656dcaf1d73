#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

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

// The headless game with the provider the settings choose, end to end.
TEST(AdsCommand, ShowsAdsInTheHeadlessGame) {
    std::string common = "--quiet --data-dir " + ::testing::TempDir() + "tw-ads --set ads.duration=2 ";
    auto [rc, out] = RunTarnwick(common + "--set ads.fill_rate=1 ads --count 1 --purpose PurchaseGems");
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("ad 1: shown for PurchaseGems, time scale 0 while on screen; ended after 3.0"), std::string::npos)
        << out;
    EXPECT_NE(out.find("; reward PurchaseGems"), std::string::npos) << out;

    auto [rcS, outS] = RunTarnwick(common +
                                   "--set ads.mode=scripted --set ads.script.loads=fail,fill "
                                   "--set ads.script.shows=close,reward_after_hidden ads --count 2");
    EXPECT_EQ(rcS, 0) << outS;
    EXPECT_NE(outS.find("ad 1: shown for Regular, time scale 0 while on screen; ended after 1.0"), std::string::npos)
        << outS;
    EXPECT_NE(outS.find("dismissed Regular\nad 2:"), std::string::npos) << outS;
    EXPECT_NE(outS.find("dismissed Regular, reward None\n"), std::string::npos) << outS;

    auto [rcBad, outBad] = RunTarnwick(common + "--set ads.mode=phone ads");
    EXPECT_NE(rcBad, 0);
    EXPECT_NE(outBad.find("ads.mode"), std::string::npos) << outBad;
}

}  // namespace
