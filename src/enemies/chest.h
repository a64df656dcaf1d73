#pragma once
// A breakable chest, spawned through the enemy pool like an enemy. It stands still,
// takes hits, and breaks into one weighted item, debris and a small blast that
// throws them apart; then it goes back to the pool. One that comes out farther than
// 32 units from the playing area's centre (the object tagged "Zone") breaks at once.
// A broken chest counts no kill and plays no death sound.
#include <array>
#include <vector>

#include "enemies/enemy.h"
#include "enemies/item_reg.h"

namespace eng {
class Collider;
}

class Chest : public Enemy {
public:
    static constexpr float kZoneRadius = 32.0f;
    static constexpr float kBlastRadius = 2.0f;
    static constexpr float kBlastForce = 70.0f;

    std::vector<ItemReg> items;   // drop table
    eng::Template destroyedObj;   // debris
    std::array<eng::WeakRef<eng::Collider>, 20> colliders;

    Chest() { followPlayer = false; }

    void OnEnable() override;
    void AdditionalDamageHits() override;
    void Death() override;
};
