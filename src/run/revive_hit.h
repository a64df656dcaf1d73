#pragma once
// The revive button: spends a free-revive token, or with none shows a rewarded
// advertisement whose result decides. One press, one revive: it acts only while the
// offer waits for the player. Its advertisement listeners are attached as soon as
// it starts and stay until it is removed, so an ad watched during any offer is heard.
#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"
#include "services/ad_types.h"
#include "ui/reward_ad_subscription.h"

class ReviveManager;

class ReviveHit : public eng::Behaviour {
public:
    // The countdown panel, asked whether the offer is still counting when an ad fails
    // to show; its parent's ReviveManager when empty.
    eng::WeakRef<ReviveManager> reviveManager;

    void OnClick();
    void OnGetReward(RewardAdType purpose);
    void OnDismiss(RewardAdType purpose);
    // The advertisement could not be shown: the offer goes on while it still counts.
    void OnDisplayFailed();

    void RegisterListener();
    void RemoveListener();
    void AddListener();

protected:
    void Awake() override;  // binds OnClick to a Button on the same object
    void Start() override;
    void OnDestroy() override;

private:
    ReviveManager* Panel() const;
    RewardAdSubscription ads_;
};
