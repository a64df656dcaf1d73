/*
 * Checks how an UpgradableValue goes from its starting value to a permanent one and then to the
 * final one of a run. Reset passes value through the bought levels of a SavedUpgradeSource and
 * leaves the result in both baseValue and the final value; AddValue then changes only the final
 * value. The source is either handed to Reset or found through a locator shared by all values,
 * which the fixture clears after each test.
 */
#include "upgrades/upgradable_value.h"

#include <gtest/gtest.h>

#include "upgrades/upgrade_data_object.h"

namespace {

// Bought levels of one upgrade, applied the way the permanent-upgrade registry does:
// level by level, only effects of exactly the asked area.
class BoughtLevels : public SavedUpgradeSource {
public:
    BoughtLevels(UpgradeDataObject data, int level) : data_(std::move(data)), level_(level) {}
    float GetSavedUpgradedValue(EffectArea area, float value) const override {
        // Each effect works on the result of the one before, so percentages compound: 100 with +10
        // % and +20 % goes to 110 and then 132, not 130.
        for (const Effect& e : data_.GetCertainEffectsTillLevel(level_, area)) value = e.GetValue(value);
        return value;
    }

private:
    UpgradeDataObject data_;
    int level_;
};

Effect Pct(EffectArea area, float amount) { return {area, EffectType::IncreaseByPercentage, amount}; }

UpgradeDataObject HpUpgrade() {
    UpgradeDataObject u;
    u.Levels.resize(3);
    u.Levels[0].effects = {Pct(EffectArea::HP, 10)};
    u.Levels[1].effects = {Pct(EffectArea::HP, 20)};
    u.Levels[2].effects = {Pct(EffectArea::HP, 50)};
    return u;
}

class UpgradableValueTest : public ::testing::Test {
protected:
    // A locator set by a test may capture a local of its body, which is gone once the body
    // returns. Clearing it keeps a later Reset() from calling into it.
    ~UpgradableValueTest() override { SavedUpgradeSource::SetLocator(nullptr); }
    UpgradableValue hp{100, 0, EffectArea::HP, 0};
};

TEST_F(UpgradableValueTest, ResetWithNothingBoughtKeepsTheStartingValue) {
    // A leftover that Reset must overwrite rather than build on.
    hp.finalValue = 555;
    hp.Reset();
    EXPECT_EQ(hp.baseValue, 100);
    EXPECT_EQ(hp.Get(), 100);
    // A locator that finds no registry means nothing bought, too.
    SavedUpgradeSource::SetLocator([]() -> const SavedUpgradeSource* { return nullptr; });
    hp.value = 80;
    hp.Reset();
    EXPECT_EQ(hp.Get(), 80);
}

TEST_F(UpgradableValueTest, ResetAppliesBoughtLevelsThenCardsCompoundOnTop) {
    BoughtLevels bought(HpUpgrade(), 2);
    SavedUpgradeSource::SetLocator([&bought] { return &bought; });
    hp.Reset();
    EXPECT_FLOAT_EQ(hp.baseValue, 132.0f);  // +10 % then +20 %
    EXPECT_EQ(hp.Get(), hp.baseValue);

    hp.AddValue({EffectArea::HP, EffectType::IncreaseByAmount, 8});
    hp.AddValue(Pct(EffectArea::HP, 50));
    // 132 plus 8 is 140, and 50 % on top gives 210.
    EXPECT_FLOAT_EQ(hp.Get(), 210.0f);
    EXPECT_FLOAT_EQ(hp.baseValue, 132.0f);

    // A recalculation starts again from the permanent value.
    hp.Reset();
    EXPECT_FLOAT_EQ(hp.Get(), 132.0f);
}

TEST_F(UpgradableValueTest, PermanentUpgradesMatchTheAreaExactly) {
    UpgradeDataObject both;
    both.Levels.resize(1);
    both.Levels[0].effects = {Pct(EffectArea::HP, 10), Pct(EffectArea::Shield | EffectArea::HP, 20)};
    BoughtLevels bought(both, 1);
    UpgradableValue combined{100, 0, EffectArea::Shield | EffectArea::HP, 0};
    combined.Reset(bought);
    hp.Reset(bought);
    // Each value takes just one of the two effects: the combined one gets the 20 %, the plain HP
    // one the 10 %.
    EXPECT_FLOAT_EQ(combined.Get(), 120.0f);
    EXPECT_FLOAT_EQ(hp.Get(), 110.0f);
}

TEST_F(UpgradableValueTest, CardAreasMustBeANonEmptySubset) {
    UpgradableValue v{0, 0, EffectArea::Shield | EffectArea::HP, 0};
    EXPECT_TRUE(v.CheckEffectArea(EffectArea::Shield));
    EXPECT_TRUE(v.CheckEffectArea(EffectArea::Shield | EffectArea::HP));
    EXPECT_FALSE(v.CheckEffectArea(EffectArea::Armor));
    EXPECT_FALSE(v.CheckEffectArea(EffectArea::Shield | EffectArea::Armor));
    // None shares no bit with an area, so a plain subset test would let it through; it has to be
    // refused on its own, even by a value without an area.
    EXPECT_FALSE(v.CheckEffectArea(EffectArea::None));
    EXPECT_FALSE(UpgradableValue{}.CheckEffectArea(EffectArea::None));
}

}  // namespace
