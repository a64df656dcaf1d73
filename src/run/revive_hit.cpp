#include "run/revive_hit.h"

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "run/game_event_log.h"
#include "run/revive_manager.h"
#include "run/revive_tokens.h"
#include "run/state_manager.h"
#include "services/app_lovin_ad_data.h"
#include "ui/toast_system.h"

void ReviveHit::Awake() {
    if (auto* button = gameObject().GetComponent<eng::Button>()) button->onClick.AddListener(this, [this] { OnClick(); });
}

// Attached at once: an offer lasts 3 s of game time and an ad freezes game time, so
// listeners attached later on game time would miss the ad of the first offer.
void ReviveHit::Start() { RegisterListener(); }

void ReviveHit::RegisterListener() {
    RemoveListener();
    AddListener();
}

void ReviveHit::RemoveListener() { ads_.Detach(); }

void ReviveHit::AddListener() {
    ads_.Attach(
        this, "ReviveHit", [this](RewardAdType t) { OnGetReward(t); }, [this](RewardAdType t) { OnDismiss(t); },
        [this] { OnDisplayFailed(); });
}

void ReviveHit::OnDestroy() { ads_.Detach(); }

ReviveManager* ReviveHit::Panel() const {
    if (ReviveManager* m = reviveManager.get()) return m;
    return gameObject().GetComponentInParent<ReviveManager>(/*includeInactive=*/true);
}

void ReviveHit::OnClick() {
    StateManager* run = StateManager::Instance();
    // One press, one revive: a second press finds the choice already made.
    if (!run || run->reviveState != ReviveState::WaitForUser) return;
    const int tokens = ReviveTokens::Count();
    if (tokens <= 0) {
        if (!ads_.attached()) RegisterListener();
        AppLovinAdData* ad = RewardAdSubscription::RewardedEntry();
        // Waiting for an ad that never shows would hold the run for ever.
        if (!ad || !ad->IsAdReady() || !ads_.attached()) {
            ToastSystem::PushToCurrentScene("No ad is ready yet. Try again in a moment.");
            return;
        }
        run->reviveState = ReviveState::WaitForAdComplete;
        ad->ShowRewardAd(RewardAdType::Regular);
        return;
    }
    ReviveTokens::Store(tokens - 1);  // a refused write throws here: no token spent, no revive
    run->reviveState = ReviveState::Revive;
    GameEventLog::Emit("revive_taken", {{"by", "token"}, {"tokens", tokens - 1}});
}

void ReviveHit::OnGetReward(RewardAdType purpose) {
    StateManager* run = StateManager::Instance();
    if (purpose != RewardAdType::Regular || !run || run->reviveState != ReviveState::WaitForAdComplete) return;
    run->reviveState = ReviveState::Revive;
    GameEventLog::Emit("revive_taken", {{"by", "ad"}});
}

void ReviveHit::OnDismiss(RewardAdType purpose) {
    StateManager* run = StateManager::Instance();
    if (purpose != RewardAdType::Regular || !run || run->reviveState != ReviveState::WaitForAdComplete) return;
    run->reviveState = ReviveState::Canceled;
    GameEventLog::Emit("revive_declined", {{"reason", "ad_closed"}});
}

void ReviveHit::OnDisplayFailed() {
    StateManager* run = StateManager::Instance();
    if (!run || run->reviveState != ReviveState::WaitForAdComplete) return;
    ReviveManager* panel = Panel();
    if (panel && panel->counting()) {
        run->reviveState = ReviveState::WaitForUser;
        return;
    }
    run->reviveState = ReviveState::Canceled;
    GameEventLog::Emit("revive_declined", {{"reason", "ad_failed"}});
}
