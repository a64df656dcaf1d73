/*
 * Runs the game's ads command as a separate process and checks its exit code and printed lines,
 * first with a filled ad, then with a scripted sequence, then with a mode it must refuse. The
 * three runs follow one another on the same data folder.
 */
#include <gtest/gtest.h>

#include "support/run_tarnwick.h"
#include "support/temp_dir.h"

#include <string>

namespace {

using testing_support::RunTarnwick;

// The headless game with the provider the settings choose, end to end.
TEST(AdsCommand, ShowsAdsInTheHeadlessGame) {
    testing_support::TempDir data;  // the store locks its folder: one per test run
    std::string common = "--quiet --data-dir " + data.path() + " --set ads.duration=2 ";
    auto [rc, out] = RunTarnwick(common + "--set ads.fill_rate=1 ads --count 1 --purpose PurchaseGems");
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("ad 1: shown for PurchaseGems, time scale 0 while on screen; ended after 3.0"), std::string::npos)
        << out;
    EXPECT_NE(out.find("; reward PurchaseGems"), std::string::npos) << out;

    // The first scripted load fails and the second fills, yet ad 1 must still be shown.
    auto [rcS, outS] = RunTarnwick(common +
                                   "--set ads.mode=scripted --set ads.script.loads=fail,fill "
                                   "--set ads.script.shows=close,reward_after_hidden ads --count 2");
    EXPECT_EQ(rcS, 0) << outS;
    EXPECT_NE(outS.find("ad 1: shown for Regular, time scale 0 while on screen; ended after 1.0"), std::string::npos)
        << outS;
    // The line break straight after "Regular" proves that the first ad, closed early, printed no
    // reward part; the second must end in "reward None".
    EXPECT_NE(outS.find("dismissed Regular\nad 2:"), std::string::npos) << outS;
    EXPECT_NE(outS.find("dismissed Regular, reward None\n"), std::string::npos) << outS;

    auto [rcBad, outBad] = RunTarnwick(common + "--set ads.mode=phone ads");
    EXPECT_NE(rcBad, 0);
    EXPECT_NE(outBad.find("ads.mode"), std::string::npos) << outBad;
}

}  // namespace
