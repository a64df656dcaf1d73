/*
 * Runs one rewarded-ad offer. ShowAd starts the ad with a purpose derived from rewardType, and the
 * reward and dismissal callbacks compare that purpose with their own before acting. Enabling the
 * object reopens the offer and attaches the callbacks; disabling or destroying it detaches them. A
 * payout changes the run's hit points or coins, logs an event and shows a toast.
 */
#include "shop/gun_shop_rewards.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "persistence/stored_counter.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "run/game_event_log.h"
#include "run/state_manager.h"
#include "services/app_lovin_ad_data.h"
#include "ui/toast_system.h"

RewardAdType GunShopRewards::ToRewardAdType(GunShopRewardType type) {
    switch (type) {
        case GunShopRewardType::Coin: return RewardAdType::GunShopRewardsCoin;
        case GunShopRewardType::Health: return RewardAdType::GunShopRewardsHealth;
    }
    // Reached only for a value outside the enumerators, since both of them return above.
    return RewardAdType::None;
}

void GunShopRewards::Awake() {
    if (auto* button = gameObject().GetComponent<eng::Button>()) button->onClick.AddListener(this, [this] { ShowAd(); });
}

void GunShopRewards::Start() { isRewarded = false; }

void GunShopRewards::OnEnable() {
    isRewarded = false;
    // Attached at once: the screen is only shown with game time frozen.
    reward_.Attach(
        this, "GunShopRewards", [this](RewardAdType t) { OnReceivedAdsReward(t); },
        [this](RewardAdType t) { OnDismissedAdReward(t); });
}

void GunShopRewards::OnDisable() { reward_.Detach(); }

void GunShopRewards::OnDestroy() { reward_.Detach(); }

StateManager* GunShopRewards::Run() {
    if (!stateManager) stateManager = StateManager::Instance();
    return stateManager.get();
}

void GunShopRewards::Toast(const char* text) {
    // A set toastManager takes precedence over the current toasts. With neither present the
    // message is dropped, so callers need no check.
    if (ToastSystem* toasts = toastManager ? toastManager.get() : ToastSystem::Current())
        toasts->PushToast(text);
}

void GunShopRewards::ShowAd() {
    // Checked before the ad is requested, so a player is not shown an ad for an offer that has
    // already paid.
    if (isRewarded) {
        Toast(kAlreadyReceived);
        return;
    }
    AppLovinAdData* entry = RewardAdSubscription::RewardedEntry();
    if (!entry || !entry->IsAdReady()) {
        Toast(kNoAdReady);
        return;
    }
    entry->ShowRewardAd(ToRewardAdType(rewardType));
}

void GunShopRewards::OnDismissedAdReward(RewardAdType purpose) {
    if (purpose == ToRewardAdType(rewardType)) Toast(kClosedEarly);
}

void GunShopRewards::OnReceivedAdsReward(RewardAdType purpose) {
    // The coin and health offers listen for the same kind of event, so without this test a coin ad
    // would also restore health.
    if (purpose != ToRewardAdType(rewardType)) return;
    isRewarded = true;
    StateManager* run = Run();
    if (!run) {
        eng::Log::Errorf("GunShopRewards on '{}': the scene has no run to reward", gameObject().name());
        return;
    }
    if (rewardType == GunShopRewardType::Health) {
        // Uses the final maximum, so the hero is filled to the current limit whatever the hit
        // points were before.
        run->SetHp(run->MaxHP.finalValue);
        GameEventLog::Emit("gun_shop_offer_taken", {{"offer", "health"}, {"hp", run->HP}});
        Toast(kHealthRestored);
    } else {
        // Saturates instead of overflowing: a balance never wraps round to a negative one.
        run->Coins = StoredCounter::Saturate(run->Coins, run->Coins);
        // Sent after the coins are stored, with the new total: 150 coins are announced as 300.
        // GunShopScreen listens to this to update its counter and what the gun cards show as
        // affordable.
        run->onCoinCollected.Invoke(run->Coins);
        GameEventLog::Emit("gun_shop_offer_taken", {{"offer", "coin"}, {"coins", run->Coins}});
        Toast(kCoinsDoubled);
    }
}
