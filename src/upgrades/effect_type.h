#pragma once
// How an effect changes a value: by an amount of its units or by a percentage of it.
#include <cstdint>

enum class EffectType : int32_t {
    IncreaseByAmount = 0,
    DecreaseByAmount = 1,
    IncreaseByPercentage = 2,
    DecreaseByPercentage = 3,
};
