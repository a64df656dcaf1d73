#pragma once
// The level scene: everything a level is played with. Each subsystem adds its
// objects here, in the order their start-up needs (the level loader right after the
// run: its creation reads the run's endless flag and hands over the wave table
// before the run starts).
#include "platform/core/engine.h"
#include "levels/level_data.h"
#include "run/run_tuning.h"
#include "ui/level_hud.h"

namespace app {

// Builds the level scene into `engine` (called inside the scene load's build).
// `tuning` gives the run its level-scene values (data/run.json); `hud` the cards
// and the deal of the level-up screen (data/cards.json); `levels` the level
// definitions and the maps (data/levels.json, data/maps.json).
void BuildLevelScene(eng::Engine& engine, const RunTuning& tuning, const LevelHudData& hud,
                     const LevelSceneContent& levels);

}  // namespace app
