// The enemies' design data: the game's own files are complete and every template
// they make keeps its promise; bad files are refused naming file, entry and field.
#include "build_paths.h"
#include "enemies/enemy_data.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <set>

#include "enemies/boss.h"
#include "enemies/enemy_templates.h"
#include "platform/core/engine.h"
#include "platform/core/template_registry.h"
#include "platform/physics/physics_world.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

// Checks enemy design data from both sides. The repository's own JSON is loaded through
// EnemyData::Load, turned into templates by EnemyTemplates and verified in a registry. Then a tiny
// valid pair of documents is copied, spoiled in one place, written to a temporary directory and
// loaded again, and the exception text must point at the damage. Nothing is shared between cases,
// since the builder functions parse fresh JSON on each call.
std::string RepoData(const char* file) { return std::string(TARNWICK_SOURCE_DIR) + "/data/" + file; }

TEST(EnemyDataTest, TheGamesContentIsCompleteAndEveryTemplateKeepsItsPromise) {
    const EnemyContent c = EnemyData::Load(RepoData("enemies.json"), RepoData("pickups.json"));
    std::set<EnemyBehaviour> regular;
    for (const EnemyKind& k : c.enemies) regular.insert(k.behaviour);
    EXPECT_GE(c.enemies.size(), 8u);
    // Set equality works both ways: it fails when one of the three behaviours has no enemy left,
    // and also when a regular enemy uses a behaviour outside them.
    EXPECT_EQ(regular, (std::set{EnemyBehaviour::Melee, EnemyBehaviour::Jump, EnemyBehaviour::Explosive}));
    int summoners = 0, throwers = 0;
    for (const EnemyKind& b : c.bosses) {
        EXPECT_FALSE(b.items.empty()) << b.id << " drops an item";
        // A boss with any behaviour other than Boss falls into the else branch and is held to the
        // thrower's rule, so a new boss behaviour needs a branch of its own here.
        if (b.behaviour == EnemyBehaviour::Boss) {
            ++summoners;
            EXPECT_FALSE(b.minions.empty()) << b.id;
            EXPECT_GT(b.enemyAmount, 0) << b.id;
        } else {
            ++throwers;
            EXPECT_FALSE(b.projectile.empty()) << b.id;
        }
    }
    // Both boss behaviours are in the game (the levels give days bosses of their own).
    EXPECT_GE(summoners, 1);
    EXPECT_GE(throwers, 1);
    EXPECT_FALSE(c.chests.empty());

    // The templates are made from the same content that was just checked, so the ids in c can be
    // used below to look them up in the registry and in the pool list.
    const EnemyTemplates templates(c);
    eng::TemplateRegistry registry;
    for (const eng::Template& t : templates.all()) registry.Register(t);
    eng::Engine scratch;
    eng::PhysicsWorld::Of(scratch);
    // Comparing with an empty list, instead of asking for its size, makes a failure print the
    // returned strings.
    EXPECT_EQ(registry.Verify(scratch), std::vector<std::string>{});
    for (const EnemyKind& b : c.bosses) {
        // The equality covers both directions: a summoner must carry Boss and a thrower must not.
        // Enemy is required of both on the next line.
        EXPECT_EQ(registry.Get(b.id).Carries<Boss>(), b.behaviour == EnemyBehaviour::Boss) << b.id;
        EXPECT_TRUE(registry.Get(b.id).Carries<Enemy>()) << b.id;
    }
    std::set<std::string> pooled;
    for (const PoolObject& r : templates.PoolRegistrations()) pooled.insert(r.ObjectId);
    for (const char* id : {"Hit", "Explosion"}) EXPECT_TRUE(pooled.count(id)) << id;
    for (const EnemyKind& k : c.enemies) EXPECT_TRUE(pooled.count(k.id)) << k.id;
    for (const EnemyKind& k : c.chests) EXPECT_TRUE(pooled.count(k.id)) << k.id;
    // Pooling a boss would break code that relies on its object being removed at death, so its id
    // must stay out of the registrations.
    for (const EnemyKind& k : c.bosses) EXPECT_FALSE(pooled.count(k.id)) << k.id << ": bosses are plain clones";
}

// The smallest valid pair of files; each case breaks one thing.
json Enemies() {
    // The entries refer to each other: walker drops "coin" from the pickups document, king summons
    // walker, and rock uses the Explosion effect. Renaming or removing one id therefore
    // invalidates every entry that names it, and the cases below would then fail for the wrong
    // reason.
    return json::parse(R"({
      "effects": [{"id": "Hit", "time": 0.5}, {"id": "Explosion", "time": 1}],
      "projectiles": [{"id": "rock", "radius": 0.3, "explosionRadius": 1, "damage": 5, "hitEffect": "Explosion"}],
      "enemies": [{"id": "walker", "behaviour": "Melee", "health": 50, "speed": 3, "stopDistance": 1,
                   "obstacleDetectionDistance": 3, "color": "#ff0000", "coin": "coin",
                   "attackRange": 1, "attackDamage": 5, "attackCooldown": 1}],
      "bosses": [{"id": "king", "behaviour": "Boss", "health": 500, "speed": 2, "stopDistance": 2,
                  "obstacleDetectionDistance": 3, "color": "#0000ff", "attackRange": 10, "attackDamage": 5,
                  "attackCooldown": 5, "enemyAmount": 2, "minions": [{"enemy": "walker", "chance": 1}],
                  "items": [{"item": "coin", "chance": 1}]}]
    })");
}
// The crate needs both the planks debris and the coin pickup, and the enemies document needs the
// coin too, so the two documents are only valid as a pair.
json Pickups() {
    return json::parse(R"({
      "pickups": [{"id": "coin", "type": "Coin", "value": 1, "color": "#ffff00"}],
      "debris": [{"id": "planks", "pieces": 3, "fallSpeed": 0.1, "color": "#884400"}],
      "chests": [{"id": "crate", "health": 10, "color": "#884400", "debris": "planks",
                  "items": [{"item": "coin", "chance": 1}]}]
    })");
}

