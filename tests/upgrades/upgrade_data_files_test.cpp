/*
 * Checks how JSON design data is read into upgrades and cards, both from text written here and
 * from the data the loaders open when given no path. The fixture gives each test a directory of
 * its own, and Write puts the text there and returns the path to load. Bad data has to end in a
 * DesignDataError whose message names the file and the field. The last test then holds the shipped
 * data to stricter rules than the loader's own.
 */
#include "upgrades/upgrade_data_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class UpgradeDataFilesTest : public ::testing::Test {
protected:
    UpgradeDataFilesTest() {
        // The process id and the test name keep runs in parallel from sharing a directory, which
        // the destructor removes with everything in it.
        dir = fs::temp_directory_path() / ("tarnwick_upgrades_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    ~UpgradeDataFilesTest() override { fs::remove_all(dir); }
    // Every call writes the same data.json, so a text must be loaded before the next one is
    // written.
    std::string Write(const std::string& text) {
        const fs::path p = dir / "data.json";
        // The temporary stream closes at the end of this statement, so the whole text is in the
        // file before the path is returned.
        std::ofstream(p) << text;
        return p.string();
    }
    fs::path dir;
};

TEST_F(UpgradeDataFilesTest, ReadsEveryFieldWithNamedAndCombinedAreas) {
    // The three effects give the area in its three forms: one name, a list of names joined into
    // one combined area, and the plain number, where 32768 must come out as CritChance.
    const std::string path = Write(R"({"upgrades": [{"id": 7, "title": "Guard", "icon": "icons/guard", "Levels": [
        {"UsedCurrency": "RewardAds", "price": 2, "cardRarityLevel": "Epic", "effects": [
            {"effectArea": "Shield", "effectType": "DecreaseByPercentage", "amount": 12.5},
            {"effectArea": ["Shield", "HP"], "effectType": "IncreaseByAmount", "amount": 3},
            {"effectArea": 32768, "effectType": "IncreaseByAmount", "amount": 1}]},
        {"effects": []}]}]})");
    const std::vector<UpgradeDataObject> ups = UpgradeDataFiles::LoadUpgrades(path);
    // Stops the test here on a wrong count, since the lines below index into the list.
    ASSERT_EQ(ups.size(), 1u);
    const UpgradeDataObject& u = ups[0];
    EXPECT_EQ(u.id, 7);
    EXPECT_EQ(u.title, "Guard");
    EXPECT_EQ(u.icon, "icons/guard");
    // The second level has an empty effects list and is still accepted; only an upgrade without
    // levels is refused.
    ASSERT_EQ(u.Levels.size(), 2u);
    EXPECT_EQ(u.Levels[0].UsedCurrency, UsedCurrencyType::RewardAds);
    EXPECT_EQ(u.Levels[0].price, 2);
    EXPECT_EQ(u.Levels[0].cardRarityLevel, CardRarityLevel::Epic);
    ASSERT_EQ(u.Levels[0].effects.size(), 3u);
    EXPECT_EQ(u.Levels[0].effects[0].effectType, EffectType::DecreaseByPercentage);
    EXPECT_EQ(u.Levels[0].effects[0].amount, 12.5f);
    EXPECT_EQ(u.Levels[0].effects[1].effectArea, EffectArea::Shield | EffectArea::HP);
    EXPECT_EQ(u.Levels[0].effects[2].effectArea, EffectArea::CritChance);
    // Unset fields keep their defaults.
    EXPECT_EQ(u.Levels[1].UsedCurrency, UsedCurrencyType::MainGameCurrency);
    EXPECT_EQ(u.Levels[1].price, 0);
    EXPECT_EQ(u.Levels[1].cardRarityLevel, CardRarityLevel::Common);
}

