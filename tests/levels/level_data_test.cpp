// The level and map design data: the shipped files against each other and the
// enemies' and the run's data, the difficulty curve, and the messages a broken file
// gives (file, entry and field named).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "enemies/enemy_data.h"
#include "levels/level_data.h"
#include "platform/core/design_data.h"
#include "run/run_tuning.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

// [SECTION] The shipped data

TEST(ShippedLevelData, LoadsAndAgreesWithTheRunAndTheEnemies) {
    const LevelSceneContent c = LevelDataFiles::Load();
    ASSERT_EQ(c.levels.levels.size(), 31u);
    // The endless run starts on map 3, counted from 0, so there have to be at least four.
    ASSERT_GE(c.maps.size(), 4u);
    EXPECT_EQ(c.levels.endlessLevel.boss, "");
    const RunTuning run = RunTuning::Load();
    // Starting HP and shield may reach the run's maximum but not pass it, so the two files have to
    // be tuned together.
    EXPECT_NO_THROW(LevelDataFiles::CheckStartingVitals(c.levels, run.Value("MaxHP"), run.Value("MaxShield")));

    // Every kind (regular enemies and chests, which spawn like them) and boss exists.
    const EnemyContent enemies = EnemyData::Load();
    // The check takes two lookups instead of the enemy data itself, which lets the cross-check
    // test below pass in small made-up sets. Kinds are looked up among the pooled enemies, bosses
    // among the bosses.
    EXPECT_NO_THROW(LevelDataFiles::CheckEnemies(
        c.levels, [&](const std::string& id) { return enemies.FindPooled(id) != nullptr; },
        [&](const std::string& id) { return enemies.FindBoss(id) != nullptr; }));
}

// A day takes about 5 to 10 minutes (the timed waves leave a minute or two for the
// boss), and the month's last day sends a far bigger crowd than its first: enemies,
// not spawns, since a spawn may bring a group. How hard each day is in between is
// measured with the sim, not here.
TEST(ShippedLevelData, ADayLastsMinutesAndTheLastSendsFarMoreThanTheFirst) {
    const LevelContent c = LevelDataFiles::LoadLevels();
    // Expected number of enemies in the timed part of a level: spawns times the average group
    // size, weighted by chance. With chances 3 and 1 and groups of 1 and 4, picks is 4 and members
    // 7, an average of 1.75; a wave of 30 seconds at a SpawnRate of 1 then counts 52.5 enemies.
    auto enemiesOf = [](const Levels& l) {
        double picks = 0, members = 0;
        for (const EnemyReg& r : l.enemyRegistry) {
            picks += r.chance;
            members += r.chance * r.group;
        }
        double n = 0;
        // SpawnRate divides the time, so it is the seconds between spawns and a smaller value
        // means a bigger crowd. The last wave is left out: it is the boss's and has no fixed
        // length. Writing i + 1 < size also keeps an empty list from wrapping round.
        for (size_t i = 0; i + 1 < l.waves.size(); ++i) n += l.waves[i].Time / l.waves[i].SpawnRate;
        return n * members / picks;
    };
    for (const Levels& l : c.levels) {
        SCOPED_TRACE(l.id);
        // 240 and 510 seconds are 4 and 8.5 minutes; a minute or so for the boss brings that to
        // the 5 to 10 minutes meant.
        EXPECT_GE(l.TimedSeconds(false), 240);
        EXPECT_LE(l.TimedSeconds(false), 510);
    }
    EXPECT_GT(enemiesOf(c.levels.back()), 2.5 * enemiesOf(c.levels.front()));
}

// [SECTION] Broken files

