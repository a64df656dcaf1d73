#pragma once
// One entry of a level's wave table, in playing order. The last entry of a normal
// level is the boss wave, which has no time limit.
#include <cstdint>

struct Wave {
    int32_t Time = 0;        // length of the wave in whole seconds
    float SpawnRate = 0.0f;  // seconds between two regular enemy spawns in this wave
};
