#pragma once
// The enemies' design data as plain records: regular kinds, bosses, chests, pickups,
// thrown projectiles, debris and pooled effects. data/enemies.json and
// data/pickups.json are read into these (enemy_data.h); enemy_templates.h turns
// them into templates by name. Ids are stable: levels name kinds and bosses by them,
// and the pool and the event log use them too.
#include <cstdint>
#include <string>
#include <vector>

#include "enemies/enemy.h"
#include "enemies/enemy_reg.h"
#include "enemies/item_type.h"
#include "platform/render/visual.h"
#include "platform/ui/color.h"

// Which behaviour a kind's template carries.
enum class EnemyBehaviour { Melee, Jump, Explosive, Boss, Throw, Chest };

// A drop-table entry by pickup id.
struct DropEntry {
    std::string item;  // a pickup id
    float chance = 0.0f;
};

struct EnemyKind {
    std::string id;
    EnemyBehaviour behaviour = EnemyBehaviour::Melee;
    float health = 100.0f;  // positive: the health bar divides by it
    Enemy::Movement movement;
    float size = 1.0f;  // scales the body (radius 0.4, height 1.5 at size 1) and the figure
    eng::VisualShape shape = eng::VisualShape::Enemy;
    eng::Color color{0.8f, 0.2f, 0.2f, 1.0f};
    eng::Color accent{0.22f, 0.24f, 0.30f, 1.0f};
    std::string coin;  // pickup dropped on death; empty: none
    int32_t poolSize = 0;  // clones made in advance (regular kinds and chests)
    // Melee, Jump, Throw, Boss
    float attackRange = 1.5f;
    float attackDamage = 10.0f;
    float attackCooldown = 1.0f;
    // Explosive
    float explosionRadius = 5.0f;
    float explosionDamage = 50.0f;
    float explosionDelay = 1.2f;
    // Throw
    std::string projectile;  // a projectile id
    float throwForce = 12.0f;
    float windUp = 1.0f;        // Throw: seconds from the attack trigger to the strike
    float strikeRadius = 2.5f;  // Throw: radius of the telegraphed area, world units
    // Boss
    std::vector<EnemyReg> minions;
    float spawnRadius = 10.0f;
    float spawnRate = 1.0f;
    int32_t enemyAmount = 3;
    // Boss, Throw, Chest
    std::vector<DropEntry> items;
    // Chest
    std::string debris;  // a debris id

    bool isBoss() const { return behaviour == EnemyBehaviour::Boss || behaviour == EnemyBehaviour::Throw; }
};

struct PickupKind {
    std::string id;
    ItemType type = ItemType::Coin;
    int32_t value = 1;
    eng::VisualShape shape = eng::VisualShape::Coin;
    eng::Color color{1.0f, 0.84f, 0.1f, 1.0f};
};

struct ProjectileKind {
    std::string id;
    float radius = 0.3f;           // the ball
    float explosionRadius = 1.5f;  // the blast query on contact
    int32_t damage = 10;           // to the hero, when it is what the ball touched
    std::string hitEffect = "Explosion";
    eng::Color color{0.25f, 0.25f, 0.25f, 1.0f};
};

struct DebrisKind {
    std::string id;
    int32_t pieces = 5;
    float fallSpeed = 0.1f;
    eng::Color color{0.55f, 0.35f, 0.15f, 1.0f};
};

struct EffectKind {
    std::string id;  // the pool id ("Hit", "Explosion")
    float time = 1.0f;  // seconds out before it goes back
    int32_t poolSize = 0;
    eng::Color color{1.0f, 0.6f, 0.2f, 1.0f};
    eng::ParticleStyle particles;
};

struct EnemyContent {
    std::vector<EnemyKind> enemies;  // regular kinds
    std::vector<EnemyKind> bosses;
    std::vector<EnemyKind> chests;
    std::vector<ProjectileKind> projectiles;
    std::vector<EffectKind> effects;
    std::vector<PickupKind> pickups;
    std::vector<DebrisKind> debris;

    // A regular kind or chest (the pooled ones) by id, or nullptr.
    const EnemyKind* FindPooled(const std::string& id) const;
    const EnemyKind* FindBoss(const std::string& id) const;
};