// The smallest valid pair of files, as JSON to break one field at a time.
json Level(int day) {
    // Days are spread over four maps by remainder: day 1 gets map 1, day 4 map 0, day 31 map 3.
    // group and formation are left out because they are optional; cases that need them add them.
    return {{"id", "day" + std::to_string(day)},
            {"mapId", day % 4},
            {"boss", "boss_a"},
            {"enemyRegistry", json::array({{{"enemy", "walker"}, {"chance", 3}}, {{"enemy", "runner"}, {"chance", 1}}})},
            {"waves", json::array({{{"Time", 30}, {"SpawnRate", 1.0}}, {{"Time", 0}, {"SpawnRate", 1.0}}})},
            {"HP", 100},
            {"Shield", 30},
            {"CurrentLevel", 1},
            {"LevelProgressGainInPercent", 20},
            {"LevelProgressDifficulty", 1},
            {"RewardGemAmounts", 5}};
}

json ValidLevels() {
    json levels = json::array();
    for (int d = 1; d <= 31; ++d) levels.push_back(Level(d));
    json endless = Level(0);
    endless["id"] = "endless";
    endless["boss"] = "";
    endless["waves"][1]["Time"] = 20;  // every endless wave is timed
    // Three states are enough for 31 levels: the list may be shorter than the number of days, but
    // not empty.
    return {{"initialLevelStates", {2, 0, 0}}, {"levels", levels}, {"endlessLevel", endless}};
}

json Map(const std::string& id) {
    // The hero's start at the origin is clear of the rock, which covers 5 to 7 on x and z, and
    // well inside the 40 m square that reaches 20 m each way. Names differ between obstacles and
    // props because they share one set of names.
    return {{"id", id},
            {"name", "Map " + id},
            {"width", 40},
            {"depth", 40},
            {"wallHeight", 2},
            {"wallThickness", 1},
            {"groundColor", "#406030"},
            {"wallColor", "#808080"},
            {"sky", "#87c5ea"},
            {"ambient", "#6f7f8c"},
            {"sunColor", "#ffffff"},
            {"sunIntensity", 1},
            {"playerStart", {0, 0, 0}},
            {"zone", {0, 0, 0}},
            {"obstacles", json::array({{{"name", "Rock"}, {"shape", "Box"}, {"position", {6, 0, 6}},
                                        {"size", {2, 2, 2}}, {"color", "#777777"}}})},
            {"props", json::array({{{"name", "Flower"}, {"shape", "Sphere"}, {"position", {-3, 0, 2}},
                                    {"size", {0.4, 0.4, 0.4}}, {"color", "#ffcc00"}}})}};
}

// Four is the least that loads. Days with remainder 3 use map 3 as well, yet the case that removes
// a map expects the endless level to be named, so that check has to come before the one on the
// days.
json ValidMaps() { return {{"maps", json::array({Map("a"), Map("b"), Map("c"), Map("d")})}}; }

// One way to spoil a valid pair. breakIt gets both documents, so a case can touch either file; the
// file it changes isn't always the one the message names, as when a map is removed and the levels
// file is blamed.
struct BrokenCase {
    const char* name;
    std::function<void(json& levels, json& maps)> breakIt;
    const char* file;      // "levels" or "maps": which file the message names
    const char* where;     // entry and field
    const char* reason;    // a piece of the reason
};

// Becomes part of the test's name, so case names must be unique and hold only letters, digits and
// underscores.
std::string PrintCase(const testing::TestParamInfo<BrokenCase>& info) { return info.param.name; }

