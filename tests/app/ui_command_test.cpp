#include <gtest/gtest.h>

#include "support/run_tarnwick.h"
#include "support/temp_dir.h"

#include <string>
#include <utility>

namespace {

using testing_support::RunTarnwick;

// The headless menu's screens and toasts, as the window would show them.
TEST(UICommand, DumpsTheMenuWithItsToasts) {
    testing_support::TempDir data;  // the store locks its folder: one per test run
    auto [rc, out] = RunTarnwick("--quiet --data-dir " + data.path() +
                                 " ui --toast \"This Level is Locked\" --toast Second --after 2");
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
    auto [rc2, later] = RunTarnwick("--quiet --data-dir " + data.path() + " ui --toast Gone --after 5");
    EXPECT_EQ(rc2, 0);
    EXPECT_EQ(later.find("Gone"), std::string::npos) << later;
}

}  // namespace
