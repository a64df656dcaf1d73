#pragma once
// What one segment of the reward wheel gives.
#include <cstdint>

enum class PriseType : int32_t { Null = 0, Gems = 1, FreeRevive = 2 };
