#pragma once
// What both boss kinds share: the health bar shown from the start, and a death that
// drops one item by weight, removes the boss (bosses are never pooled) and wins the level.
#include <span>
#include <string_view>
#include <vector>

#include "enemies/item_reg.h"

class Enemy;

namespace boss {

// One item by weight at the boss's position + (0, 1, 0); nothing for an empty table.
void DropOneItem(const Enemy& who, std::span<const ItemReg> items);

// The rest of a boss's death after its item: remove it, "EnemyDead", the win.
void FinishBossDeath(Enemy& who);

}  // namespace boss
