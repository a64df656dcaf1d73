/*
 * Runs the timed revive offer and mirrors its outcome on screen. Activation starts a routine that
 * counts down on game time, while Update watches the shared reviveState of StateManager. The offer
 * may be cancelled here only while that state is WaitForUser; StateManager then reacts to Canceled
 * by settling the loss.
 */
#include "run/revive_manager.h"

#include <fmt/format.h>

#include <string>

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

eng::Task<> ReviveManager::Countdown() {
    counting_ = true;
    counter = kCountdownSeconds;
    ShowCounter();
    while (counter > 0) {
        co_await eng::WaitForSeconds{1.0f};
        --counter;
        if (eng::ClipAnimation* a = numberAnim.get()) a->Play();
        ShowCounter();
    }
    // Cleared before the state is examined: an ad that fails to show later finds counting() false
    // and cancels the offer, as no countdown is left to do so.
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
    if (!run || run->reviveState != ReviveState::WaitForUser) return;
    run->reviveState = ReviveState::Canceled;
    GameEventLog::Emit("revive_declined", {{"reason", "declined"}});
}

void ReviveManager::Update() {
    StateManager* run = StateManager::Instance();
    if (!run) return;
    // Canceled lasts only until StateManager's next update, where FinalLose resets it to
    // NotStarted, so gameIsOver is tested as well.
    const bool over = run->gameIsOver || run->reviveState == ReviveState::Canceled;
    if (over) ShowOfferControls(false);
}

void ReviveManager::ShowOfferControls(bool offerOpen) {
    if (eng::Object* c = reviveControls.get(); c && c->activeSelf() != offerOpen) c->SetActive(offerOpen);
    // Opposite test to the line above: with offerOpen false, inactive end controls match and are
    // switched on.
    if (eng::Object* c = endControls.get(); c && c->activeSelf() == offerOpen) c->SetActive(!offerOpen);
}