class BrokenLevelData : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenLevelData, IsRefusedNamingFileEntryAndField) {
    const BrokenCase& c = GetParam();
    testing_support::TempDir dir;
    // Built anew for each case, so a message can come only from that case's one change.
    json levels = ValidLevels(), maps = ValidMaps();
    c.breakIt(levels, maps);
    const std::string levelsPath = dir.path() + "/levels.json", mapsPath = dir.path() + "/maps.json";
    // The unnamed stream closes at the end of the statement, so the file is complete before Load
    // opens it.
    std::ofstream(levelsPath) << levels.dump();
    std::ofstream(mapsPath) << maps.dump();
    try {
        LevelDataFiles::Load(levelsPath, mapsPath);
        FAIL() << "accepted";
    } catch (const eng::DesignDataError& e) {
        const std::string message = e.what();
        EXPECT_EQ(e.file(), std::string(c.file) == "levels" ? levelsPath : mapsPath) << message;
        EXPECT_NE(message.find(c.where), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
}

// Indexes count from 0, so levels[2] is day 3. The turned wall shows why rotation must be taken
// into account: unturned it covers z 1.25 to 1.75 and misses the start at 0, but at 45 degrees its
// half length of 4 m reaches back over the 2.12 m from its centre to the start.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenLevelData,
    testing::Values(
        BrokenCase{"ThirtyDailyLevels", [](json& l, json&) { l["levels"].erase(5); }, "levels", "levels:",
                   "exactly 31"},
        BrokenCase{"MisspeltField", [](json& l, json&) { l["levels"][2]["Hp"] = 10; }, "levels", "levels[2]",
                   "\"Hp\""},
        BrokenCase{"MissingWaves", [](json& l, json&) { l["levels"][4].erase("waves"); }, "levels", "levels[4]",
                   "waves"},
        BrokenCase{"NoWave", [](json& l, json&) { l["levels"][4]["waves"] = json::array(); }, "levels",
                   "levels[4].waves", "at least one wave"},
        BrokenCase{"UntimedWave", [](json& l, json&) { l["levels"][1]["waves"][0]["Time"] = 0; }, "levels",
                   "levels[1].waves[0].Time", ""},
        BrokenCase{"SpawnRateZero", [](json& l, json&) { l["levels"][1]["waves"][1]["SpawnRate"] = 0; },
                   "levels", "levels[1].waves[1].SpawnRate", "above 0"},
        BrokenCase{"ChancesAddUpToZero",
                   [](json& l, json&) {
                       for (auto& e : l["levels"][6]["enemyRegistry"]) e["chance"] = 0;
                   },
                   "levels", "levels[6].enemyRegistry", "more than 0"},
        BrokenCase{"GroupOfNone", [](json& l, json&) { l["levels"][2]["enemyRegistry"][0]["group"] = 0; }, "levels",
                   "levels[2].enemyRegistry[0].group", ""},
        BrokenCase{"UnknownFormation",
                   [](json& l, json&) { l["levels"][2]["enemyRegistry"][1]["formation"] = "square"; }, "levels",
                   "levels[2].enemyRegistry[1].formation", "\"square\" (known: side, ring)"},
        BrokenCase{"DailyLevelWithoutBoss", [](json& l, json&) { l["levels"][3]["boss"] = ""; }, "levels",
                   "levels[3].boss", "needs a boss"},
        BrokenCase{"ProgressDivisorZero", [](json& l, json&) { l["levels"][0]["LevelProgressDifficulty"] = 0; },
                   "levels", "levels[0].LevelProgressDifficulty", "above 0"},
        BrokenCase{"IdTwice", [](json& l, json&) { l["levels"][9]["id"] = "day1"; }, "levels", "levels[9].id",
                   "twice"},
        BrokenCase{"StateNumberUnknown", [](json& l, json&) { l["initialLevelStates"][1] = 3; }, "levels",
                   "initialLevelStates[1]", ""},
        BrokenCase{"NoInitialStates", [](json& l, json&) { l["initialLevelStates"] = json::array(); }, "levels",
                   "initialLevelStates", "not be empty"},
        BrokenCase{"MapThatDoesNotExist", [](json& l, json&) { l["levels"][8]["mapId"] = 4; }, "levels",
                   "levels[8].mapId", "map 4 does not exist"},
        BrokenCase{"TooFewMapsForTheEndlessRun", [](json&, json& m) { m["maps"].erase(3); }, "levels",
                   "endlessLevel", "starts on map 3"},
        BrokenCase{"HeroStartsInsideAnObstacle",
                   [](json&, json& m) { m["maps"][1]["obstacles"][0]["position"] = {0.5, 0, -0.5}; }, "maps",
                   "maps[1].playerStart", "obstacles[0]"},
        BrokenCase{"HeroStartsInsideATurnedWall",
                   [](json&, json& m) {
                       // 1.5 m from the start along its length, out of reach were it not turned.
                       m["maps"][2]["obstacles"][0] = {{"name", "Wall"}, {"shape", "Box"}, {"position", {1.5, 0, 1.5}},
                                                       {"size", {8, 2, 0.5}}, {"rotationY", -45}, {"color", "#777777"}};
                   },
                   "maps", "maps[2].playerStart", "obstacles[0]"},
        BrokenCase{"StartOutsideTheArea", [](json&, json& m) { m["maps"][0]["playerStart"] = {30, 0, 0}; }, "maps",
                   "maps[0].playerStart", "outside"},
        BrokenCase{"RoundShapeOfTwoWidths", [](json&, json& m) { m["maps"][0]["props"][0]["size"] = {1, 1, 2}; },
                   "maps", "maps[0].props[0].size", "equal x and z"},
        BrokenCase{"UnknownShape", [](json&, json& m) { m["maps"][0]["props"][0]["shape"] = "Torus"; }, "maps",
                   "maps[0].props[0].shape", "Torus"},
        BrokenCase{"BadColour", [](json&, json& m) { m["maps"][3]["groundColor"] = "#12345"; }, "maps",
                   "maps[3].groundColor", "colour"},
        BrokenCase{"PieceNameTwice",
                   [](json&, json& m) { m["maps"][0]["props"][0]["name"] = "Rock"; }, "maps",
                   "maps[0].props[0].name", "twice"},
        BrokenCase{"SolidObstacleFlag", [](json&, json& m) { m["maps"][0]["obstacles"][0]["solid"] = false; },
                   "maps", "maps[0].obstacles[0]", "\"solid\""}),
    PrintCase);

TEST(LevelDataCrossChecks, NameTheLevelAndFieldThatPointsAtNothing) {
    testing_support::TempDir dir;
    const std::string path = dir.path() + "/levels.json";
    std::ofstream(path) << ValidLevels().dump();
    // Loads although the ids belong to no real enemy: reading the file checks its form, and the
    // ids are checked only when lookups are supplied.
    const LevelContent c = LevelDataFiles::LoadLevels(path);
    // The set is captured by value because the returned lambda outlives the argument.
    auto known = [](std::set<std::string> ids) { return [ids](const std::string& id) { return ids.count(id) > 0; }; };

    try {
        LevelDataFiles::CheckEnemies(c, known({"walker"}), known({"boss_a"}), path);
        FAIL() << "an unknown kind was accepted";
    } catch (const eng::DesignDataError& e) {
        EXPECT_EQ(e.entry(), "levels[0]");
        EXPECT_EQ(e.field(), "enemyRegistry[1].enemy");
        EXPECT_NE(std::string(e.what()).find("\"runner\""), std::string::npos) << e.what();
    }
    try {
        // Both kinds are known now, so the check gets as far as the boss.
        LevelDataFiles::CheckEnemies(c, known({"walker", "runner"}), known({}), path);
        FAIL() << "an unknown boss was accepted";
    } catch (const eng::DesignDataError& e) {
        EXPECT_EQ(e.entry(), "levels[0]");
        EXPECT_EQ(e.field(), "boss");
    }
    try {
        // HP 100 equals the limit and passes; Shield 30 is above 20 and is refused.
        LevelDataFiles::CheckStartingVitals(c, 100.0f, 20.0f, path);
        FAIL() << "a shield above the run's maximum was accepted";
    } catch (const eng::DesignDataError& e) {
        EXPECT_EQ(e.field(), "Shield");
    }
}

}  // namespace