TEST_F(UpgradeDataFilesTest, BadDataNamesTheFileAndTheField) {
    struct Case {
        const char* json;
        const char* fragment;
    };
    // The range cases sit just outside a 32-bit int: 2147483648 is one above the largest and
    // -2147483649 one below the smallest. 18446744073709551615 is the largest unsigned 64-bit
    // number, which would turn into -1 if it were converted to a signed type before the check.
    const Case cases[] = {
        {"{", "not valid JSON"},
        {R"({"upgrade": []})", "missing field \"upgrades\""},
        {R"({"upgrades": [{"id": 1, "title": "A", "Levels": []}]})", "upgrades[0].Levels: an upgrade needs at least one level"},
        {R"({"upgrades": [{"id": 1, "title": "A", "Levels": [{"effects": [{"effectArea": "Sheild", "effectType": "IncreaseByAmount", "amount": 1}]}]}]})",
         "upgrades[0].Levels[0].effects[0].effectArea: unknown member \"Sheild\""},
        {R"({"upgrades": [{"id": 1, "title": "A", "Levels": [{"effects": [{"effectArea": "HP", "effectType": "Double", "amount": 1}]}]}]})",
         "effects[0].effectType: unknown member \"Double\""},
        {R"({"upgrades": [{"id": "one", "title": "A", "Levels": [{"effects": []}]}]})", "upgrades[0].id: expected an integer"},
        {R"({"upgrades": [{"id": 1, "title": "A", "Levels": [{"price": 1.5, "effects": []}]}]})", "price: expected an integer"},
        {R"({"upgrades": [{"id": 1, "title": "A", "Levels": [{"price": 2147483648, "effects": []}]}]})",
         "price: out of the 32-bit range"},
        {R"({"upgrades": [{"id": 18446744073709551615, "title": "A", "Levels": [{"effects": []}]}]})",
         "upgrades[0].id: out of the 32-bit range"},
        {R"({"upgrades": [{"id": -2147483649, "title": "A", "Levels": [{"effects": []}]}]})",
         "upgrades[0].id: out of the 32-bit range"},
    };
    for (const Case& c : cases) {
        const std::string path = Write(c.json);
        try {
            UpgradeDataFiles::LoadUpgrades(path);
            // Reached only when nothing was thrown. It records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const DesignDataError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(path), std::string::npos) << what;
            EXPECT_NE(what.find(c.fragment), std::string::npos) << what;
        }
    }
    // This file is never written: a missing file must raise the same error type as bad content.
    EXPECT_THROW(UpgradeDataFiles::LoadCards((dir / "absent.json").string()), DesignDataError);
}

// The shipped design data loads, and every effect reaches a value of the run.
TEST_F(UpgradeDataFilesTest, ShippedDataIsUsable) {
    const std::vector<UpgradeDataObject> ups = UpgradeDataFiles::LoadUpgrades();
    // With an empty list the loops below would pass without checking anything.
    ASSERT_FALSE(ups.empty());
    std::set<int> ids;
    for (const UpgradeDataObject& u : ups) {
        // insert reports false in second for an id already in the set. Bought levels are stored as
        // id@level, so two upgrades with one id could not be told apart.
        EXPECT_TRUE(ids.insert(u.id).second) << "duplicate id " << u.id;
        for (const UpgradeLevel& l : u.Levels) {
            EXPECT_FALSE(l.effects.empty()) << u.title;
            // An empty text means the lookup does not know the area, so the player would have no
            // name for what the level changes.
            for (const Effect& e : l.effects) EXPECT_NE(Effect::GetEffectAreaTextFormatted(e.effectArea), "") << u.title;
        }
    }
    const std::vector<CardDataObject> cards = UpgradeDataFiles::LoadCards();
    ASSERT_FALSE(cards.empty());
    for (const CardDataObject& c : cards) {
        EXPECT_FALSE(c.upgradeLevels.empty()) << c.title;
        for (const UpgradeLevel& l : c.upgradeLevels)
            for (const Effect& e : l.effects) EXPECT_NE(Effect::GetEffectAreaTextFormatted(e.effectArea), "") << c.title;
    }
}

}  // namespace
