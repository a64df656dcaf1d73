#pragma once
// One segment of the reward wheel: its picture (which carries the highlight and may
// have a child named "Glow") and its prize.
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"
#include "platform/ui/rect_transform.h"
#include "wheel/prise_type.h"

class ToastSystem;

// The won segment's highlight: its picture pulses and its "Glow" child shines, on
// unscaled time, until stopped.
class SegmentHighlight : public eng::Behaviour {
public:
    float pulse = 0.08f;        // scale swing of the picture
    float frequency = 1.6f;     // pulses per second
    void Play();
    void Stop();
    bool playing() const { return playing_; }
    void Update() override;

private:
    bool playing_ = false;
    float t_ = 0.0f;
};

struct WheelOfFortuneItem {
    static constexpr const char* kFreeReviveToast =
        "\U0001F31FLucky Spin! You've earned a free revive! Rise and shine! \u2694\uFE0F";
    static constexpr const char* kGemsToast = "\U0001F389Jackpot! You've won {0} Gems! \U0001F48E\u2728";
    static constexpr const char* kNullToast =
        "\U0001F4AB Not your lucky spin this time, but keep trying! Fortune favors the bold! \U0001F340\u2728";

    eng::WeakRef<eng::RectTransform> rectTransform;
    PriseType priseType = PriseType::Null;
    int gemsAmount = 50;

    // Grants the prize (GrantPrise) and tells the player (PriseToast).
    void CollectPrise(ToastSystem* toastManager) const;
    // Only the stored part: gems onto Currency, or one more FreeRevive. A stored value
    // that is no integer throws and nothing is written.
    void GrantPrise() const;
    // The prize's toast text; empty for a value outside the enumeration.
    std::string PriseToast() const;
    // The prize in a few words for the result banner ("+50 GEMS").
    std::string PriseBanner() const;

    void PlayAnimation() const;
    // Stops the highlight, scale 1 on the picture, scale 0 on its "Glow" child.
    void DisableAnimation() const;
};
