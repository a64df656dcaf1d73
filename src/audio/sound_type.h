#pragma once
// Which player volume scales a sound.
#include <cstdint>

enum class SoundType : int32_t {
    SFX = 0,
    Music = 1,
};
