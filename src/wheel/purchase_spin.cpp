#include "wheel/purchase_spin.h"

#include <cstdint>

#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "services/app_lovin_ad_data.h"
#include "ui/toast_system.h"
#include "wheel/wheel_of_fortune_manager.h"

void PurchaseSpin::Awake() {
    if (auto* button = gameObject().GetComponent<eng::Button>()) button->onClick.AddListener(this, [this] { Purchase(); });
}

// Attached at once rather than a second later: an ad freezes game time, and a press
// in the first second must still be heard.
void PurchaseSpin::Start() {
    ads_.Attach(
        this, "PurchaseSpin", [this](RewardAdType t) { OnGetReward(t); }, [this](RewardAdType t) { OnRewardDismissed(t); });
}

void PurchaseSpin::OnDestroy() { ads_.Detach(); }

void PurchaseSpin::Toast(const char* text) {
    if (ToastSystem* t = toastManager ? toastManager.get() : ToastSystem::Current()) t->PushToast(text);
}

void PurchaseSpin::Purchase() {
    if (!ads_.attached()) Start();
    AppLovinAdData* ad = RewardAdSubscription::RewardedEntry();
    if (!ad || !ad->IsAdReady() || !ads_.attached()) {
        Toast(kNoAdToast);
        return;
    }
    ad->ShowRewardAd(RewardAdType::PurchaseSpins);
}

void PurchaseSpin::OnGetReward(RewardAdType rewardAdType) {
    if (rewardAdType != RewardAdType::PurchaseSpins) return;
    PurchasedSpins::Add(1);  // a damaged count throws: nothing is written over it
    Toast(kSpinAddedToast);
    if (WheelOfFortuneManager* m = spinManager.get()) m->UpdateData();
}

void PurchaseSpin::OnRewardDismissed(RewardAdType rewardAdType) {
    if (rewardAdType != RewardAdType::PurchaseSpins) return;
    Toast(kClosedEarlyToast);
}
