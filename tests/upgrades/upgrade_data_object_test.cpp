/*
 * Checks how levels and their effects are picked from an upgrade or a card. A level number counts
 * from 1, so level 2 is Levels[1]. GetLevelData always answers with some level and clamps the
 * number to the list, while the calls that collect up to a level treat the number as a count,
 * where 0 or less gives nothing and too much gives everything.
 */
#include "upgrades/upgrade_data_object.h"

#include <gtest/gtest.h>

#include <climits>

#include "upgrades/card_data_object.h"

namespace {

Effect E(EffectArea area, float amount) { return {area, EffectType::IncreaseByAmount, amount}; }

// Levels with effects 1, 2 | 3, 4 | 5; effect 3 is Shield combined with HP.
UpgradeDataObject ThreeLevels() {
    UpgradeDataObject u;
    u.title = "Shielding";
    u.Levels.resize(3);
    u.Levels[0].price = 10;
    u.Levels[0].effects = {E(EffectArea::Shield, 1), E(EffectArea::HP, 2)};
    u.Levels[1].price = 20;
    u.Levels[1].effects = {E(EffectArea::Shield | EffectArea::HP, 3), E(EffectArea::Shield, 4)};
    u.Levels[2].price = 30;
    u.Levels[2].effects = {E(EffectArea::Shield, 5)};
    return u;
}

// The amounts serve as labels, so one comparison shows both which effects came back and in what
// order.
std::vector<float> Amounts(const std::vector<Effect>& effects) {
    std::vector<float> out;
    for (const Effect& e : effects) out.push_back(e.amount);
    return out;
}

using F = std::vector<float>;

TEST(UpgradeDataObject, LevelDataIsClampedToTheList) {
    const UpgradeDataObject u = ThreeLevels();
    // The prices tell which level was returned: 0 and below give the first, 99 the last. INT_MIN
    // is included because subtracting 1 before clamping would overflow.
    const std::pair<int, int> cases[] = {{INT_MIN, 10}, {-5, 10}, {0, 10}, {1, 10}, {2, 20}, {3, 30}, {99, 30}, {INT_MAX, 30}};
    for (auto [level, price] : cases) EXPECT_EQ(u.GetLevelData(level).price, price) << level;
    // With no levels there is nothing to clamp to, so the call throws.
    EXPECT_THROW(UpgradeDataObject{}.GetLevelData(1), LevelIndexError);
}

TEST(UpgradeDataObject, EffectsTillLevelGoLevelByLevel) {
    const UpgradeDataObject u = ThreeLevels();
    EXPECT_TRUE(u.GetAllEffectsTillLevel(0).empty());
    EXPECT_TRUE(u.GetAllEffectsTillLevel(-1).empty());
    EXPECT_EQ(Amounts(u.GetAllEffectsTillLevel(2)), (F{1, 2, 3, 4}));
    EXPECT_EQ(Amounts(u.GetAllEffectsTillLevel(99)), (F{1, 2, 3, 4, 5}));
}

TEST(UpgradeDataObject, CertainEffectsKeepOnlyTheExactArea) {
    const UpgradeDataObject u = ThreeLevels();
    // The Shield+HP effect (3) is not kept for Shield.
    EXPECT_EQ(Amounts(u.GetCertainEffectsTillLevel(2, EffectArea::Shield)), (F{1, 4}));
    // The combined area finds only effect 3; the plain Shield effects 1, 4 and 5 do not match it.
    EXPECT_EQ(Amounts(u.GetCertainEffectsTillLevel(3, EffectArea::Shield | EffectArea::HP)), (F{3}));
    EXPECT_TRUE(u.GetCertainEffectsTillLevel(0, EffectArea::Shield).empty());
}

TEST(CardDataObject, LevelsDataTakesTheFirstLevels) {
    CardDataObject c;
    c.upgradeLevels = ThreeLevels().Levels;
    const std::pair<int, size_t> cases[] = {{-1, 0}, {0, 0}, {2, 2}, {3, 3}, {10, 3}};
    for (auto [level, count] : cases) {
        const std::vector<UpgradeLevel> got = c.GetLevelsData(level);
        // A wrong size has to stop the test before the loop indexes into the result.
        ASSERT_EQ(got.size(), count) << level;
        for (size_t i = 0; i < count; ++i) EXPECT_EQ(got[i].price, c.upgradeLevels[i].price);
    }
}

}  // namespace
