#pragma once
// The menu's wheel and leaderboard screens, wired to the menu's "WheelButton" and
// "LeaderboardButton".
#include <memory>

#include "leaderboard/leaderboard_data.h"
#include "platform/core/engine.h"
#include "ui/scene_ui.h"
#include "wheel/wheel_data.h"

namespace app {

struct RewardScreensContent {
    WheelData wheel;
    LeaderboardTuning leaderboard;
    // Read and checked at once (the nicknames too): a bad file stops the start.
    static RewardScreensContent Load();
};

void AddRewardScreens(eng::Engine& engine, const SceneUI& ui, const RewardScreensContent& content);

}  // namespace app
