/*
 * Checks that the random generator repeats itself under a seed and keeps to its ranges. Its state
 * is shared by all callers, so each test seeds it first.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/random.h"

namespace {

TEST(Random, DeterministicUnderASeed) {
    auto draw = [] {
        std::vector<float> v;
        for (int i = 0; i < 50; ++i) v.push_back(eng::Random::Range(-5.0f, 5.0f) + eng::Random::Range(0, 1000));
        return v;
    };
    eng::Random::InitState(42);
    auto a = draw();
    eng::Random::InitState(42);
    EXPECT_EQ(a, draw());
    eng::Random::InitState(43);
    EXPECT_NE(a, draw());
}

TEST(Random, RangesStayInBounds) {
    eng::Random::InitState(7);
    bool sawLow = false, sawHighMinusOne = false;
    // With ten possible integers, 20000 draws make missing either end practically impossible.
    for (int i = 0; i < 20000; ++i) {
        int n = eng::Random::Range(-5, 5);
        ASSERT_GE(n, -5);
        ASSERT_LT(n, 5);  // half-open
        sawLow |= n == -5;
        sawHighMinusOne |= n == 4;
        float f = eng::Random::Range(2.0f, 3.0f);
        ASSERT_GE(f, 2.0f);
        ASSERT_LE(f, 3.0f);
        ASSERT_LE(eng::Random::insideUnitSphere().SqrMagnitude(), 1.0f);
    }
    EXPECT_TRUE(sawLow);
    EXPECT_TRUE(sawHighMinusOne);
    // An empty integer range gives its lower bound.
    EXPECT_EQ(eng::Random::Range(3, 3), 3);
}

}  // namespace
