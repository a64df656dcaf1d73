/*
 * Keeps one process-wide generator state, fills it from a 64-bit seed and maps its 32-bit outputs
 * to floats, integers and points. Each draw goes through NextUInt and advances that shared state,
 * so the order of calls decides the results and InitState restarts the sequence.
 */
#include "platform/core/random.h"

namespace eng {

namespace {
// xoshiro128** with a splitmix64 seeding: small, fast, well distributed.
struct State {
    uint32_t s[4];
};
State g_state;

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

// Seeds the state during static initialization, since a state of all zeros would yield nothing but
// zeros.
struct Seeder {
    Seeder() { Random::InitState(0x7A3Eu); }
} g_seeder;
}  // namespace

void Random::InitState(uint64_t seed) {
    uint64_t x = seed;
    uint64_t a = SplitMix(x), b = SplitMix(x);
    g_state.s[0] = static_cast<uint32_t>(a);
    g_state.s[1] = static_cast<uint32_t>(a >> 32);
    g_state.s[2] = static_cast<uint32_t>(b);
    g_state.s[3] = static_cast<uint32_t>(b >> 32);
}

uint32_t Random::NextUInt() {
    uint32_t* s = g_state.s;
    uint32_t result = Rotl(s[1] * 5, 7) * 9;
    uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
}

float Random::value() {
    // 24 random bits over 2^24 - 1 so that both ends are reachable.
    return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

float Random::Range(float min, float max) {
    float t = value();
    float r = min + (max - min) * t;
    // Guard the rounding at the top end.
    if (min <= max) return r < min ? min : (r > max ? max : r);
    return r;
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Widened first, because max - min can overflow an int.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
    // Scales by multiply and shift: with span 6, a draw of 0x80000000 gives 3. The result stays
    // below span, so max is never returned.
    uint64_t r = (static_cast<uint64_t>(NextUInt()) * span) >> 32;
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r));
}

Vector3 Random::insideUnitSphere() {
    // Points outside the sphere are redrawn, so the number of draws used varies.
    for (;;) {
        Vector3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.SqrMagnitude() <= 1.0f) return p;
    }
}

}  // namespace eng
