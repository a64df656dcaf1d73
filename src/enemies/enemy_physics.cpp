#include "enemies/enemy_physics.h"

#include "platform/core/layers.h"
#include "platform/physics/physics_world.h"
#include "run/game_layers.h"

void ConfigureEnemyPhysics(eng::Engine& engine) {
    eng::PhysicsWorld& world = eng::PhysicsWorld::Of(engine);
    world.IgnoreLayerCollision(GameLayer::Enemy, GameLayer::Ground);
    world.IgnoreLayerCollision(GameLayer::Enemy, GameLayer::Player);
    world.IgnoreLayerCollision(GameLayer::Pickup, GameLayer::Enemy);
    // A thousand walkers pressing round the hero: kept apart by the world's crowd pass,
    // far cheaper than Bullet's contacts between them (chests, kinematic, stay solid).
    world.SetCrowdLayer(GameLayer::Enemy);
}
