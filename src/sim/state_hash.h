#pragma once
// Digests of a level run's state, for replays: two runs that should be the same are
// compared through them frame by frame and every few seconds.
//
//   FrameHash  cheap, every frame: the run's figures, the time, the latched pointer
//              and the hero's pose; a changed input shows in the frame it lands.
//   StateHash  thorough, at checkpoints and the end: FrameHash plus the pose of every
//              visible object (enemies, pickups, bullets, the map), in any order.
//
// Both read the game's state directly: they belong to the runner that checks a
// replay, never to a bot.
#include <cstdint>

namespace eng {
class Engine;
}

namespace sim {

uint32_t FrameHash(const eng::Engine& engine);
uint64_t StateHash(const eng::Engine& engine);

}  // namespace sim
