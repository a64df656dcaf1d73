#pragma once
// `tarnwick --stress N`: the level scene in the window with N enemies chasing the
// hero (the load a frame of the horde carries), to watch with F3's frame time. The
// run plays on a store in memory, so nothing of it touches the stored progress; the
// hero takes no damage and every enemy the guns kill is replaced within a second.
#include "platform/core/behaviour.h"

namespace app {

// Keeps `enemies` enemies on the map and the hero untouchable.
class StressHorde : public eng::Behaviour {
public:
    int enemies = 0;
    void Update() override;

private:
    double nextTopUp_ = 0.0;
};

// After the start-up scene: chooses map 0, loads the level scene with the stress
// wave table and adds the horde's keeper. Throws std::runtime_error when the scene
// cannot take it (no storage service, no run).
void StartStressLevel(eng::Engine& engine, int enemies);

}  // namespace app
