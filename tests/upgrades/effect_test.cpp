/*
 * Checks how an Effect turns a running value into the next one and how it prints its change.
 * GetValue takes the value so far and returns the new one, so a chain of effects is built by
 * nesting calls, and the order of nesting matters. The text side covers the sign, the number form
 * and the area names. The number form comes from a device-wide NumberFormat, so the test that
 * replaces it also reloads it.
 */
#include "upgrades/effect.h"

#include <gtest/gtest.h>

#include "persistence/string_extensions.h"

namespace {

using Vantorel::CommonTools::NumberFormat;

struct ValueCase {
    EffectType type;
    float amount;
    float current;
    float expected;
};

TEST(EffectValue, EachTypeOnItsOwn) {
    const ValueCase cases[] = {
        {EffectType::IncreaseByAmount, 5, 100, 105},
        {EffectType::DecreaseByAmount, 5, 100, 95},
        {EffectType::IncreaseByPercentage, 5, 100, 105},
        {EffectType::DecreaseByPercentage, 5, 100, 95},
        {EffectType::DecreaseByAmount, 150, 100, -50},     // never clamped
        {EffectType::DecreaseByPercentage, 150, 100, -50},
        {EffectType::IncreaseByPercentage, 10, -20, -22},  // percent of the running value
    };
    for (const ValueCase& c : cases) {
        Effect e{EffectArea::HP, c.type, c.amount};
        // The comparison is exact, so a change to the arithmetic that rounds differently, even in
        // the last bit, fails here.
        EXPECT_EQ(e.GetValue(c.current), c.expected) << static_cast<int>(c.type) << " " << c.amount;
    }
}

TEST(EffectValue, PercentagesCompoundAndOrderMatters) {
    const Effect plus10pct{EffectArea::HP, EffectType::IncreaseByPercentage, 10};
    const Effect minus10pct{EffectArea::HP, EffectType::DecreaseByPercentage, 10};
    const Effect plus10{EffectArea::HP, EffectType::IncreaseByAmount, 10};
    EXPECT_EQ(plus10pct.GetValue(plus10pct.GetValue(100)), 121.0f);
    // The decrease is taken from the raised value: 100 becomes 110, then loses 11 and ends at 99,
    // not back at 100.
    EXPECT_EQ(minus10pct.GetValue(plus10pct.GetValue(100)), 99.0f);
    EXPECT_EQ(plus10pct.GetValue(plus10.GetValue(100)), 121.0f);
    // With the percentage first, 100 goes to 110 and then 120; with the amount first, the
    // percentage also covers the added 10 and gives 121.
    EXPECT_EQ(plus10.GetValue(plus10pct.GetValue(100)), 120.0f);
}

TEST(EffectText, SignFromTheTypeAndTheStoredFloatForm) {
    struct Case {
        EffectType type;
        float amount;
        const char* text;
    };
    const Case cases[] = {
        {EffectType::IncreaseByAmount, 5, "+ 5"},
        {EffectType::DecreaseByAmount, 3, "- 3"},
        {EffectType::IncreaseByPercentage, 12.5f, "+ 12.5%"},
        {EffectType::DecreaseByPercentage, 10, "- 10%"},
        {EffectType::IncreaseByAmount, 1.0f / 3.0f, "+ 0.3333333"},
    };
    for (const Case& c : cases) EXPECT_EQ((Effect{EffectArea::HP, c.type, c.amount}.GetChangeValueFormatted()), c.text);
}

TEST(EffectText, FollowsTheDeviceNumberFormat) {
    NumberFormat comma;
    comma.decimalSeparator = ",";
    comma.groupSeparator = ".";
    NumberFormat::SetDevice(comma);
    const std::string text = Effect{EffectArea::HP, EffectType::IncreaseByPercentage, 12.5f}.GetChangeValueFormatted();
    // The replaced format would outlive this test, and others expecting "12.5%" would then get a
    // comma.
    NumberFormat::ReloadDevice();
    EXPECT_EQ(text, "+ 12,5%");
}

TEST(EffectType, UnknownTypeIsNotImplemented) {
    Effect e{EffectArea::HP, static_cast<EffectType>(4), 1};
    EXPECT_THROW(e.GetValue(1), NotImplementedError);
    EXPECT_THROW(e.GetChangeValueFormatted(), NotImplementedError);
}

TEST(EffectAreaText, ExactMembersOnly) {
    EXPECT_EQ(Effect::GetEffectAreaTextFormatted(EffectArea::CritChance), "Critical Damage Chance");
    EXPECT_EQ(Effect::GetEffectAreaTextFormatted(EffectArea::FireSpeed), "Fire Rate");
    EXPECT_EQ(Effect::GetEffectAreaTextFormatted(EffectArea::ShieldProtectionAtOnce), "Maximum Shield Protection at once");
    EXPECT_EQ(Effect::GetEffectAreaTextFormatted(EffectArea::Range), "Range");
    // The lookup goes by exact value, so a number with two bits set, like the last one, gets an
    // empty text just as 0 does.
    for (int notOne : {0, 1, 6, 65536, 524288, -2, 128 | 131072})
        EXPECT_EQ(Effect::GetEffectAreaTextFormatted(static_cast<EffectArea>(notOne)), "") << notOne;
}

}  // namespace
