#pragma once
// One component's listeners on the rewarded advertisement entry (type Rewarded,
// occasion Rewarded), attached at once and exactly once: Attach removes this
// owner's earlier listeners before adding, and Detach (or the destructor) takes
// them off, since the entry outlives every scene. The screens that offer an ad
// (the revive, the card reroll) attach as soon as they start, so an ad watched while
// game time is frozen is still heard.
#include <functional>
#include <memory>
#include <string>

#include "services/ad_types.h"

class AppLovinAdData;
namespace eng {
class AdSdk;
}

class RewardAdSubscription {
public:
    using Listener = std::function<void(RewardAdType)>;

    RewardAdSubscription() = default;
    RewardAdSubscription(const RewardAdSubscription&) = delete;
    RewardAdSubscription& operator=(const RewardAdSubscription&) = delete;
    ~RewardAdSubscription() { Detach(); }

    // Listens for rewards (and, when given, early closes and display failures of the
    // entry's ad unit). False when the game has no ad manager or no rewarded entry:
    // `who` names the caller in the warning, logged once per subscription.
    bool Attach(const void* owner, const std::string& who, Listener onReward, Listener onDismiss = {},
                std::function<void()> onDisplayFailed = {});
    void Detach();
    bool attached() const;

    // The rewarded entry of the running game, or nullptr.
    static AppLovinAdData* RewardedEntry();

private:
    std::weak_ptr<AppLovinAdData> entry_;
    std::weak_ptr<eng::AdSdk> sdk_;  // the SDK whose display failures we listen to
    const void* owner_ = nullptr;
    bool warned_ = false;
};
