#include "app/reward_screens.h"

#include <stdexcept>

#include "leaderboard/leader_board.h"
#include "leaderboard/leaderboard_screen.h"
#include "levels/open_screen_button.h"
#include "platform/core/object.h"
#include "wheel/wheel_screen.h"

namespace app {

RewardScreensContent RewardScreensContent::Load() {
    RewardScreensContent c{WheelData::Load(), LeaderboardTuning::Load()};
    // The result is dropped: the call is here so that bad nicknames show at start-up and not when
    // the board first needs them.
    LeaderBoardsKeys::UsernamesDataBase();
    return c;
}

void AddRewardScreens(eng::Engine& e, const SceneUI& ui, const RewardScreensContent& content) {
    // The menu's screen links (levels/menu_screen.cpp) open both screens.
    eng::Object* boardButton = e.Find("LeaderboardButton");
    if (!e.Find("WheelButton") || !boardButton)
        throw std::logic_error("the menu has no WheelButton or LeaderboardButton to open its reward screens");
    // The leaderboard button asks for a name first, so it does not open the board
    // straight away as the menu's plain screen links do.
    if (auto* plain = boardButton->GetComponent<OpenScreenButton>()) e.Destroy(*plain);
    BuildWheelScreen(e, ui, content.wheel);
    BuildLeaderboardScreens(e, ui, content.leaderboard);
    MakeLeaderBoardButton(e, *boardButton, ui);
}

}  // namespace app
