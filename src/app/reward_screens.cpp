#include "app/reward_screens.h"

#include <string>

#include "audio/sfx_service.h"
#include "leaderboard/leader_board.h"
#include "leaderboard/leaderboard_screen.h"
#include "levels/open_screen_button.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "ui/ui_service.h"
#include "wheel/wheel_screen.h"

namespace app {

RewardScreensContent RewardScreensContent::Load() {
    RewardScreensContent c{WheelData::Load(), LeaderboardTuning::Load()};
    LeaderBoardsKeys::UsernamesDataBase();
    return c;
}

namespace {

eng::Object& FallbackButton(eng::Engine& e, eng::Object& parent, const char* name, const char* label, float x) {
    eng::Object& o = e.CreateObject(name, &parent);
    auto& r = eng::EnsureRect(o);
    r.SetAnchors({0.5f, 0}, {0.5f, 0});
    r.SetSizeDelta({320, 150});
    r.SetAnchoredPosition({x, 140});
    auto& i = o.AddComponent<eng::Image>();
    i.sprite = "button";
    i.shape = eng::ImageShape::RoundedPanel;
    i.color = {0.85f, 0.45f, 0.45f, 1};
    eng::Object& t = e.CreateObject("Text", &o);
    eng::EnsureRect(t).StretchToParent();
    auto& text = t.AddComponent<eng::Text>();
    text.text = label;
    text.fontSize = 44;
    text.alignment = eng::TextAnchor::MiddleCenter;
    text.raycastTarget = false;
    o.AddComponent<eng::Button>();
    return o;
}

}  // namespace

void AddRewardScreens(eng::Engine& e, const SceneUI& ui, const RewardScreensContent& content) {
    eng::Object* wheelButton = e.Find("WheelButton");
    eng::Object* boardButton = e.Find("LeaderboardButton");
    eng::Object* menu = e.Find("MainMenu");
    eng::Object& parent = menu ? *menu : *ui.canvas;
    if (!wheelButton) {
        wheelButton = &FallbackButton(e, parent, "WheelButton", "WHEEL", -200);
        wheelButton->GetComponent<eng::Button>()->onClick.AddListener(
            wheelButton, [s = eng::WeakRef<UIService>(ui.uiService)] {
                if (SFXService* sfx = SFXService::Instance()) sfx->Play("Click1");
                if (UIService* u = s.get()) u->LoadUIByType(UIType::WheelOfFortuneSpin);
            });
    }
    if (!boardButton) boardButton = &FallbackButton(e, parent, "LeaderboardButton", "RANKS", 200);
    // The leaderboard button asks for a name first, so it does not open the board
    // straight away as the menu's plain screen links do.
    if (auto* plain = boardButton->GetComponent<OpenScreenButton>()) e.Destroy(*plain);
    BuildWheelScreen(e, ui, content.wheel);
    BuildLeaderboardScreens(e, ui, content.leaderboard);
    MakeLeaderBoardButton(e, *boardButton, ui);
}

}  // namespace app
