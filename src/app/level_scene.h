#pragma once
// The level scene: everything a level is played with. Each subsystem adds its
// objects here, in the order their start-up needs (the level loader before the run,
// whose start reads the wave table).
#include "platform/core/engine.h"
#include "run/run_tuning.h"
#include "ui/level_hud.h"

namespace app {

// Builds the level scene into `engine` (called inside the scene load's build).
// `tuning` gives the run its level-scene values (data/run.json); `hud` the cards
// and the deal of the level-up screen (data/cards.json).
void BuildLevelScene(eng::Engine& engine, const RunTuning& tuning, const LevelHudData& hud);

}  // namespace app
