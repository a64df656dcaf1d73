// The wheel and the leaderboard as a player reaches them: from the real menu scene,
// through the menu's own buttons, with the trusted time from a stand-in on 127.0.0.1.
#include <gtest/gtest.h>

#include <string>

#include "app/game_app.h"
#include "levels/level_loader.h"
#include "levels/level_manager.h"
#include "levels/scene_index.h"
#include "platform/core/object.h"
#include "platform/core/settings.h"
#include "platform/input/input_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "run/state_manager.h"
#include "services/time_manager.h"
#include "support/game_fixture.h"
#include "support/net_support.h"
#include "support/toast_texts.h"
#include "ui/toast.h"
#include "ui/toast_item.h"
#include "ui/toast_system.h"

namespace {

class RewardScreensMenuTest : public testing_support::GameTest {
protected:
    RewardScreensMenuTest() { Boot(); }
    std::string LastToast() { return testing_support::LastToastText(ToastSystem::Current()); }

};

TEST_F(RewardScreensMenuTest, TheMenusButtonsOpenTheWheelAndAskForANameBeforeTheBoard) {
    ASSERT_TRUE(Until([&] { return E().activeSceneIndex() == kMenuScene; }, 1.0));
    ASSERT_TRUE(Until(
        [&] {
            TimeManager* tm = E().FindObjectOfType<TimeManager>();
            // The first start's gift toasts (daily gems, the premium skin) take the
            // pointer over the top of the screen: a player waits for them to go.
            ToastSystem* toasts = ToastSystem::Current();
            return tm && tm->GetTime().has_value() && !LevelManager::Instance()->isCovered() && toasts &&
                   toasts->toastQueue.empty();
        },
        10.0));

    Click("WheelButton");
    ASSERT_TRUE(Shown("WheelScreen"));
    EXPECT_EQ(TextOf("SpinsAvailableText"), "1 SPIN AVAILABLE") << "the free spin of a first day";
    Click("WheelCloseButton");
    EXPECT_FALSE(Shown("WheelScreen"));

    EXPECT_EQ(TextOf("LeaderboardBestScore"), "Best: 0");
    Click("LeaderboardButton");
    EXPECT_EQ(LastToast(), "Please Enter your Name First");
    EXPECT_TRUE(Shown("NameInputScreen"));
    EXPECT_FALSE(Shown("LeaderboardScreen"));
}

}  // namespace
