#pragma once
// The enemies' part of the game's start-up and of the level scene.
#include "enemies/enemy_templates.h"

class EnemySpawner;
class ObjectPool;
namespace eng {
class Engine;
class Object;
}  // namespace eng

namespace EnemyScene {

// The game's enemy templates, built once from the design data and registered by id
// in eng::TemplateRegistry::Global() (the level loader finds bosses there).
// Throws eng::DesignDataError for bad data.
const EnemyTemplates& GameTemplates();

// Adds to the level scene being built: the collision matrix of walkers and pickups,
// the pool registrations of every kind, chest and effect on the scene's `pool`, the
// spawner (the level loader gives it its kinds and boss), and the floating damage
// numbers under `uiCanvas` (their own canvas when null).
EnemySpawner& AddToLevelScene(eng::Engine& engine, ObjectPool& pool, eng::Object* uiCanvas);

}  // namespace EnemyScene