// One fault: a change to the valid documents and the two pieces of text that the resulting message
// must contain.
struct BadCase {
    const char* name;
    // Receives both documents by reference and edits them in place; a case leaves the one it does
    // not need unnamed.
    std::function<void(json& enemies, json& pickups)> spoil;
    const char* file;       // which file the message names
    const char* fragment;   // entry, field and reason as the message gives them
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in BadCase's
// namespace. Without it a failing case would be printed as raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class EnemyDataErrorTest : public testing::TestWithParam<BadCase> {};

TEST_P(EnemyDataErrorTest, ARefusedFileNamesTheFileTheEntryAndTheField) {
    const BadCase& c = GetParam();
    testing_support::TempDir dir;
    json enemies = Enemies(), pickups = Pickups();
    c.spoil(enemies, pickups);
    const std::string ep = dir.path() + "/enemies.json", pp = dir.path() + "/pickups.json";
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before Load opens it. A named stream would need closing first.
    std::ofstream(ep) << enemies.dump(2);
    std::ofstream(pp) << pickups.dump(2);
    try {
        EnemyData::Load(ep, pp);
        // Reached only when Load throws nothing. FAIL() records the failure and returns, so the
        // handler below does not run; an exception of another type is not caught here and fails
        // the test as well.
        FAIL() << "accepted";
    } catch (const eng::DesignDataError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(c.file), std::string::npos) << message;
        // A substring match, so a case can pin just the path, as "chests[0].health" does, or the
        // path together with the reason.
        EXPECT_NE(message.find(c.fragment), std::string::npos) << message;
    }
}

// The last argument turns each case's name into the test's suffix. GoogleTest requires these to be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Faults, EnemyDataErrorTest,
    testing::Values(
        BadCase{"ZeroHealth", [](json& e, json&) { e["enemies"][0]["health"] = 0; }, "enemies.json",
                "enemies[0].health: must be above 0"},
        BadCase{"ZeroChestHealth", [](json&, json& p) { p["chests"][0]["health"] = 0; }, "pickups.json",
                "chests[0].health"},
        BadCase{"UnknownCoin", [](json& e, json&) { e["enemies"][0]["coin"] = "nugget"; }, "enemies.json",
                "enemies[0].coin: names \"nugget\""},
        BadCase{"UnknownMinion", [](json& e, json&) { e["bosses"][0]["minions"][0]["enemy"] = "ghost"; },
                "enemies.json", "bosses[0].minions[0].enemy"},
        BadCase{"BossAsMinion", [](json& e, json&) { e["bosses"][0]["minions"][0]["enemy"] = "king"; },
                "enemies.json", "bosses[0].minions[0].enemy"},
        BadCase{"UnknownDropItem", [](json&, json& p) { p["chests"][0]["items"][0]["item"] = "ruby"; },
                "pickups.json", "chests[0].items[0].item"},
        BadCase{"NegativeChance", [](json&, json& p) { p["chests"][0]["items"][0]["chance"] = -1; },
                "pickups.json", "chests[0].items[0].chance"},
        BadCase{"DuplicateId", [](json& e, json&) { e["bosses"][0]["id"] = "walker"; }, "enemies.json",
                "bosses[0].id: the id \"walker\" is already used"},
        BadCase{"BadColour", [](json& e, json&) { e["enemies"][0]["color"] = "red"; }, "enemies.json",
                "enemies[0].color"},
        BadCase{"BossBehaviourInTheRegularList", [](json& e, json&) { e["enemies"][0]["behaviour"] = "Boss"; },
                "enemies.json", "enemies[0].behaviour: unknown member \"Boss\""},
        BadCase{"MisspeltField", [](json& e, json&) { e["enemies"][0]["heatlh"] = 5; }, "enemies.json", "heatlh"},
        BadCase{"NoHitEffect", [](json& e, json&) { e["effects"].erase(0); }, "enemies.json", "\"Hit\" is missing"},
        BadCase{"ThrowerWithoutAWindUp",
                [](json& e, json&) {
                    // Appended behind king, so the new boss has index 1 and the message must say
                    // bosses[1]. Its projectile "rock" exists and its other numbers are positive,
                    // which leaves the zero windUp as the fault to report.
                    e["bosses"].push_back(json::parse(R"({"id": "hurler", "behaviour": "Throw", "health": 500,
                        "speed": 2, "stopDistance": 2, "obstacleDetectionDistance": 3, "color": "#0000ff",
                        "attackRange": 10, "attackDamage": 5, "attackCooldown": 2, "projectile": "rock",
                        "throwForce": 5, "windUp": 0, "items": []})"));
                },
                "enemies.json", "bosses[1].windUp"},
        BadCase{"UnknownProjectileEffect",
                [](json& e, json&) { e["projectiles"][0]["hitEffect"] = "Smoke"; }, "enemies.json",
                "projectiles[0].hitEffect"}),
    [](const testing::TestParamInfo<BadCase>& i) { return std::string(i.param.name); });

}  // namespace
