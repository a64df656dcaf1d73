// Stored counters: the saturating sum, the strict and the reporting reads of a
// damaged value (never written over, said once), and a payment's group write.
#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

#include "persistence/storage_fixture.h"
#include "persistence/stored_counter.h"
#include "persistence/string_extensions.h"

using K = StorageCommonKeyType;

namespace {

TEST(StoredCounterSum, SaturatesAtTheIntRange) {
    struct Case {
        const char* what;
        int a;
        // b is wider than a, so one call can ask for a step far past the int range. Cut to 32
        // bits, LLONG_MIN would become 0 and "a huge loss from the top" would stay at INT_MAX
        // instead of ending at INT_MIN.
        long long b;
        int sum;
    };
    const std::vector<Case> cases = {
        {"plain", 5, -7, -2},
        {"one past the top", INT_MAX, 1, INT_MAX},
        {"one below the bottom", INT_MIN, -1, INT_MIN},
        {"top plus top", INT_MAX, INT_MAX, INT_MAX},
        {"bottom minus top", INT_MIN, -static_cast<long long>(INT_MAX), INT_MIN},
        {"a huge gain", 0, LLONG_MAX, INT_MAX},
        {"a huge loss", 0, LLONG_MIN, INT_MIN},
        {"a huge loss from the top", INT_MAX, LLONG_MIN, INT_MIN},
        {"down from the top", INT_MAX, -1, INT_MAX - 1},
        {"top minus top", INT_MAX, -static_cast<long long>(INT_MAX), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(StoredCounter::Saturate(c.a, c.b), c.sum) << c.what;
}

class StoredCounterTest : public testing_support::StorageTest {
protected:
    void SetUp() override {
        // The purchased spins are left out of this list on purpose: the last test needs a key that
        // has no entry.
        MakeService({Encrypted(K::Currency, "0", "CurrencySalt1234"), Entry(K::Score, "0"), Entry(K::Name, "")});
    }
    // Reads the store directly, so the text comes back as saved, still encrypted where the entry
    // is. The fallback tells a missing key from a stored empty text.
    std::string Raw(const std::string& key) { return Store().GetString(key, "<none>"); }
    std::string CurrencyKey() { return StorageService::Instance()->GetData(K::Currency)->Key(); }
};

TEST_F(StoredCounterTest, AddsAndSubtractsWithoutPassingTheLimit) {
    StoredCounter gems(K::Currency);
    EXPECT_EQ(gems.Read(), 0) << "the first launch's default";
    // Three short of the top, so adding 10 would pass it by seven and has to stop at INT_MAX.
    gems.Write(INT_MAX - 3);
    EXPECT_EQ(gems.Add(10), INT_MAX);
    EXPECT_EQ(StoredCounter(K::Currency).Read(), INT_MAX) << "as stored";
    // The LL suffix makes the product 64 bits wide; in int it would overflow. From INT_MAX the
    // exact sum is -2 * INT_MAX, which is below INT_MIN and is held there.
    EXPECT_EQ(gems.AddOrReport(-3LL * INT_MAX, "Test"), INT_MIN);
    EXPECT_FALSE(log.Contains("cannot be read"));
}

TEST_F(StoredCounterTest, ASpendIsPaidWithWhatGoesAlongOrNotAtAll) {
    StoredCounter gems(K::Currency);
    gems.Write(100);
    StoredCounter score(K::Score);
    EXPECT_FALSE(gems.Spend(101, [&] { score.Write(1); })) << "short";
    EXPECT_EQ(gems.Read(), 100);
    EXPECT_EQ(Raw("CK_SC"), "0") << "what goes along is not written either";

    // The score is written before the throw, so the undo has to cover that write as well as the
    // payment, and the exception still reaches the caller.
    EXPECT_THROW(gems.Spend(40, [&] {
        score.Write(2);
        throw std::runtime_error("refused");
    }),
                 std::runtime_error);
    EXPECT_EQ(gems.Read(), 100) << "one group: a failure along the way undoes the payment";
    EXPECT_EQ(Raw("CK_SC"), "0");

    // Spending the whole balance is allowed: 100 - 100 leaves 0, while 101 was refused above.
    EXPECT_TRUE(gems.Spend(100, [&] { score.Write(3); }));
    EXPECT_EQ(gems.Read(), 0);
    EXPECT_EQ(score.Read(), 3);
}

// Both kinds of damage: a text that does not decrypt, one that is not a whole number.
TEST_F(StoredCounterTest, ADamagedValueIsNeverWrittenOverAndIsSaidOnce) {
    struct Case {
        const char* what;
        K key;
        std::string raw;
    };
    // "12x" begins with digits, so a parser that stops at the first bad character would accept it
    // as 12.
    const std::vector<Case> cases = {{"does not decrypt", K::Currency, "not a cipher"},
                                     {"not a whole number", K::Score, "12x"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string key = StorageService::Instance()->GetData(c.key)->Key();
        Store().SetString(key, c.raw);
        StoredCounter counter(c.key);
        EXPECT_ANY_THROW(counter.Read());
        EXPECT_ANY_THROW(counter.Add(5));
        // Even a payment of nothing needs a readable balance, so it throws too.
        EXPECT_ANY_THROW(counter.Spend(0));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(counter.AddOrReport(5, "Shop"), std::nullopt);
            // A new counter object on each pass: the "already said" mark has to outlive a single
            // object for the count below to stay at one.
            EXPECT_EQ(StoredCounter(c.key).ReadOrReport("Menu", "0 is shown"), std::nullopt);
        }
        EXPECT_EQ(counter.Shown(), 0);
        EXPECT_EQ(Raw(key), c.raw) << "left for a fix";
        // Shop asks first in the loop, so the single line carries its prefix and Menu adds none.
        EXPECT_EQ(log.Count("Shop: the stored " + counter.Name() + " cannot be read ("), 1);
        EXPECT_EQ(log.Count("the stored " + counter.Name() + " cannot be read"), 1) << "once, whoever asks";
    }
    // One line for each of the two cases. The ending is that of AddOrReport; ReadOrReport would
    // have put its own "0 is shown" there.
    EXPECT_EQ(log.Count("; it is left as it is"), 2);
}

TEST_F(StoredCounterTest, ACounterWithoutAnEntryThrowsAndSaysWhichOne) {
    StoredCounter spins(K::WheelOfFortunePurchased);
    EXPECT_EQ(spins.Entry(), nullptr);
    EXPECT_FALSE(spins.IsStored());
    EXPECT_EQ(spins.Shown(), 0);
    try {
        spins.Add(1);
        FAIL() << "no entry to add to";
    } catch (const StoredCounterError& e) {
        EXPECT_STREQ(e.what(), "there is no stored entry for the purchased spins (WheelOfFortunePurchased)");
    }
    EXPECT_THROW(spins.Write(1), StoredCounterError);
    EXPECT_EQ(spins.ReadOrReport("Wheel", "none are counted"), std::nullopt);
    // The line joins the caller's name, the same text the exception carries, and the consequence
    // the caller passed in.
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error,
                             "Wheel: there is no stored entry for the purchased spins (WheelOfFortunePurchased); "
                             "none are counted"));
}

}  // namespace
