#include "enemies/enemy_physics.h"

#include "platform/core/layers.h"
#include "platform/physics/physics_world.h"

void ConfigureEnemyPhysics(eng::Engine& engine) {
    eng::PhysicsWorld& world = eng::PhysicsWorld::Of(engine);
    world.IgnoreLayerCollision(eng::Layer::Enemy, eng::Layer::Ground);
    world.IgnoreLayerCollision(eng::Layer::Enemy, eng::Layer::Player);
    world.IgnoreLayerCollision(eng::Layer::Pickup, eng::Layer::Enemy);
}
