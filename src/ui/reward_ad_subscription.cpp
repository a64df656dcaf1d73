/*
 * Connects one owner's callbacks to the rewarded ad entry and, where there is an ad SDK, to its
 * display failures. Attach clears the earlier listeners, looks up the entry and registers under
 * the owner and a fixed key; Detach removes by the same pair. Entry and SDK are held weakly, so
 * either may disappear first.
 */
#include "ui/reward_ad_subscription.h"

#include "platform/ads/advertising.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "services/app_lovin_manager.h"

namespace {
const char* const kReward = "OnGetReward";
const char* const kDismiss = "OnDismiss";
const char* const kDisplayFailed = "OnDisplayFailed";
}  // namespace

AppLovinAdData* RewardAdSubscription::RewardedEntry() {
    AppLovinManager* manager = AppLovinManager::Instance();
    if (!manager) return nullptr;
    try {
        // A lookup that throws counts as having no entry, so callers have just the null case to
        // handle.
        return &manager->GetAd(AdType::Rewarded, AdOccasion::Rewarded);
    } catch (const std::exception&) {
        return nullptr;
    }
}

bool RewardAdSubscription::Attach(const void* owner, const std::string& who, Listener onReward, Listener onDismiss,
                                  std::function<void()> onDisplayFailed) {
    // This runs before owner_ changes, since Detach removes listeners under the old owner. It also
    // precedes the lookup, so a failed Attach leaves nothing attached.
    Detach();
    AppLovinAdData* entry = RewardedEntry();
    if (!entry) {
        if (!warned_) eng::Log::Warningf("{}: there is no rewarded ad entry; its ad rewards are not heard", who);
        warned_ = true;
        return false;
    }
    owner_ = owner;
    entry->OnGetAdReward.AddListener(owner, std::move(onReward), kReward);
    if (onDismiss) entry->OnRewardAdDismissed.AddListener(owner, std::move(onDismiss), kDismiss);
    entry_ = entry->weak_from_this();
    eng::Engine* engine = eng::Engine::CurrentOrNull();
    eng::Advertising* ads = engine ? eng::Advertising::Of(*engine) : nullptr;
    // Without an engine or ad service this step is skipped and Attach still succeeds, with rewards
    // and dismissals heard.
    if (onDisplayFailed && ads) {
        ads->sdk().rewardedCallbacks.onAdDisplayFailed.AddListener(
            owner,
            [entryRef = entry_, fn = std::move(onDisplayFailed)](const std::string& unit, const eng::AdErrorInfo&,
                                                                 const eng::AdInfo&) {
                auto e = entryRef.lock();
                // The SDK reports failures by ad unit, so one for unit "A" is ignored while the
                // entry's current unit is "B".
                if (e && unit == e->GetCurrentAdID()) fn();
            },
            kDisplayFailed);
        sdk_ = ads->sdkHandle();
    }
    return true;
}

void RewardAdSubscription::Detach() {
    if (auto entry = entry_.lock()) {
        entry->OnGetAdReward.RemoveListener(owner_, kReward);
        entry->OnRewardAdDismissed.RemoveListener(owner_, kDismiss);
    }
    // sdk_ is set when the failure listener is added; otherwise the lock yields null and there is
    // nothing to remove.
    if (auto sdk = sdk_.lock()) sdk->rewardedCallbacks.onAdDisplayFailed.RemoveListener(owner_, kDisplayFailed);
    entry_.reset();
    sdk_.reset();
}

// Looks at the entry alone, so it also turns false when the entry is destroyed without a Detach.
bool RewardAdSubscription::attached() const { return !entry_.expired(); }
