// The price format and the gem display: every counter of the scene, shown or not,
// takes the stored balance as stored; one display per scene.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "persistence/storage_fixture.h"
#include "platform/core/object.h"
#include "platform/ui/text.h"
#include "shop/currency_ui.h"
#include "shop/currency_utils.h"
#include "shop/gem_wallet.h"

namespace {

using Vantorel::CommonTools::NumberFormat;

struct PriceCase {
    const char* name;
    int price;
    const char* text;
};

class FormatPrice : public testing_support::StorageTest, public testing::WithParamInterface<PriceCase> {};

TEST_P(FormatPrice, GroupsThousands) { EXPECT_EQ(CurrencyUtils::FormatPrice(GetParam().price), GetParam().text); }

// INT_MIN has no positive counterpart in int, so a formatter that simply negates the price would
// overflow there. Each case's name becomes part of a test name and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Prices, FormatPrice,
    testing::Values(PriceCase{"Zero", 0, "0"}, PriceCase{"Hundreds", 300, "300"}, PriceCase{"Thousand", 1000, "1,000"},
                    PriceCase{"FifteenHundred", 1500, "1,500"}, PriceCase{"ThirtyThousand", 30000, "30,000"},
                    PriceCase{"Millions", 1234567, "1,234,567"}, PriceCase{"Negative", -1500, "-1,500"},
                    PriceCase{"Largest", INT_MAX, "2,147,483,647"}, PriceCase{"Smallest", INT_MIN, "-2,147,483,648"}),
    [](const testing::TestParamInfo<PriceCase>& i) { return std::string(i.param.name); });

TEST(FormatPriceDevice, TheGroupSeparatorFollowsTheDeviceFormat) {
    NumberFormat german;
    german.decimalSeparator = ",";
    german.groupSeparator = ".";
    NumberFormat::SetDevice(german);
    EXPECT_EQ(CurrencyUtils::FormatPrice(30000), "30.000");
    NumberFormat narrow;
    narrow.groupSeparator = "\u202F";  // several bytes
    NumberFormat::SetDevice(narrow);
    // In UTF-8 the separator takes three bytes, so it has to be inserted as a string, not as one
    // char.
    EXPECT_EQ(CurrencyUtils::FormatPrice(1234567), "1\u202F234\u202F567");
    // The device format outlasts this test's objects; without the reload, later tests would group
    // with the narrow space.
    NumberFormat::ReloadDevice();
}

class CurrencyUITest : public testing_support::StorageTest {
protected:
    // The service gets a frame before its data is written. A balance over 999 shows whether a
    // separator slipped in.
    CurrencyUITest() {
        E().Build([&] { StorageService::Create(E()); });
        Frame();
        StorageService::Instance()->GetData(StorageCommonKeyType::Currency)->Write(1234);
    }
    ~CurrencyUITest() override {
        // Ends the engine while the base fixture is still whole, since base classes are destroyed
        // after this body.
        engine.reset();
    }
    // The "?" stands until a display writes the balance, so a counter that was passed over fails
    // the comparison.
    eng::Text& Counter(const std::string& name, bool active) {
        eng::Object& o = E().CreateObject(name);
        auto& t = o.AddComponent<eng::Text>();
        t.text = "?";
        o.AddComponent<CurrencyUIDataHolder>();
        o.SetActive(active);
        return t;
    }
};

TEST_F(CurrencyUITest, EveryCounterShowsTheStoredBalanceHiddenOnesToo) {
    eng::Text* shown = nullptr;
    eng::Text* hidden = nullptr;
    E().Build([&] {
        shown = &Counter("Shown", true);
        hidden = &Counter("Hidden", false);
        CurrencyUI::Create(E());
    });
    Frame();
    EXPECT_EQ(shown->text, "1234");
    EXPECT_EQ(hidden->text, "1234") << "right once it is shown";

    StorageService::Instance()->GetData(StorageCommonKeyType::Currency)->Write(20000);
    CurrencyUI::Refresh();
    EXPECT_EQ(shown->text, "20000") << "as stored: no separators";
    EXPECT_EQ(hidden->text, "20000");
}

TEST_F(CurrencyUITest, OneDisplayPerSceneAndTheRunFindsIt) {
    CurrencyUI* first = nullptr;
    eng::Text* counter = nullptr;
    E().Build([&] {
        counter = &Counter("Counter", true);
        first = &CurrencyUI::Create(E());
    });
    // The weak reference goes empty once the second display is destroyed, which the frame gives
    // time for; a plain pointer would dangle.
    eng::WeakRef<CurrencyUI> second = &CurrencyUI::Create(E());
    Frame();
    EXPECT_FALSE(second) << "a later display removes itself";
    EXPECT_EQ(CurrencyUI::Instance(), first);
    ASSERT_EQ(RunNeighbour<RunCurrencyDisplay>::Find(), first);

    StorageService::Instance()->GetData(StorageCommonKeyType::Currency)->Write(7);
    // Goes through the interface the run uses and must read the store again: the 7 was written
    // without a Refresh.
    WithNeighbour<RunCurrencyDisplay>([](RunCurrencyDisplay& d) { d.UpdateUIs(); });
    EXPECT_EQ(counter->text, "7");
}

TEST_F(CurrencyUITest, ADamagedBalanceLeavesTheCountersAndWithoutADisplayNothingFails) {
    CurrencyUI::Refresh();  // no display in this scene: nothing to do
    // 1234 - 1000 leaves 234, so asking for 235 is refused and takes nothing.
    EXPECT_TRUE(GemWallet::Spend(1000));
    EXPECT_EQ(GemWallet::Balance(), 234);
    EXPECT_FALSE(GemWallet::Spend(235));
    EXPECT_EQ(GemWallet::Balance(), 234);

    eng::Text* counter = nullptr;
    E().Build([&] {
        counter = &Counter("Counter", true);
        CurrencyUI::Create(E());
    });
    Frame();
    EXPECT_EQ(counter->text, "234");
    // Written past the service under the same key, so the damaged text reaches the store as it is.
    // The display keeps its last good 234 and logs, while the wallet throws instead of inventing a
    // balance.
    Store().SetString(StorageService::Instance()->GetData(StorageCommonKeyType::Currency)->Key(), "###");
    CurrencyUI::Refresh();
    EXPECT_EQ(counter->text, "234");
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "CurrencyUI: the stored gem balance cannot be read"));
    EXPECT_THROW(GemWallet::Balance(), GemWalletError);
}

}  // namespace
