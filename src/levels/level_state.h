#pragma once
// The stored state of one daily level and the kinds of load request the menu and the
// run's screens make. Both are stored or passed as their numbers: keep the values.
#include <cstdint>
#include <optional>

enum class LevelState : int32_t {
    Lock = 0,                   // not playable yet
    UnlockAndCompleted = 1,     // playable and won at least once
    UnlockAndNotCompleted = 2,  // playable, not won yet
};

// The state a stored number names, or none for a number no state has.
constexpr std::optional<LevelState> LevelStateFromNumber(int value) {
    if (value < 0 || value > 2) return std::nullopt;
    return static_cast<LevelState>(value);
}

enum class LoadLevelType : int32_t {
    nextLevel = 0,     // the level after the last played one if it is open, else that one again
    currentLevel = 1,  // the last played level again
    FirstLevel = 2,    // level number 0: the menu
};
