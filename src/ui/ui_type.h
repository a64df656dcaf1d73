#pragma once
// The screen types as bit flags; a screen may belong to several.
#include <cstdint>

enum class UIType : int32_t {
    None = 0,
    Menu = 1,
    Game = 2,
    Lose = 4,
    Win = 8,
    Settings = 16,
    Shop = 32,
    Pause = 64,
    RateTheGame = 128,
    // 256 is not assigned.
    DailyRewards = 512,
    Leaderboards = 1024,
    PerksShop = 2048,
    UpgradeShop = 4096,
    ResumeSavedGame = 8192,
    LevelSelectMenu = 16384,
    WheelOfFortuneSpin = 32768,
    // 65536 is not assigned.
    BackPack = 131072,
    BuyGems = 262144,
    NameInput = 524288,
};

constexpr UIType operator|(UIType a, UIType b) { return static_cast<UIType>(static_cast<int32_t>(a) | static_cast<int32_t>(b)); }
constexpr UIType operator&(UIType a, UIType b) { return static_cast<UIType>(static_cast<int32_t>(a) & static_cast<int32_t>(b)); }
constexpr UIType operator~(UIType a) { return static_cast<UIType>(~static_cast<int32_t>(a)); }
