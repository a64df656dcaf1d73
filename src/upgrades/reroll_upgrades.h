#pragma once
// The redraw button of the level-up screen: for a rewarded advertisement the offer
// is dealt again. Its reward listener is attached as soon as it starts (the screen
// is only ever shown with game time frozen) and taken off when it is removed. It
// redraws on every reward of the rewarded entry, whatever the purpose.
#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"
#include "services/ad_types.h"
#include "ui/reward_ad_subscription.h"

class CardManager;

class RerollUpgrades : public eng::Behaviour {
public:
    eng::WeakRef<CardManager> cardManager;

    // Shows the rewarded advertisement with the purpose Regular; with none ready the
    // player is told by a toast.
    void Reroll();
    // Plays "LevelUp" and deals the offer again; logs `cards_rerolled`.
    void OnGetReward(RewardAdType rewardAdType);

    void RegisterListener();
    void RemoveListener();
    void AddListener();

protected:
    void Awake() override;  // binds Reroll to a Button on the same object
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    RewardAdSubscription reward_;
};
