#pragma once
// The menu's leaderboard screens, hidden until opened: "LeaderboardScreen"
// (UIType Leaderboards; rows "TopPlayerRow_<k>" and "PlayerRow_<k>", each with
// "Rank", "Name", "Score"; "LeaderboardCloseButton") and "NameInputScreen" (UIType
// NameInput; "NameInputField", "NameSubmitButton", "NameCloseButton").
#include "leaderboard/leaderboard_data.h"
#include "platform/core/engine.h"
#include "ui/scene_ui.h"

class LeaderBoard;
class LeaderBoardButton;

LeaderBoard& BuildLeaderboardScreens(eng::Engine& engine, const SceneUI& ui, const LeaderboardTuning& tuning);

// Makes `button` (an object with an eng::Button) the menu's leaderboard button; its
// best-score label is a new child "LeaderboardBestScore".
LeaderBoardButton& MakeLeaderBoardButton(eng::Engine& engine, eng::Object& button, const SceneUI& ui);
