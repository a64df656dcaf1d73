// Every content entry has an icon of its own that draws; a bad icons.json or picture
// names the file, the family, the entry and what is wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/design_data.h"
#include "support/temp_dir.h"
#include "ui/icon_catalogue.h"

namespace {

// Checks the icon catalogue twice over: the game's own content must pass, and a small folder built
// in a temporary place must fail in the right words once it is spoiled. IconFileTest holds that
// folder's JSON and expected keys in memory; its Check() writes the JSON out, runs the catalogue
// over it and returns the error text, empty when all is well. The fault table changes one thing or
// two, calls Check() and searches the text. This dot is the valid picture that the good folder
// uses throughout.
constexpr const char* kDot = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8"><circle cx="4" cy="4" r="3"/></svg>)";

TEST(GameIcons, EveryContentEntryHasItsOwnDrawableIcon) {
    const IconKeys keys = IconCatalogue::ContentKeys();
    // Guards against an empty key list, with which the check below would have no gun to look for.
    ASSERT_EQ(keys.guns.size(), 7u);
    const IconCatalogue icons = IconCatalogue::Check(keys);  // throws naming the first bad one
    // Within a family no two entries share a picture: each reads as itself.
    for (IconFamily family : {IconFamily::Gun, IconFamily::Card, IconFamily::Upgrade, IconFamily::Outfit,
                              IconFamily::Pickup, IconFamily::Offer, IconFamily::Currency, IconFamily::Hud}) {
        // A new set for each family, so the same picture may still serve two different families.
        std::set<std::string> seen;
        for (const auto& [id, file] : icons.files()) {
            // The map's key is a pair of family and entry name, so first is the family.
            if (id.first != family) continue;
            EXPECT_TRUE(seen.insert(file).second) << file << " is used twice";
        }
    }
    EXPECT_EQ(std::filesystem::path(icons.File(IconFamily::Gun, "Rocket Launcher")).extension(), ".svg");
}

// A small data folder: one gun ("Pistol") and the fixed keys, each with a good picture.
class IconFileTest : public ::testing::Test {
public:
    // Runs anew for each test. Every entry shares dot.svg and the good folder still passes, so
    // Check accepts shared pictures; only the test above demands different ones.
    IconFileTest() {
        std::filesystem::create_directories(dir.path() + "/icons");
        Picture("dot.svg", kDot);
        json["guns"]["Pistol"] = "dot.svg";
        // Empty objects match the key lists, which stay empty for these four families.
        for (const char* family : {"cards", "upgrades", "outfits", "pickups"}) json[family] = nlohmann::json::object();
        for (auto k : IconCatalogue::kOffers) json["offers"][std::string(k)] = "dot.svg";
        for (auto k : IconCatalogue::kCurrencies) json["currencies"][std::string(k)] = "dot.svg";
        for (auto k : IconCatalogue::kHud) json["hud"][std::string(k)] = "dot.svg";
        keys.guns = {"Pistol"};
    }
    // The temporary stream closes at the end of the statement, so the picture is fully on disk
    // before Check() reads it.
    void Picture(const std::string& name, const std::string& text) { std::ofstream(dir.path() + "/icons/" + name) << text; }
    // Only DesignDataError becomes a returned text; any other exception leaves this method and
    // fails the test.
    std::string Check() {
        const std::string path = dir.path() + "/icons.json";
        std::ofstream(path) << json.dump();
        try {
            IconCatalogue::Check(keys, path);
            return "";
        } catch (const eng::DesignDataError& e) {
            return e.what();
        }
    }
    // Public because the fault table's lambdas reach these members through an IconFileTest
    // reference, which protected access would not allow from a TEST_F body.
    testing_support::TempDir dir;
    nlohmann::json json;
    IconKeys keys;
};

TEST_F(IconFileTest, AGoodFolderPasses) {
    EXPECT_EQ(Check(), "");
}

TEST_F(IconFileTest, EachFaultNamesTheFileTheEntryAndTheFault) {
    // spoil changes the fixture it is given, and each string in said must appear in the message.
    struct Case {
        const char* what;
        std::function<void(IconFileTest&)> spoil;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"a gun without icon", [](IconFileTest& t) { t.keys.guns.push_back("Minigun"); },
         {"guns", "no icon for the gun \"Minigun\""}},
        {"an icon for no gun", [](IconFileTest& t) { t.json["guns"]["Laser"] = "dot.svg"; },
         {"guns.Laser", "no gun is called \"Laser\""}},
        {"a missing picture", [](IconFileTest& t) { t.json["guns"]["Pistol"] = "pistol.svg"; },
         {"guns.Pistol", "icons/pistol.svg: no such file"}},
        {"a picture that is no SVG", [](IconFileTest& t) {
             t.Picture("broken.svg", "<svg");
             t.json["guns"]["Pistol"] = "broken.svg";
         },
         {"guns.Pistol", "icons/broken.svg", "not a readable SVG"}},
        {"a picture of nothing", [](IconFileTest& t) {
             t.Picture("empty.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8"/>)");
             t.json["hud"]["hp"] = "empty.svg";
         },
         {"hud.hp", "icons/empty.svg", "draws nothing"}},
        // Pictures are drawn side by side; the first bad one in the catalogue is named.
        {"two bad pictures", [](IconFileTest& t) {
             // The HUD entry is spoiled before the gun, yet the gun must be named, so the order of
             // these edits does not decide.
             t.Picture("empty.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8"/>)");
             t.json["hud"]["hp"] = "empty.svg";
             t.json["guns"]["Pistol"] = "pistol.svg";
         },
         {"guns.Pistol", "icons/pistol.svg: no such file"}},
        {"not an .svg", [](IconFileTest& t) { t.json["currencies"]["gems"] = "gems.png"; },
         {"currencies.gems", "not an .svg file"}},
        {"a fixed key left out", [](IconFileTest& t) { t.json["offers"].erase("Revive"); },
         {"offers", "no icon for the ad offer \"Revive\""}},
        {"an unknown family", [](IconFileTest& t) { t.json["weapons"] = nlohmann::json::object(); },
         {"weapons", "unknown family"}},
    };
    // Kept so that every case starts from the good state. Pictures written by earlier cases stay
    // in the folder, but the restored JSON names only dot.svg.
    const nlohmann::json good = json;
    const IconKeys goodKeys = keys;
    for (const Case& c : cases) {
        json = good;
        keys = goodKeys;
        c.spoil(*this);
        const std::string message = Check();
        // A fault that goes unnoticed fails here as well, since Check() then returns an empty
        // text.
        EXPECT_NE(message.find("icons.json"), std::string::npos) << c.what << ": " << message;
        for (const std::string& s : c.said) EXPECT_NE(message.find(s), std::string::npos) << c.what << ": " << message;
    }
}

}  // namespace
