#pragma once
// The game's object layers. The numbers are stored in objects and used by the
// collision matrix (enemies/enemy_physics.cpp) and by ray and overlap masks; the
// names are what data files give (a bullet's "effectLayers").
#include "platform/core/layers.h"

namespace GameLayer {
using eng::Layer::Default;
using eng::Layer::IgnoreRaycast;
// Walls, crates and solid props: what blocks sight, walkers and bullets.
inline constexpr int Obstacle = 3;
inline constexpr int Enemy = 6;
inline constexpr int Player = 7;
inline constexpr int Pickup = 8;
inline constexpr int Projectile = 9;
inline constexpr int Ground = 10;
// Pieces a bullet marks but nothing stands on or walks round.
inline constexpr int Prop = 11;

inline constexpr eng::LayerNames Names{{Obstacle, "Obstacle"}, {Enemy, "Enemy"},   {Player, "Player"},
                                       {Pickup, "Pickup"},     {Projectile, "Projectile"},
                                       {Ground, "Ground"},     {Prop, "Prop"}};
}  // namespace GameLayer
