/*
 * Finds a kind by id with a linear scan: the first match wins, and an unknown id gives nullptr.
 */
#include "enemies/enemy_content.h"

namespace {
// The result points into the list itself, so it must not outlive a change to that vector.
const EnemyKind* FindIn(const std::vector<EnemyKind>& list, const std::string& id) {
    for (const EnemyKind& k : list)
        if (k.id == id) return &k;
    return nullptr;
}
}  // namespace

const EnemyKind* EnemyContent::FindPooled(const std::string& id) const {
    if (const EnemyKind* k = FindIn(enemies, id)) return k;
    return FindIn(chests, id);
}

const EnemyKind* EnemyContent::FindBoss(const std::string& id) const { return FindIn(bosses, id); }
