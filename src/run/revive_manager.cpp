/*
 * Runs the timed revive offer. Activation starts the countdown routine, Update drains the ring and
 * swaps the controls, and the StateManager's reviveState, shared with the revive button, records
 * the outcome. Countdown and Decline cancel only while that state is WaitForUser, so an earlier
 * choice stands.
 */
#include "run/revive_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/sfx_service.h"

#include "platform/core/object.h"
#include "run/game_event_log.h"
#include "run/revive_tokens.h"
#include "run/state_manager.h"

void ReviveManager::OnEnable() { StartCountdown(); }

void ReviveManager::OnDisable() { counting_ = false; }  // the routine ends with the activation

void ReviveManager::StartCountdown() {
    counter = kCountdownSeconds;
    ShowOfferControls(true);
    StartRoutine(Countdown());
    const int tokens = ReviveTokens::Count();
    if (eng::Text* key = ReviveKeyText.get()) key->text = fmt::format("x{}", tokens);
    if (eng::Object* icon = adsIcon.get()) icon->SetActive(tokens <= 0);
    GameEventLog::Emit("revive_offered", {{"tokens", tokens}});
}

void ReviveManager::ShowCounter() {
    if (eng::Text* t = txt.get()) t->text = std::to_string(counter);
}

int ReviveManager::litRingTicks() const {
    if (!counting_) return 0;
    const float left = std::clamp(1.0f - elapsed_ / static_cast<float>(kCountdownSeconds), 0.0f, 1.0f);
    // After 1 s, two thirds are left and 16 of 24 marks stay lit; after 1.2 s, 14.4 rounds up to
    // 15. The small subtraction keeps float error just above a whole number from lighting one mark
    // too many.
    return static_cast<int>(std::ceil(left * static_cast<float>(kRingTicks) - 1e-4f));
}

void ReviveManager::ShowRing() {
    const int lit = litRingTicks();
    for (size_t i = 0; i < ringTicks.size(); ++i)
        if (eng::Image* tick = ringTicks[i].get(); tick && tick->enabled() != (static_cast<int>(i) < lit))
            tick->SetEnabled(static_cast<int>(i) < lit);
}

eng::Task<> ReviveManager::Countdown() {
    counting_ = true;
    elapsed_ = 0.0f;
    counter = kCountdownSeconds;
    ShowCounter();
    ShowRing();
    if (SFXService* sfx = SFXService::Instance()) sfx->Play("CountDown");
    while (counter > 0) {
        co_await eng::WaitForSeconds{1.0f};
        --counter;
        if (eng::ClipAnimation* a = numberAnim.get()) a->Play();
        ShowCounter();
        // The tick sounds at 3, 2 and 1; reaching 0 is silent.
        if (counter > 0)
            if (SFXService* sfx = SFXService::Instance()) sfx->Play("CountDown");
    }
    // Cleared before the choice is examined: an ad that fails to show from here on cancels the
    // offer instead of reopening it.
    counting_ = false;
    // A choice made meanwhile (a token, an ad on screen) is not overruled.
    StateManager* run = StateManager::Instance();
    if (run && run->reviveState == ReviveState::WaitForUser) {
        run->reviveState = ReviveState::Canceled;
        GameEventLog::Emit("revive_declined", {{"reason", "countdown"}});
    }
    if (eng::ClipAnimation* a = anim.get()) a->Play();
}

void ReviveManager::Decline() {
    StateManager* run = StateManager::Instance();
    // A decline during an ad is ignored, as the state is then WaitForAdComplete.
    if (!run || run->reviveState != ReviveState::WaitForUser) return;
    run->reviveState = ReviveState::Canceled;
    GameEventLog::Emit("revive_declined", {{"reason", "declined"}});
}

void ReviveManager::Update() {
    if (counting_) {
        elapsed_ += eng::Time::deltaTime();
        ShowRing();
    }
    StateManager* run = StateManager::Instance();
    if (!run) return;
    // Polled each frame because the revive button can also cancel the offer.
    const bool over = run->gameIsOver || run->reviveState == ReviveState::Canceled;
    if (over) ShowOfferControls(false);
}

void ReviveManager::ShowOfferControls(bool offerOpen) {
    // Update calls this every frame once the offer is over, so objects already in the wanted state
    // are left alone.
    if (eng::Object* c = reviveControls.get(); c && c->activeSelf() != offerOpen) c->SetActive(offerOpen);
    if (eng::Object* c = endControls.get(); c && c->activeSelf() == offerOpen) c->SetActive(!offerOpen);
}
