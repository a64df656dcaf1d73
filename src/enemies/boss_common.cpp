/*
 * Carries out a boss's death in two steps, the drop first, since it reads the position and facing
 * of the boss that the second step destroys.
 */
#include "enemies/boss_common.h"

#include "enemies/combat_helpers.h"
#include "enemies/enemy.h"
#include "enemies/weighted_pick.h"
#include "run/game_event_log.h"
#include "run/state_manager.h"

namespace boss {

void DropOneItem(const Enemy& who, std::span<const ItemReg> items) {
    if (auto pick = WeightedPick(items))
        combat::DropItem(items[*pick].item, who.transform().position(), who.transform().forward());
}

void FinishBossDeath(Enemy& who) {
    // The boss is still read below, so this relies on Destroy not freeing it at once.
    who.engine().Destroy(who.gameObject());
    combat::PlaySound("EnemyDead");
    GameEventLog::Emit("boss_killed", {{"kind", who.kind}});
    if (StateManager* run = StateManager::Instance()) run->Win();
}

}  // namespace boss
