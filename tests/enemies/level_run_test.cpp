// A short level played end to end through `tarnwick level` with the game's own
// enemies, guns and hero: a walking hero's guns kill what the spawner sends, coins
// fly to him, the wave's end breaks the chests, the throwing boss comes once (a hero
// who keeps walking steps out of its throws) and its death wins.
#include "build_paths.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/run_tarnwick.h"
#include "support/temp_dir.h"

namespace {

TEST(LevelRunTest, AWalkThroughAShortLevelSpawnsKillsCollectsAndEndsWithTheBoss) {
    testing_support::TempDir dir;
    // The hero walks a square (1.5 s a side) all the way; the second wave is the boss's.
    std::string script = dir.path() + "/walk.txt";
    {
        std::ofstream out(script);
        const char* sides[] = {"1 0", "0 1", "-1 0", "0 -1"};
        int side = 0;
        for (double t = 1.0; t < 590.0; t += 1.5) {
            if (t >= 12.0 && t < 14.5) t = 14.5;  // the pause between the waves
            out << "at " << t << " joystick " << sides[side++ % 4] << "\n";
        }
        out << "at 13.5 next-wave\nuntil win\n";
    }
    const std::string events = dir.path() + "/events.jsonl";
    const std::string level = std::string(TARNWICK_SOURCE_DIR) + "/tests/enemies/data/short_boss_level.json";
    const testing_support::RunResult r =
        testing_support::RunTarnwick("--quiet --data-dir " + dir.path() + "/data level 1 --script " + script +
                                     " --events " + events + " --level-file " + level + " --max-seconds 600");
    ASSERT_EQ(r.rc, 0) << r.out;

    std::map<std::string, int> count;
    std::set<std::string> spawnedKinds, killedBy, pickupTypes;
    std::vector<std::string> order;
    std::ifstream in(events);
    for (std::string line; std::getline(in, line);) {
        const nlohmann::json e = nlohmann::json::parse(line);
        const std::string name = e["event"];
        ++count[name];
        if (name == "enemy_spawned") spawnedKinds.insert(e["kind"].get<std::string>());
        if (name == "enemy_killed") killedBy.insert(e["by"].get<std::string>());
        if (name == "pickup_collected") pickupTypes.insert(e["type"].get<std::string>());
        if (name == "wave_ended" || name == "boss_spawned" || name == "boss_killed" || name == "win")
            order.push_back(name);
    }
    EXPECT_GE(count["enemy_spawned"], 10);
    for (const std::string& k : spawnedKinds)
        EXPECT_TRUE(k == "walker" || k == "runner" || k == "bomber" || k == "crate") << k << " is no kind of the level";
    EXPECT_GE(count["enemy_killed"], 5);
    EXPECT_TRUE(killedBy.count("bullet"));
    EXPECT_GE(count["pickup_collected"], 1);
    EXPECT_TRUE(pickupTypes.count("Coin"));
    EXPECT_GE(count["chest_broken"], 1);
    EXPECT_EQ(order, (std::vector<std::string>{"wave_ended", "boss_spawned", "boss_killed", "win"}));
    EXPECT_EQ(count["lose"], 0);
}

}  // namespace
