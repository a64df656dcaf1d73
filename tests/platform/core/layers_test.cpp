// A game's layer names over the engine's built-in ones: lookups both ways, masks
// from names, and the declarations the table refuses.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/layers.h"

namespace {

// One constexpr table, with names at 3, 6 and 31, serves the lookup and mask tests. The refusal
// test builds its tables at run time instead, so that a bad entry surfaces as an exception the
// test can catch.
constexpr eng::LayerNames kNames{{3, "Wall"}, {6, "Walker"}, {31, "Last"}};

TEST(LayerNames, FindsBuiltInAndDeclaredLayersByExactName) {
    EXPECT_EQ(kNames.Find("Default"), 0);
    EXPECT_EQ(kNames.Find("Ignore Raycast"), 2);
    EXPECT_EQ(kNames.Find("Walker"), 6);
    EXPECT_EQ(kNames.Find("Last"), 31);
    EXPECT_EQ(kNames.Find("walker"), -1);
    EXPECT_EQ(kNames.Find(""), -1) << "unnamed layers must not match the empty name";
    EXPECT_EQ(kNames.Name(3), "Wall");
    // 7 is a legal number that nobody named, while 32 and -1 lie just outside the range; all three
    // give the same empty name.
    EXPECT_EQ(kNames.Name(7), "");
    EXPECT_EQ(kNames.Name(32), "");
    EXPECT_EQ(kNames.Name(-1), "");
    static_assert(kNames.Find("Wall") == 3, "usable in constant expressions");
}

TEST(LayerNames, MaskHasTheNamedLayersAndSkipsUnknownNames) {
    EXPECT_EQ(kNames.Mask({"Wall", "Walker", "Nope"}).value, (1u << 3) | (1u << 6));
    // Bit 31 joined with bit 0, whatever the order of the names.
    EXPECT_EQ(kNames.Mask({"Last", "Default"}).value, 0x80000001u);
    EXPECT_EQ(kNames.Mask({}).value, 0u);
}

TEST(LayerNames, RefusesANumberOutOfRangeTakenTwiceOrAnEmptyName) {
    EXPECT_THROW(eng::LayerNames({{32, "Beyond"}}), std::out_of_range);
    EXPECT_THROW(eng::LayerNames({{-1, "Below"}}), std::out_of_range);
    // Number 2 already belongs to "Ignore Raycast".
    EXPECT_THROW(eng::LayerNames({{2, "Mine"}}), std::invalid_argument) << "a built-in layer is taken";
    EXPECT_THROW(eng::LayerNames({{8, "A"}, {8, "B"}}), std::invalid_argument);
    EXPECT_THROW(eng::LayerNames({{9, ""}}), std::invalid_argument);
}

}  // namespace
