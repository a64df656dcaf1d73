#pragma once
// The wheel screen's ad button: a watched rewarded ad (purpose PurchaseSpins) earns
// one spin, stored at once; an ad closed early earns nothing and says so.
#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"
#include "services/ad_types.h"
#include "ui/reward_ad_subscription.h"

class ToastSystem;
class WheelOfFortuneManager;

class PurchaseSpin : public eng::Behaviour {
public:
    static constexpr const char* kSpinAddedToast = "Spin Added. Wish you luck! \U0001F600";
    static constexpr const char* kClosedEarlyToast = "Ad Closed too Early! Keep watching the ad to earn your spin!";
    static constexpr const char* kNoAdToast = "No ad is ready yet. Try again in a moment.";

    eng::WeakRef<WheelOfFortuneManager> spinManager;
    eng::WeakRef<ToastSystem> toastManager;

    // The button: shows the rewarded ad for a spin, or says that none is ready.
    void Purchase();
    void OnGetReward(RewardAdType rewardAdType);
    void OnRewardDismissed(RewardAdType rewardAdType);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Toast(const char* text);
    RewardAdSubscription ads_;
};
