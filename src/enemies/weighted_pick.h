#pragma once
// The weighted pick shared by the spawners, the bosses' minions and every drop table:
// total = sum of the chances in order; r uniform in [0, total] (both ends); walk the
// entries adding their chances; the first whose running sum reaches r wins. Ties go
// to the earlier entry, and r = 0 picks the first entry even when its own chance is 0.
#include <cstddef>
#include <optional>
#include <span>

#include "platform/core/random.h"

// The index picked, or none for an empty list. `chanceOf(entry)` gives an entry's weight.
template <class T, class ChanceOf>
std::optional<size_t> WeightedPick(std::span<const T> entries, ChanceOf chanceOf) {
    if (entries.empty()) return std::nullopt;
    float total = 0.0f;
    for (const T& e : entries) total += chanceOf(e);
    const float r = eng::Random::Range(0.0f, total);
    float running = 0.0f;
    for (size_t i = 0; i < entries.size(); ++i) {
        running += chanceOf(entries[i]);
        if (r <= running) return i;
    }
    // The running sum repeats the total's additions in the same order, so the last
    // entry always reaches r; this is for weights that are not numbers.
    return std::nullopt;
}

// The same pick over records with a `chance` field (EnemyReg, ItemReg).
template <class T>
std::optional<size_t> WeightedPick(std::span<const T> entries) {
    return WeightedPick(entries, [](const T& e) { return e.chance; });
}
