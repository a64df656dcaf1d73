#pragma once
// Refreshes the shop's item buttons and the upgrade buttons after a rewarded
// advertisement of the purpose Regular, so the "ADS n/m" labels show the new count.
// Its listener is attached once, as soon as it starts (a reward watched in the
// first seconds of the menu is heard too); the refresh waits for the frame's
// LateUpdate, after every listener of the reward (the ad layer's count among them)
// has run.
#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"
#include "services/ad_types.h"
#include "ui/reward_ad_subscription.h"

class ShopManager;

class ShopButtonUpdateAfterAdReward : public eng::Behaviour {
public:
    eng::WeakRef<ShopManager> shopManager;  // the scene's shop when not set

    void OnReward(RewardAdType type);

protected:
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    RewardAdSubscription reward_;
    bool pending_ = false;
};
