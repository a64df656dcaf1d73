#pragma once
// The revive offer's modal on the lose screen. Each time it becomes active it counts
// 3, 2, 1, 0 on game time (a tick sound each second, a ring of marks that runs out
// with the time left) and shows the free-revive tokens ("x2"), with the
// advertisement marker when there is none. When the countdown ends and the
// player has not chosen, the offer is cancelled (the run then ends).
//
// While the offer is open the revive controls show; once it is over without a
// revive (lapsed, declined, advertisement closed early) they give way to the end
// controls (home, restart), so nothing can be revived after the final loss.
#include "platform/core/behaviour.h"
#include "platform/core/task.h"
#include "platform/core/weak_ref.h"
#include "platform/presentation/clip_animation.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

#include <vector>

class StateManager;

class ReviveManager : public eng::Behaviour {
public:
    static constexpr int kCountdownSeconds = 3;
    static constexpr int kRingTicks = 24;

    eng::WeakRef<eng::ClipAnimation> anim;        // played when the countdown ends
    eng::WeakRef<eng::ClipAnimation> numberAnim;  // played at every tick
    int counter = kCountdownSeconds;              // seconds left
    eng::WeakRef<eng::Text> txt;                  // shows counter
    eng::WeakRef<eng::Text> ReviveKeyText;        // "x" and the token count
    eng::WeakRef<eng::Object> adsIcon;            // shown when the player holds no token
    eng::WeakRef<eng::Object> reviveControls;     // the revive button and the decline button
    eng::WeakRef<eng::Object> endControls;        // shown once the offer is over without revive
    std::vector<eng::WeakRef<eng::Image>> ringTicks;  // the ring, clockwise from the top

    // Restarts the countdown and refreshes the token display; logs `revive_offered`.
    void StartCountdown();
    // The decline control: ends the offer at once (logs `revive_declined`).
    void Decline();
    // The countdown routine is still counting.
    bool counting() const { return counting_; }
    // Marks of the ring still lit: the share of the countdown left, rounded up.
    int litRingTicks() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    // Watches for the end of the offer (cheap: the panel is active only on the lose screen).
    void Update() override;

private:
    eng::Task<> Countdown();
    void ShowCounter();
    void ShowOfferControls(bool offerOpen);
    void ShowRing();
    bool counting_ = false;
    float elapsed_ = 0.0f;  // game seconds since the countdown started
};
