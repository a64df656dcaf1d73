// Damage to one stored entry stays with that entry: the first-launch flag, a value
// that is missing, a value of the wrong kind. Each is reported once by its key, and
// no other entry is reset or overwritten.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "persistence/storage_fixture.h"
#include "persistence/storage_service.h"
#include "platform/core/log.h"

using K = StorageCommonKeyType;

namespace {

class StoredDamage : public testing_support::StorageTest {
protected:
    std::vector<StorageData> Entries() {
        return {Entry(K::Name, ""), Entry(K::Score, "0"), Encrypted(K::Currency, "0", "CurrencySalt1234"),
                Encrypted(K::FreeRevive, "0", "ReviveSalt123456"), Entry(K::LevelNumber, "1")};
    }
    // A store as a played game leaves it: initialised, then progress.
    void StorePlayedGame() {
        Store().SetInt("First", 1);
        std::vector<StorageData> e = Entries();
        e[0].Write("Ada");
        e[1].Write(900);
        e[2].Write(7000);
        e[3].Write(2);
        e[4].Write(5);
    }
    // Every key but "First" with its raw text.
    std::map<std::string, std::string> Progress() {
        std::map<std::string, std::string> out;
        for (const std::string& k : Store().Keys())
            if (k != "First") out[k] = Store().GetString(k);
        return out;
    }
};

struct FlagCase {
    const char* name;
    std::function<void(eng::PreferenceStore&)> damage;
};

class FirstFlagDamage : public StoredDamage, public testing::WithParamInterface<FlagCase> {};

// A flag that does not read 1 is no proof of a first launch: the store holds progress,
// so nothing is reset; the flag is named and set again.
TEST_P(FirstFlagDamage, KeepsEveryValueAndMendsTheFlag) {
    StorePlayedGame();
    const auto before = Progress();
    GetParam().damage(Store());
    StorageService& s = MakeService(Entries());
    EXPECT_EQ(Progress(), before);
    EXPECT_EQ(s.GetData(K::Currency)->Read(), "7000");
    EXPECT_EQ(Store().GetInt("First"), 1);
    EXPECT_EQ(log.Count("'First'"), 1) << "reported once, by name";
}

INSTANTIATE_TEST_SUITE_P(
    Storage, FirstFlagDamage,
    testing::Values(FlagCase{"Deleted", [](eng::PreferenceStore& s) { s.DeleteKey("First"); }},
                    FlagCase{"Zero", [](eng::PreferenceStore& s) { s.SetInt("First", 0); }},
                    FlagCase{"Negative", [](eng::PreferenceStore& s) { s.SetInt("First", -3); }},
                    FlagCase{"EmptyText", [](eng::PreferenceStore& s) { s.SetString("First", ""); }},
                    FlagCase{"TextOne", [](eng::PreferenceStore& s) { s.SetString("First", "1"); }},
                    FlagCase{"NaN",
                             [](eng::PreferenceStore& s) {
                                 s.SetFloat("First", std::numeric_limits<float>::quiet_NaN());
                             }}),
    [](const auto& p) { return std::string(p.param.name); });

// Only a store that holds nothing of the game is new: a damaged flag alone in it
// still gets the first launch.
TEST_F(StoredDamage, AStoreWithOnlyADamagedFlagGetsTheFirstLaunch) {
    Store().SetString("First", "garbage");
    StorageService& s = MakeService(Entries());
    EXPECT_EQ(Store().GetInt("First"), 1);
    EXPECT_EQ(s.GetData(K::LevelNumber)->Read(), "1");
    EXPECT_EQ(s.GetData(K::Currency)->Read(), "0");
    EXPECT_TRUE(Store().HasKey("CK_CK"));
}

// An encrypted value that is not there (a store from before the entry, or a deleted
// row) is not a decryption failure: it reads as its default, said once by key.
TEST_F(StoredDamage, AnAbsentEncryptedValueReadsItsDefaultAndTakesWrites) {
    StorePlayedGame();
    Store().DeleteKey("CK_CK");
    Store().DeleteKey("PS_FR");
    StorageService& s = MakeService(Entries());
    StorageData& gems = *s.GetData(K::Currency);
    EXPECT_EQ(gems.Read(), "0");
    EXPECT_EQ(s.GetData(K::FreeRevive)->Read(), "0");
    EXPECT_FALSE(log.Contains("Padding"));
    EXPECT_EQ(log.Count("'CK_CK'"), 1);
    EXPECT_EQ(log.Count("'PS_FR'"), 1);
    gems.Write(5);
    EXPECT_EQ(gems.Read(), "5");
    EXPECT_EQ(log.Count("'CK_CK'"), 1) << "no second report";
}

}  // namespace
