#pragma once
// The definition of one level: the map it is played on, its wave table, the enemy
// kinds with their weights, its boss, and the run's starting values. One per daily
// level and one for the endless run, read from data/levels.json (level_data.h).
// Enemy kinds and bosses are named by their stable ids in data/enemies.json; the
// level scene turns the boss id into its template.
#include <cstdint>
#include <string>
#include <vector>

#include "enemies/enemy_reg.h"
#include "run/wave.h"

struct Levels {
    // "day01" ... "day31", "endless": names the entry in messages.
    std::string id;
    // Kinds by pool id and their weights in the spawner's weighted pick.
    std::vector<EnemyReg> enemyRegistry;
    // Playing order. In a daily level the last entry is the boss wave (its Time is
    // not counted down); an endless run repeats the last entry past the table's end.
    std::vector<Wave> waves;
    // The boss id (a boss kind of the enemies' data); empty for the endless run.
    std::string boss;
    // Index into the level scene's maps. An endless run starts on map 3 whatever
    // this says and then changes map at random every wave.
    int32_t mapId = 0;

    // [SECTION] The run's values at the start of this level (StateManager fields)
    float HP = 100.0f;      // starting hit points, 0 < HP <= the run's MaxHP
    float Shield = 30.0f;   // starting shield, 0 <= Shield <= the run's MaxShield
    int32_t CurrentLevel = 1;                   // in-run character level at the start
    float LevelProgressGainInPercent = 20.0f;   // progress per coin pickup at level 1
    float LevelProgressDifficulty = 1.0f;       // divisor of that gain, above 0
    int32_t RewardGemAmounts = 5;               // gems earned at the end of every wave

    // Seconds of the timed waves (every wave but a daily level's boss wave).
    int32_t TimedSeconds(bool endless) const;
};
