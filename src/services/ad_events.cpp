/*
 * Ties a scene object to the manager's rewarded entry and turns its two events into a stored count
 * and a toast. Start leads to RegisterListeners after 0.2 s, which schedules the removal and then
 * the adding, so the listeners are attached about 0.6 s after Start. Both steps need an
 * AppLovinManager holding the rewarded entry, because the lookup throws without one. OnDestroy
 * undoes the attachment through the remembered entry.
 */
#include "services/ad_events.h"

#include <stdexcept>

#include "services/ad_feedback.h"
#include "services/app_lovin_manager.h"

namespace {
const char* const kRewardListener = "OnGetAdReward";
const char* const kDismissListener = "OnRewardAdDismissed";
}  // namespace

void AdEvents::Start() {
    Invoke("RegisterListeners", 0.2f, [this] { RegisterListeners(); });
}

void AdEvents::RegisterListeners() {
    Invoke("RemoveListeners", 0.2f, [this] { RemoveListeners(); });
    Invoke("AddListener", 0.4f, [this] { AddListener(); });
}

AppLovinAdData& AdEvents::RewardedEntry() const {
    AppLovinManager* manager = AppLovinManager::Instance();
    if (!manager) throw std::runtime_error("AdEvents: there is no AppLovinManager");
    return manager->GetAd(AdType::Rewarded, AdOccasion::Rewarded);
}

void AdEvents::RemoveListeners() {
    AppLovinAdData& ad = RewardedEntry();
    ad.OnGetAdReward.RemoveListener(this, kRewardListener);
    ad.OnRewardAdDismissed.RemoveListener(this, kDismissListener);
}

void AdEvents::AddListener() {
    AppLovinAdData& ad = RewardedEntry();
    ad.OnGetAdReward.AddListener(this, [this](RewardAdType t) { OnGetAdReward(t); }, kRewardListener);
    ad.OnRewardAdDismissed.AddListener(this, [this](RewardAdType t) { OnRewardAdDismissed(t); }, kDismissListener);
    // OnDestroy uses this weak reference instead of RewardedEntry, which would throw if the
    // manager were already gone. Before the first attachment it is empty and nothing is removed.
    attached_ = ad.weak_from_this();
}

// The entry outlives this scene: a listener left on it would call a removed object.
void AdEvents::OnDestroy() {
    if (auto ad = attached_.lock()) {
        ad->OnGetAdReward.RemoveAllListeners(this);
        ad->OnRewardAdDismissed.RemoveAllListeners(this);
    }
}

void AdEvents::OnGetAdReward(RewardAdType rewardAdType) {
    if (rewardAdType != RewardAdType::Regular) return;
    AdFeedback::AddWatchedAd();
}

void AdEvents::OnRewardAdDismissed(RewardAdType rewardAdType) {
    if (rewardAdType != RewardAdType::Regular) return;
    AdFeedback::PushToast(
        "Ad Closed too Early! Keep watching the ad to earn your reward! Wait for the 'Reward Granted' message before "
        "closing.");
}
