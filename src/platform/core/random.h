#pragma once
// The one random source of the game. Deterministic under a seed on every machine:
// the generator and the mappings to ranges are the project's own, not the standard
// library's distributions, whose results differ between implementations.
#include <cstdint>

#include "platform/core/vector3.h"

namespace eng {

class Random {
public:
    static void InitState(uint64_t seed);
    // Uniform float in the closed range [min, max].
    static float Range(float min, float max);
    // Uniform integer in the half-open range [min, max); min when max <= min.
    static int Range(int min, int max);
    // Uniform float in [0, 1].
    static float value();
    // Uniform point inside the unit sphere.
    static Vector3 insideUnitSphere();
    static uint32_t NextUInt();
};

}  // namespace eng
