// The menu as the game starts it, in the UI tree dump: the 31 days, the gem counter
// with the stored balance, play and endless; the backpack stays hidden until asked.
#include <gtest/gtest.h>

#include <string>

#include "support/run_tarnwick.h"
#include "support/temp_dir.h"

namespace {

using testing_support::RunTarnwick;

TEST(MenuDump, TheMenuShowsTheGridAndTheGemCounter) {
    testing_support::TempDir data;
    auto [rc, out] = RunTarnwick("--quiet --data-dir " + data.path() + " ui --after 0.5");
    ASSERT_EQ(rc, 0) << out;
    for (const char* shown : {"LevelGrid [", "LevelButton1 [", "LevelButton31 [", "GemCounter [", "PlayButton [",
                              "EndlessButton [", "UnlockByAdsButton [", "WheelButton [", "CalendarPanel ["})
        EXPECT_NE(out.find(shown), std::string::npos) << shown << "\n" << out;
    const size_t gems = out.find("GemText [");
    ASSERT_NE(gems, std::string::npos);
    const size_t line = out.find('\n', gems) + 1;
    EXPECT_NE(out.substr(line, out.find('\n', line) - line).find("- text \"0\""), std::string::npos)
        << "the first launch's balance, under the counter";
    EXPECT_EQ(out.find("BackpackScreen ["), std::string::npos) << "hidden until a control opens it";
}

}  // namespace
