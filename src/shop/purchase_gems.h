#pragma once
// The get-more-gems dialog (screen type BuyGems): a rewarded advertisement watched to
// its end adds `rewardAdGemsAmount` gems and closes the dialog; one closed early says
// why nothing was given and closes it too. Only showings of the purpose PurchaseGems
// count here (a wheel spin's ad changes nothing). The listeners are attached once, as
// soon as the dialog's object starts, and taken off when it goes (the ad entry
// outlives the scene).
#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/weak_ref.h"
#include "services/ad_types.h"
#include "ui/reward_ad_subscription.h"

class ToastSystem;
class UIService;
struct SceneUI;

class PurchaseGems : public eng::Behaviour {
public:
    static constexpr int rewardAdGemsAmount = 300;
    static constexpr const char* kClosedEarly =
        "Ad Closed too Early! Keep watching the ad to earn your reward! Wait for the 'Reward Granted' message before "
        "closing.";
    static constexpr const char* kNoAd = "No ad is ready yet. Try again in a moment.";

    eng::WeakRef<UIService> uiService;
    eng::WeakRef<ToastSystem> toastManager;

    void Display();
    void Hide();
    void ShowRewardAd();
    void OnReceivedAdsReward(RewardAdType purpose);
    void OnFailedAdsReward(RewardAdType purpose);

    // The dialog under the scene's canvas, registered with its UIService (hidden);
    // controls "WatchAdForGemsButton" and "BuyGemsCloseButton".
    static PurchaseGems& Build(eng::Engine& engine, const SceneUI& ui);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    ToastSystem* Toasts();
    RewardAdSubscription reward_;
};
