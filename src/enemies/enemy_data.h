#pragma once
// Reading the enemies' design data into EnemyContent and checking it whole:
//
// data/enemies.json:
//   { "effects":     [ {"id", "time", "poolSize"?, "color"?, "particles"?: {count, speed, spread,
//                       gravity, lifetime, size, additive}} ],        // pool ids ("Hit", "Explosion")
//     "projectiles": [ {"id", "radius", "explosionRadius", "damage", "hitEffect", "color"?} ],
//     "enemies":     [ <kind> ],  // behaviour "Melee" | "Jump" | "Explosive"
//     "bosses":      [ <kind> ] } // behaviour "Boss" | "Throw"
//   <kind> = { "id", "behaviour", "health" (> 0), "speed", "stopDistance",
//              "obstacleDetectionDistance", "size"? (1), "shape"? ("Enemy" | "Brute" | "Boss"),
//              "color", "accent"?, "coin"? (a pickup id; "" none), "poolSize"? (0),
//              "attackRange", "attackDamage", "attackCooldown"     (Melee, Jump, Throw, Boss)
//              "explosionRadius"?, "explosionDamage"?, "explosionDelay"?   (Explosive)
//              "projectile", "throwForce", "windUp"? (1, 0.1..10 s),
//              "strikeRadius"? (2.5, 0.1..100)                      (Throw)
//              "minions": [{"enemy": <regular kind id>, "chance"}], "enemyAmount",
//              "spawnRadius"?, "spawnRate"?                          (Boss)
//              "items": [{"item": <pickup id>, "chance"}]           (Boss, Throw) }
// data/pickups.json:
//   { "pickups": [ {"id", "type": "Coin" | "Shield" | "Health" | "Gem", "value" (> 0),
//                   "shape"? ("Coin" | "Gem" | "Sphere" | "Box" ...), "color"} ],
//     "debris":  [ {"id", "pieces", "fallSpeed", "color"} ],
//     "chests":  [ {"id", "health" (> 0), "size"?, "color", "debris", "poolSize"?,
//                   "items": [{"item": <pickup id>, "chance"}]} ] }
//
// Colours are "#rrggbb" or "#rrggbbaa". Ids are unique across both files. Any fault
// throws eng::DesignDataError naming the file, the entry and the field.
#include <string>

#include "enemies/enemy_content.h"
#include "platform/core/design_data.h"

class EnemyData {
public:
    static std::string EnemiesPath();  // <assets>/enemies.json
    static std::string PickupsPath();  // <assets>/pickups.json

    static EnemyContent Load(const std::string& enemiesPath = EnemiesPath(),
                             const std::string& pickupsPath = PickupsPath());

    // The game's content, read on first use (throws as Load does).
    static const EnemyContent& Game();
};
