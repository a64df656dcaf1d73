#pragma once
// Turns a map's design data into scene objects under one root named after the map
// ("Map_<id>"): the ground (a box on "Ground" whose top is y = 0) with four
// boundary walls round the playing area (also "Ground": they stop the hero, not the
// enemies, which ignore the ground), the obstacles (static boxes and capsules on
// "Obstacle", which the enemies walk round), the decorations (on "Prop": solid
// ones block, loose ones are triggers), the playing area's centre (an object
// tagged "Zone") and the map's light. Every piece carries a Visual with its colour.
// Colliders reach a little below the ground, so rays cast along the ground meet
// their sides.
#include "levels/level_map.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"

// Marks a map root and keeps what the loader needs of its data.
class LevelMapRoot : public eng::Component {
public:
    std::string id;
    eng::Vector3 playerStart{};
};

// Builds `map` into the current scene and answers its root (active).
eng::Object& BuildLevelMap(eng::Engine& engine, const LevelMap& map);
