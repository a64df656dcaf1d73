#pragma once
// Counts the rewarded ads watched for the purpose Regular (the currency of outfits
// priced in ads) and tells the player when such an ad was closed too early.
// One per scene where it is placed; it listens on the rewarded entry's events.
#include <memory>

#include "platform/core/behaviour.h"
#include "services/ad_types.h"

class AppLovinAdData;

class AdEvents : public eng::Behaviour {
public:
    // Removes, then adds this object's listeners (0.2 s and 0.4 s later), so that
    // they are attached once however often this runs.
    void RegisterListeners();
    void RemoveListeners();
    void AddListener();

    void OnGetAdReward(RewardAdType rewardAdType);
    void OnRewardAdDismissed(RewardAdType rewardAdType);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    AppLovinAdData& RewardedEntry() const;

    std::weak_ptr<AppLovinAdData> attached_;  // the entry our listeners are on
};
