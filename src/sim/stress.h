#pragma once
// `tarnwick sim --stress N`: N enemies chase the hero on map 0 for 60 seconds of
// the game's clock (after a short warm-up), kept at N as the guns kill them; the
// hero walks a circle and takes no damage. Prints the mean and p99 time of one
// engine step (the main thread's CPU time), the peak resident memory and the state
// digest at the end: the run is seeded, so a faster step that leaves the game as it
// was shows the same digest.
#include <cstdint>
#include <iosfwd>

namespace sim {

struct StressResult {
    int enemies = 0;
    double meanMs = 0.0, p99Ms = 0.0, maxMs = 0.0;
    int fewestEnemies = 0;  // the fewest on the map at a sample, after the warm-up
    long peakResidentKiB = 0;
    uint64_t endState = 0;  // StateHash when the run ends
};

// The level file of a stress run: one endless wave of walkers that spawns none by
// itself (the runs keep the count), and no level-ups (a card choice would stop the clock).
const char* StressLevelText();

// Throws std::runtime_error when the level cannot be played.
StressResult Stress(int enemies, float frameTime, double seconds = 60.0);
// The command: prints the figures; returns the exit status.
int RunStress(int enemies, float frameTime, std::ostream& out, std::ostream& err);

}  // namespace sim
