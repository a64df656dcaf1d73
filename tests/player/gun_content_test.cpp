/*
 * Checks the gun data that GunContent loads, first as shipped and then damaged. The shipped file
 * must hold together: ids, sounds, bullets, prices and strength are compared across guns and
 * levels, and its templates must build in an engine. The damaged cases each change one piece of
 * that same file, write the result to a temporary directory and expect Load to throw an error that
 * names the file and the faulty entry.
 */
#include "player/gun_content.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>

#include "platform/core/design_data.h"
#include "player/bullet.h"
#include "player/player_scene.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

namespace {

TEST(GunContentTest, TheShippedGunsAreAFullSetWithStableIdsAndKnownSounds) {
    const GunContent c = GunContent::Load();
    ASSERT_GE(c.Registry().size(), 6u);
    ASSERT_TRUE(c.DefaultGun());
    EXPECT_EQ(c.DefaultGun()->GetGunInitialPrice(), 0);
    std::set<int32_t> ids;
    std::set<std::string> sounds;
    // The names come from the sound data itself, so a level that asks for a sound absent from it
    // fails below.
    for (const eng::DataNode& e : eng::DesignData::Open("sounds.json").root().Field("effects").Items())
        sounds.insert(e.Field("Name").Text());
    bool explosive = false, spread = false;
    for (const GunRegister& r : c.Registry()) {
        SCOPED_TRACE(r.gun->name);
        // insert reports false in second when the id is already in the set, which is how a
        // duplicate shows.
        EXPECT_TRUE(ids.insert(r.id).second);
        EXPECT_GE(r.gun->GunLevels.size(), 3u);
        EXPECT_LE(r.gun->GunLevels.size(), 5u);
        for (const GunLevelRef& l : r.gun->GunLevels) {
            EXPECT_TRUE(sounds.count(l->SoundTrackName)) << l->SoundTrackName;
            // An assertion that ends the test, because the template is dereferenced just below.
            ASSERT_TRUE(c.BulletTemplate(l->BulletPoolObjId));
            // Both flags gather over all guns and levels: one level with three or more directions
            // and one explosive bullet anywhere are enough.
            spread |= l->FireDirections.size() >= 3;
            explosive |= c.BulletTemplate(l->BulletPoolObjId)->Carries<ExplosiveBullet>();
        }
        // Every upgrade costs something and hits harder than the level before.
        auto volleyDps = [](const GunLevelRef& l) {
            // The damage rate is multiplied by the number of directions fired at once: three
            // directions at 10 make 30 and beat a single one at 25, so a level may trade damage
            // per bullet for more bullets.
            return l->GetGunDPS() * static_cast<float>(l->FireDirections.size());
        };
        // Starts at 1 because level 0 has no level before it and its price may be 0, as the
        // default gun's is.
        for (size_t i = 1; i < r.gun->GunLevels.size(); ++i) {
            EXPECT_GT(r.gun->GunLevels[i]->price, 0);
            EXPECT_GT(volleyDps(r.gun->GunLevels[i]), volleyDps(r.gun->GunLevels[i - 1]));
        }
        // Bullets reach whatever the hands aim at.
        for (const GunLevelRef& l : r.gun->GunLevels) EXPECT_GT(l->Range, PlayerSceneOptions{}.aimRange) << l->name;
    }
    EXPECT_TRUE(explosive);
    EXPECT_TRUE(spread);
    // Saved runs name guns by id: the ones shipped so far must keep theirs.
    const std::pair<int32_t, const char*> shipped[] = {{0, "Pistol"}, {1, "Twin Pistol"}, {2, "SMG"}, {3, "Shotgun"},
                                                       {4, "Rifle"}, {5, "Minigun"}, {6, "Rocket Launcher"}};
    for (const auto& [id, name] : shipped) {
        // Looked up by id, not by position, so the order of guns in the registry is free. The
        // capture is written id = id because C++17 lambdas cannot capture a structured binding by
        // name.
        const auto it = std::find_if(c.Registry().begin(), c.Registry().end(), [id = id](const GunRegister& r) { return r.id == id; });
        ASSERT_NE(it, c.Registry().end()) << id;
        EXPECT_EQ(it->gun->name, name);
    }
}

TEST(GunContentTest, EveryTemplateBuildsWhatItPromises) {
    eng::Log::SetConsoleEnabled(false);
    const GunContent c = GunContent::Load();
    eng::TemplateRegistry registry;
    c.RegisterTemplates(registry);
    EXPECT_GE(registry.size(), 10u);
    eng::Engine scratch;
    // Comparing with an empty list makes a failure print the strings returned. It does not end the
    // test, so the console log is still switched on again afterwards.
    EXPECT_EQ(registry.Verify(scratch), std::vector<std::string>{});
    eng::Log::SetConsoleEnabled(true);
}

struct BadCase {
    const char* name;
    const char* from;  // a piece of the good file (a regular expression; the first match is replaced)
    const char* to;    // what it becomes
    const char* message;
};

class GunContentBadTest : public testing::TestWithParam<BadCase> {};

TEST_P(GunContentBadTest, IsRefusedNamingFileEntryAndField) {
    std::ifstream in(GunContent::DefaultPath());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const BadCase& c = GetParam();
    const std::regex from(c.from);
    // Stops a case whose pattern no longer occurs in the shipped file; without this it would test
    // an unchanged copy.
    ASSERT_TRUE(std::regex_search(text, from)) << c.from;
    // Only the first match changes, which is why the fire rate cases expect guns[0].levels[0] in
    // the message.
    text = std::regex_replace(text, from, c.to, std::regex_constants::format_first_only);
    testing_support::TempDir dir;
    const std::string path = dir.path() + "/guns.json";
    std::ofstream(path) << text;
    // Only DesignDataError counts as a refusal. Another exception type passes this handler and
    // gtest fails the test.
    try {
        GunContent::Load(path);
        FAIL() << "loaded";
    } catch (const eng::DesignDataError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
}

// The indices in the messages follow the order of the shipped file, so moving a gun or bullet
// there means changing the cases too. DuplicateId, for example, turns id 1 into 0 and expects the
// complaint at guns[1], the second user of the id.
INSTANTIATE_TEST_SUITE_P(
    Cases, GunContentBadTest,
    testing::Values(
        BadCase{"ZeroFireRate", "\"FireRateFrequency\": [0-9.]+", "\"FireRateFrequency\": 0",
                "guns[0].levels[0].FireRateFrequency: must be above 0"},
        BadCase{"NegativeFireRate", "\"FireRateFrequency\": [0-9.]+", "\"FireRateFrequency\": -1",
                "guns[0].levels[0].FireRateFrequency"},
        BadCase{"UnknownBullet", "\"BulletPoolObjId\": \"PistolBullet\"", "\"BulletPoolObjId\": \"Pebble\"",
                "guns[0].levels[0].BulletPoolObjId: no bullet is named \"Pebble\""},
        BadCase{"DuplicateId", "\"id\": 1,", "\"id\": 0,", "guns[1].id: 0 is used twice"},
        BadCase{"UnknownDirectionKind", "\"InputBasedOn\": \"ByAngle\"", "\"InputBasedOn\": \"ByMagic\"",
                "unknown member \"ByMagic\""},
        BadCase{"TypoedKey", "\"BulletSpeed\"", "\"BulletSped\"", "BulletSped"},
        BadCase{"UnknownLayer", "\"Obstacle\"", "\"Obstacles\"", "no layer is named \"Obstacles\""},
        BadCase{"PiercingRocket", "\"explosive\": true,", "\"explosive\": true, \"pierce\": 2,",
                "bullets[5].pierce: an explosive shot stops where it explodes"},
        BadCase{"PierceBeyondTheMost", "\"pierce\": 4", "\"pierce\": 51", "bullets[3].pierce"},
        BadCase{"UnknownDefault", "\"defaultGun\": \"Pistol\"", "\"defaultGun\": \"Cannon\"",
                "defaultGun: no gun is named \"Cannon\""}),
    [](const testing::TestParamInfo<BadCase>& i) { return std::string(i.param.name); });

}  // namespace
