#pragma once
// The reward wheel: a press of the spin button speeds the wheel up, lets it spin
// freely, slows it with a little randomness and settles it at the middle of one
// segment, whose prize is granted. There are no prize weights: the prize is the
// segment under the pointer where the simulated wheel stops.
//
// The spin is used up when its prize is granted, in the same group of writes, so a
// spin abandoned half-way (screen closed, app quit) is never lost.
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"
#include "platform/ui/text.h"
#include "platform/ui/rect_transform.h"
#include "wheel/wheel_data.h"
#include "wheel/wheel_of_fortune_item.h"

class ToastSystem;
class WheelOfFortuneManager;

class WheelOfFortune : public eng::Behaviour {
public:
    enum class SpinState : int32_t {
        notStarted = 0,
        initialAcceleration = 1,
        spinning = 2,
        stopping = 3,
        stopped = 4,
        done = 5,
        notAvailable = 6,
    };

    static constexpr const char* kNoSpinToast =
        "No Spin Available! you can buy some or comeback tomorrow for a free spin. ";
    static constexpr const char* kAlreadySpinningToast =
        "The wheel's already in action! Hang tight and see where it lands! \U0001F552";

    // [SECTION] Scene data
    eng::WeakRef<ToastSystem> ToastManager;            // found by type at start when unset
    eng::WeakRef<WheelOfFortuneManager> spinManager;
    eng::WeakRef<eng::RectTransform> wheel;            // only its local z angle changes
    std::vector<WheelOfFortuneItem> items;             // in angular order
    eng::WeakRef<eng::Object> resultBanner;            // announces the prize until the next spin
    eng::WeakRef<eng::Text> resultText;

    float initialSpinPerSecond = 10.0f;           // turns per second, mean top speed
    float initialSpinPerSecondRandomBias = 2.0f;  // turns per second either way
    float reachInitialSpeedDuration = 1.0f;       // seconds to the top speed
    WheelCurve slowingAccelerationCurve;          // deceleration factor by speed ratio
    float slowingSpinAcceleration = 1.0f;         // turns per second squared
    float stoppingSpeedLimit = 220.0f;            // degrees per second
    float fullStopSpeedLimit = 40.0f;
    float fullStopSpeedTime = 0.3f;
    float stopAtNextChance = 40.0f;               // next segment with chance 1 / this, per frame

    // [SECTION] State
    float itemsCount = 0.0f;
    float anglesPerItem = 0.0f;
    float slowingAcceleration = 0.0f;             // degrees per second squared
    float CurrentRotation = 0.0f;
    int CurrentIndex = 0;
    SpinState spinState = SpinState::notAvailable;
    float CurrentSpeed = 0.0f;
    float initialSpeed = 0.0f;
    float initialSpeedTimer = 0.0f;
    float stoppingRemain = 0.0f;
    float stoppingTargetAngle = 0.0f;
    float stoppingAngleDifference = 0.0f;
    float angleToStop = 0.0f;

    // Copies the segments and the tuning of the design data.
    void Apply(const WheelData& data);

    // The spin button.
    void StartSpin();
    // Turns the wheel by speed × the unscaled frame time, then GetCurrentItem.
    void Spin(float speed);
    // Reads the wheel's angle into CurrentRotation and the segment under the pointer.
    void GetCurrentItem();
    const WheelOfFortuneItem* CurrentItem() const;

    // Segment i is under the pointer while the angle lies in [i × anglesPerItem,
    // (i + 1) × anglesPerItem); clamped to 0 .. count − 1.
    static int SegmentAt(float angle, float anglesPerItem, int count);
    // The target of the stopping phase from `rotation`: the middle of the segment
    // under the pointer, ahead in the direction of turning, or of the next one.
    static float StoppingTarget(float rotation, float anglesPerItem, bool nextSegment);
    // The signed shortest angle from `from` to `to`, in (−180, 180].
    static float SignedDifference(float from, float to);

    void Start() override;
    void Update() override;

private:
    void StepStopping(float dt);
    void StepStopped();
    void Finish();
    ToastSystem* Toasts();
    float WheelAngle() const;
    void SetWheelAngle(float z);
};
