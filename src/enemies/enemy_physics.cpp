#include "enemies/enemy_physics.h"

#include "platform/core/layers.h"
#include "platform/physics/physics_world.h"

void ConfigureEnemyPhysics(eng::Engine& engine) {
    eng::PhysicsWorld& world = eng::PhysicsWorld::Of(engine);
    world.IgnoreLayerCollision(eng::Layer::Enemy, eng::Layer::Ground);
    world.IgnoreLayerCollision(eng::Layer::Enemy, eng::Layer::Player);
    world.IgnoreLayerCollision(eng::Layer::Pickup, eng::Layer::Enemy);
    // A thousand walkers pressing round the hero: kept apart by the world's crowd pass,
    // far cheaper than Bullet's contacts between them (chests, kinematic, stay solid).
    world.SetCrowdLayer(eng::Layer::Enemy);
}
