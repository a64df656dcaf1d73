#pragma once
// Templates of the enemies' world built from their design data: every regular kind,
// chest, boss, pickup, projectile, debris and effect under its id. Pickups, effects,
// projectiles and debris are built first, since kinds drop or throw them.
//
// Shape of an enemy: a root (tag "Enemy", or "Chest"; layer "Enemy") with a planar
// rigid body (no gravity, height and turning frozen), a capsule on the ground, the
// figure (Visual), an Animator ("Run", "Hit", "Attack", ...), the behaviour, and a
// world-space health bar canvas above the head with its filled image.
#include <string>
#include <vector>

#include "enemies/enemy_content.h"
#include "enemies/item_reg.h"
#include "enemies/object_pool.h"
#include "platform/core/engine.h"

class EnemyTemplates {
public:
    // Builds every template of `content`. Throws std::invalid_argument naming the
    // kind and the id when a reference (a coin, a minion, an item) names nothing.
    explicit EnemyTemplates(const EnemyContent& content);

    // The template of that id, or nullptr.
    const eng::Template* Find(const std::string& id) const;
    const std::vector<eng::Template>& all() const { return templates_; }

    // Pool registrations of the level scene: every regular kind and chest (by id,
    // with its advance clones) and every effect.
    std::vector<PoolObject> PoolRegistrations() const;

    // Builders for one record (tests build their own kinds with them).
    static eng::Template Pickup(const PickupKind& kind);
    static eng::Template Effect(const EffectKind& kind);
    static eng::Template Debris(const DebrisKind& kind);
    eng::Template Projectile(const ProjectileKind& kind) const;
    eng::Template Kind(const EnemyKind& kind) const;

private:
    const eng::Template& Require(const std::string& id, const std::string& who) const;
    std::vector<ItemReg> Items(const EnemyKind& kind) const;

    std::vector<eng::Template> templates_;
    std::vector<PoolObject> registrations_;
};
