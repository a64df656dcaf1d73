/*
 * Checks what a player sees and can click while a desktop ad is up. The constructor registers the
 * provider with the engine, creates the panel and loads one rewarded ad, so a test can show it at
 * once. Tests then advance time, click, and compare the panel's texts with the recorded reward and
 * hidden callbacks.
 */
#include "platform/ads/ad_panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ads/advertising.h"
#include "platform/ads/desktop_ad_provider.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "support/ui_fixture.h"

namespace {

// The desktop provider with its panel on the 1080 × 1920 test screen.
class AdPanelTest : public testing_support::UITest {
protected:
    AdPanelTest() {
        eng::DesktopAdProvider::Options o;
        o.fillRate = 1.0f;
        o.loadDelay = 0.1f;
        o.duration = 3.0f;
        auto p = std::make_shared<eng::DesktopAdProvider>(o);
        // p ends with the constructor, so this pointer relies on the Advertising system holding
        // the provider.
        provider = p.get();
        E().AddSystem<eng::Advertising>(E(), p);
        panel = eng::AdPanel::Create(E()).GetComponent<eng::AdPanel>();
        auto& cb = provider->rewardedCallbacks;
        cb.onAdReceivedReward.AddListener(this, [this](const std::string&, const eng::AdReward&, const eng::AdInfo&) {
            calls.push_back("reward");
        });
        cb.onAdHidden.AddListener(this, [this](const std::string&, const eng::AdInfo&) { calls.push_back("hidden"); });
        provider->Initialize();
        Frame();
        provider->LoadRewardedAd("u");
        // Longer than the load delay of 0.1 s, so the ad is ready when the test body starts.
        Seconds(0.2);
    }
    eng::Vector2 CloseControl() { return eng::EnsureRect(panel->closeButton->gameObject()).worldRect().center(); }
    bool Showing() { return panel->screen->activeSelf(); }

    eng::DesktopAdProvider* provider = nullptr;
    eng::AdPanel* panel = nullptr;
    std::vector<std::string> calls;
};

TEST_F(AdPanelTest, ShowsTheCountdownThenRewardGrantedAndClosesOnTheControl) {
    EXPECT_FALSE(Showing());
    // Game time stands still, so the countdown has to run on unscaled time.
    E().SetTimeScale(0.0f);
    provider->ShowRewardedAd("u");
    Frame();
    ASSERT_TRUE(Showing());
    EXPECT_EQ(panel->title->text, "Rewarded advertisement");
    EXPECT_EQ(panel->countdown->text, "Reward in 3 s");
    Seconds(1.5);
    // About 1.5 s of the 3 are left, and the panel rounds up to 2.
    EXPECT_EQ(panel->countdown->text, "Reward in 2 s");
    Seconds(1.6);
    EXPECT_EQ(panel->countdown->text, "Reward Granted");
    // The reward comes with the end of the countdown, while hidden waits for the close control.
    EXPECT_EQ(calls, std::vector<std::string>{"reward"});
    Click(CloseControl());
    Frame();
    EXPECT_FALSE(Showing());
    EXPECT_EQ(calls, (std::vector<std::string>{"reward", "hidden"}));
}

TEST_F(AdPanelTest, ClosingEarlyEarnsNothingAndTheBackdropShieldsTheGame) {
    // A game button right under the ad's title.
    eng::Canvas& game = MakeCanvas("Game");
    eng::Object& box = MakeBox("GameButton", game.gameObject(), 340, 1100, 400, 200);
    int gameClicks = 0;
    box.AddComponent<eng::Button>().onClick.AddListener(this, [&] { ++gameClicks; });

    provider->ShowRewardedAd("u");
    Frame();
    Click({540, 1200});
    EXPECT_EQ(gameClicks, 0) << "the ad covers the screen";
    Click(CloseControl());
    // Runs past the 3 s countdown to show that no reward follows an early close.
    Seconds(4.0);
    EXPECT_EQ(calls, std::vector<std::string>{"hidden"});
    EXPECT_FALSE(Showing());
    // The same point now hits the button, so the earlier miss was due to the ad and not to a wrong
    // position.
    Click({540, 1200});
    EXPECT_EQ(gameClicks, 1);
}

}  // namespace
