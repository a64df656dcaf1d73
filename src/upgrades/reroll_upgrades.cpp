#include "upgrades/reroll_upgrades.h"

#include "audio/sfx_service.h"
#include "platform/ui/button.h"
#include "run/game_event_log.h"
#include "services/app_lovin_ad_data.h"
#include "ui/toast_system.h"
#include "upgrades/card_manager.h"

void RerollUpgrades::Awake() {
    if (auto* button = gameObject().GetComponent<eng::Button>()) button->onClick.AddListener(this, [this] { Reroll(); });
}

// The screen is shown only with game time frozen, so a listener attached on game
// time would never be there for the first level-up: attach at once.
void RerollUpgrades::Start() { RegisterListener(); }

void RerollUpgrades::OnEnable() {
    // The ad manager may have come after us (start-up order); try again on each showing.
    if (hasStarted() && !reward_.attached()) RegisterListener();
}

void RerollUpgrades::RegisterListener() {
    RemoveListener();
    AddListener();
}

void RerollUpgrades::RemoveListener() { reward_.Detach(); }

void RerollUpgrades::AddListener() {
    reward_.Attach(this, "RerollUpgrades", [this](RewardAdType t) { OnGetReward(t); });
}

void RerollUpgrades::OnDestroy() { reward_.Detach(); }

void RerollUpgrades::Reroll() {
    AppLovinAdData* entry = RewardAdSubscription::RewardedEntry();
    if (!entry || !entry->IsAdReady()) {
        ToastSystem::PushToCurrentScene("No ad is ready yet. Try again in a moment.");
        return;
    }
    entry->ShowRewardAd(RewardAdType::Regular);
}

void RerollUpgrades::OnGetReward(RewardAdType rewardAdType) {
    if (SFXService* sfx = SFXService::Instance()) sfx->Play("LevelUp");
    GameEventLog::Emit("cards_rerolled", {{"purpose", ToString(rewardAdType)}});
    if (CardManager* manager = cardManager.get()) manager->GetRandomCards();
}
