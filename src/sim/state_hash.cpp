/*
 * Folds the live game state into numbers that two runs can be compared by. FrameHash and StateHash
 * both start with AddFrame; the first then adds just the number of active visuals, the second a
 * sum over the visuals' own digests. The order of the Add calls is part of the result, so adding,
 * dropping or moving a field gives another hash for the same state.
 */
#include "sim/state_hash.h"

#include <bit>
#include <cstring>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/input/input_system.h"
#include "platform/render/visual.h"
#include "player/player_controller.h"
#include "run/state_manager.h"

namespace sim {

namespace {

// FNV-1a over 64 bits, fed whole values.
class Digest {
public:
    // Takes the bytes by shifting, lowest first, so the result does not depend on the machine's
    // byte order.
    void Add(uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            h_ ^= (v >> (8 * i)) & 0xFF;
            h_ *= 0x100000001B3ull;
        }
    }
    // Negative zero equals zero but has other bits, so both are fed as 0.0. Other values go in by
    // their exact bits, and the smallest rounding difference shows.
    void Add(float f) { Add(static_cast<uint64_t>(std::bit_cast<uint32_t>(f == 0.0f ? 0.0f : f))); }
    void Add(double d) { Add(std::bit_cast<uint64_t>(d == 0.0 ? 0.0 : d)); }
    void Add(int v) { Add(static_cast<uint64_t>(static_cast<int64_t>(v))); }
    void Add(bool b) { Add(static_cast<uint64_t>(b ? 1 : 0)); }
    void Add(eng::Vector3 v) {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 0xCBF29CE484222325ull;
};

// Spreads the bits of a visual's digest over the whole word, so that related differences in two
// visuals are unlikely to cancel out in the sum.
uint64_t Mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void AddFrame(Digest& d, const eng::Engine& engine) {
    const eng::TimeState& t = engine.time();
    d.Add(t.time);
    d.Add(t.timeScale);
    // The cast only serves the lookup; nothing is changed through it. A missing input system, run
    // or hero adds nothing to the digest.
    if (const eng::InputSystem* input = const_cast<eng::Engine&>(engine).GetSystem<eng::InputSystem>()) {
        d.Add(input->pointerHeld());
        d.Add(input->pointerPosition().x);
        d.Add(input->pointerPosition().y);
    }
    if (const StateManager* run = StateManager::Instance()) {
        d.Add(run->HP);
        d.Add(run->Shield);
        d.Add(run->Coins);
        d.Add(run->CurrentLevel);
        d.Add(run->LevelProgressInPercent);
        d.Add(run->TotalKills);
        d.Add(run->CurrentWave);
        d.Add(run->CurrentWaveTimer);
        d.Add(run->LootGems);
        d.Add(run->RewardGems);
        d.Add(run->gameIsRunning);
        d.Add(run->gameIsOver);
        d.Add(static_cast<int>(run->reviveState));
        d.Add(run->BoostSpeedTimer);
    }
    if (const PlayerController* hero = PlayerController::Instance()) {
        const eng::Transform& tr = hero->transform();
        d.Add(tr.position());
        d.Add(tr.rotation().x);
        d.Add(tr.rotation().y);
        d.Add(tr.rotation().z);
        d.Add(tr.rotation().w);
    }
}

}  // namespace

uint32_t FrameHash(const eng::Engine& engine) {
    Digest d;
    AddFrame(d, engine);
    d.Add(static_cast<uint64_t>(eng::Visual::ActiveIn(engine).size()));
    uint64_t h = d.value();
    // Folds the upper half onto the lower, so all 64 bits have a say in the 32 that are kept.
    return static_cast<uint32_t>(h ^ (h >> 32));
}

uint64_t StateHash(const eng::Engine& engine) {
    Digest d;
    AddFrame(d, engine);
    // The registry's order says nothing: each visual's digest is summed.
    uint64_t sum = 0;
    size_t count = 0;
    for (const eng::Visual* v : eng::Visual::ActiveIn(engine)) {
        Digest one;
        one.Add(static_cast<int>(v->shape));
        const eng::Transform& tr = v->transform();
        one.Add(tr.position());
        one.Add(tr.rotation().x);
        one.Add(tr.rotation().y);
        one.Add(tr.rotation().z);
        one.Add(tr.rotation().w);
        one.Add(v->visible);
        // Unsigned addition wraps on overflow and gives the same total in any order.
        sum += Mix(one.value());
        ++count;
    }
    d.Add(sum);
    d.Add(static_cast<uint64_t>(count));
    return d.value();
}

}  // namespace sim
