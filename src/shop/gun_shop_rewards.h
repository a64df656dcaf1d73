#pragma once
// One advertisement offer of the between-waves screen: watching a rewarded ad
// doubles the run's coins (Coin) or restores the hero's hit points (Health). Each
// offer pays at most once per opening of the screen; an early close pays nothing
// and leaves the offer open. Only rewards of the offer's own purpose count.
//
// The listeners on the rewarded entry are attached while the offer is shown and
// taken off when it is hidden (the entry outlives the scene).
#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"
#include "services/ad_types.h"
#include "ui/reward_ad_subscription.h"

class StateManager;
class ToastSystem;

enum class GunShopRewardType : int32_t { Coin = 0, Health = 1 };

class GunShopRewards : public eng::Behaviour {
public:
    static constexpr const char* kAlreadyReceived = "you already received this reward!";
    static constexpr const char* kClosedEarly = "Ad Closed too Early! Keep watching the ad to earn your reward!";
    static constexpr const char* kHealthRestored = "you health is restored!";
    static constexpr const char* kCoinsDoubled = "you coins get doubled!";
    static constexpr const char* kNoAdReady = "No ad is ready yet. Try again in a moment.";

    GunShopRewardType rewardType = GunShopRewardType::Coin;
    eng::WeakRef<StateManager> stateManager;  // StateManager::Instance() when unset
    eng::WeakRef<ToastSystem> toastManager;   // the scene's toasts when unset
    bool isRewarded = false;                  // paid out since the screen last opened

    // Coin -> GunShopRewardsCoin, Health -> GunShopRewardsHealth, anything else None.
    static RewardAdType ToRewardAdType(GunShopRewardType type);

    // The offer's button: the rewarded ad with this offer's purpose, unless it has paid.
    void ShowAd();
    void OnReceivedAdsReward(RewardAdType purpose);
    void OnDismissedAdReward(RewardAdType purpose);

protected:
    void Awake() override;  // binds ShowAd to a Button on the same object
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Toast(const char* text);
    StateManager* Run();
    RewardAdSubscription reward_;
};
