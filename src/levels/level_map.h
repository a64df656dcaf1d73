#pragma once
// A map of the level scene as design data (data/maps.json): the ground, the
// boundary walls, obstacles that make enemies walk round them, decorations, the
// playing area's centre for chests, the hero's start and the map's light.
// level_map_builder.h turns one into scene objects: static colliders on the
// "Ground" (the floor and the boundary), "Obstacle" and "Prop" layers with a
// Visual for their looks.
#include <string>
#include <vector>

#include "platform/core/vector3.h"
#include "platform/render/visual.h"
#include "platform/ui/color.h"

// One placed shape: an obstacle or a decoration.
struct MapPiece {
    std::string name;                              // object name (unique in its map)
    eng::VisualShape shape = eng::VisualShape::Box;  // Box, Cylinder, Sphere, Cone or Capsule
    eng::Vector3 position{};  // centre of the shape's footprint on the ground (y is the base)
    eng::Vector3 size{1.0f, 1.0f, 1.0f};  // full extents in metres
    float rotationY = 0.0f;   // degrees about the vertical axis
    eng::Color color = eng::Color::white();
    // Decorations only: a solid prop blocks the hero and enemies; a loose one is a
    // trigger (found by queries, walked through).
    bool solid = false;
};

struct LevelMap {
    std::string id;    // stable id ("meadow", ...)
    std::string name;  // shown to the player
    float width = 50.0f;   // playing area along x, centred on the origin
    float depth = 50.0f;   // playing area along z
    float wallHeight = 2.0f;
    float wallThickness = 1.0f;
    eng::Color groundColor{0.4f, 0.6f, 0.3f, 1.0f};
    eng::Color wallColor{0.5f, 0.45f, 0.4f, 1.0f};
    eng::Color sky{0.53f, 0.70f, 0.86f, 1.0f};
    eng::Color ambient{0.42f, 0.45f, 0.52f, 1.0f};
    eng::Color sunColor{1.0f, 0.96f, 0.88f, 1.0f};
    float sunIntensity = 1.0f;
    eng::Vector3 playerStart{};  // the hero's position when the map is shown
    eng::Vector3 zone{};         // the playing area's centre (the "Zone" object chests measure from)
    std::vector<MapPiece> obstacles;  // "Obstacle" layer, always solid
    std::vector<MapPiece> props;      // "Prop" layer
};
