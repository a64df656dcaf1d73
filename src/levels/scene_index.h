#pragma once
// The scenes' build indexes, as the engine loads them (app::RegisterScenes).
inline constexpr int kStartupScene = 0;
inline constexpr int kMenuScene = 1;
inline constexpr int kLevelScene = 2;
