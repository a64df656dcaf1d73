/*
 * Turns the reward wheel as a state machine and grants the prize of the segment it stops on.
 * StartSpin spends a spin through the manager and enters the acceleration state; Update then takes
 * one step per frame through spinning, stopping and stopped to done, where Finish grants and
 * announces the prize. Each step writes the wheel's angle and reads it back, so CurrentRotation
 * and CurrentIndex follow the transform, and CurrentIndex alone picks the prize. Start must have
 * run before a spin, because it derives the segment width and the deceleration.
 */
#include "wheel/wheel_of_fortune.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "audio/sfx_service.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/mathf.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "run/game_event_log.h"
#include "shop/currency_ui.h"
#include "ui/toast_system.h"
#include "wheel/wheel_of_fortune_manager.h"

namespace {

void PlaySound(const char* name) {
    if (SFXService* sfx = SFXService::Instance()) sfx->Play(name);
}

// Names for the event log. A value outside the enum falls through the switch to "unknown".
const char* PriseName(PriseType p) {
    switch (p) {
        case PriseType::Gems: return "Gems";
        case PriseType::FreeRevive: return "FreeRevive";
        case PriseType::Null: return "Null";
    }
    return "unknown";
}

}  // namespace

// [SECTION] Geometry

int WheelOfFortune::SegmentAt(float angle, float anglesPerItem, int count) {
    // Written as a negated comparison so that a NaN width is turned away as well.
    if (count <= 0 || !(anglesPerItem > 0.0f)) return 0;
    // With eight segments of 45 degrees, 100 / 45 = 2.2 gives segment 2. An angle of 360 would
    // give 8 and is held at 7. The clamp comes before the cast, so the cast gets a value in range.
    const float index = std::trunc(angle / anglesPerItem);
    return static_cast<int>(std::clamp(index, 0.0f, static_cast<float>(count - 1)));
}

// Works across the wrap and for targets past 360: from 350 to 10 the difference is 20, from 10 to
// 350 it is -20, and from 350 to 380 it is 30. Exactly half a turn stays +180.
float WheelOfFortune::SignedDifference(float from, float to) {
    float d = eng::Mathf::Repeat(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

// With 45 degree segments, a rotation of 100 is 10 into its segment and gets 112.5, its middle. A
// rotation of 130 is already past the middle, so the remainder of -17.5 becomes 27.5 and the
// target 157.5, in the following segment. The result is not wrapped: 350 gives 382.5.
float WheelOfFortune::StoppingTarget(float rotation, float anglesPerItem, bool nextSegment) {
    float remain = anglesPerItem / 2.0f - std::fmod(rotation, anglesPerItem);
    if (remain < 0.0f) remain += anglesPerItem;
    if (nextSegment) remain += anglesPerItem;
    return rotation + remain;
}

float WheelOfFortune::WheelAngle() const {
    eng::RectTransform* w = wheel.get();
    if (!w) return 0.0f;
    // The angle comes back through a quaternion, exact to about 1e-4 degrees; rounded
    // to a thousandth so a segment's edge stays where the layout puts it.
    const float z = w->transform().localEulerAngles().z;
    const float snapped = std::round(z * 1000.0f) / 1000.0f;
    // Rounding can lift 359.9996 to 360, which SegmentAt would clamp to the last segment; wrapped
    // to 0 it falls in the first.
    return snapped >= 360.0f ? snapped - 360.0f : snapped;
}

void WheelOfFortune::SetWheelAngle(float z) {
    eng::RectTransform* w = wheel.get();
    if (!w) return;
    eng::Vector3 e = w->transform().localEulerAngles();
    e.z = z;
    w->transform().SetLocalEulerAngles(e);
}

// Must follow each write of the angle, or the index would lag behind the wheel that is shown.
void WheelOfFortune::GetCurrentItem() {
    CurrentRotation = WheelAngle();
    CurrentIndex = SegmentAt(CurrentRotation, anglesPerItem, static_cast<int>(items.size()));
}

// Null when there is no such segment. The pointer reaches into `items`, so it must not be kept
// across a change of that vector.
const WheelOfFortuneItem* WheelOfFortune::CurrentItem() const {
    if (CurrentIndex < 0 || static_cast<size_t>(CurrentIndex) >= items.size()) return nullptr;
    return &items[static_cast<size_t>(CurrentIndex)];
}

void WheelOfFortune::Spin(float speed) {
    SetWheelAngle(WheelAngle() + speed * eng::Time::unscaledDeltaTime());
    GetCurrentItem();
}

// [SECTION] Set-up

void WheelOfFortune::Apply(const WheelData& d) {
    // Apply before Start: Start turns slowingSpinAcceleration into slowingAcceleration once, and
    // later changes to the former do not reach the spin.
    initialSpinPerSecond = d.initialSpinPerSecond;
    initialSpinPerSecondRandomBias = d.initialSpinPerSecondRandomBias;
    reachInitialSpeedDuration = d.reachInitialSpeedDuration;
    slowingAccelerationCurve = d.slowingAccelerationCurve;
    slowingSpinAcceleration = d.slowingSpinAcceleration;
    stoppingSpeedLimit = d.stoppingSpeedLimit;
    fullStopSpeedLimit = d.fullStopSpeedLimit;
    fullStopSpeedTime = d.fullStopSpeedTime;
    stopAtNextChance = d.stopAtNextChance;
}

// Looks again on each call while the reference is unset. The result can still be null, so callers
// test it.
ToastSystem* WheelOfFortune::Toasts() {
    if (!ToastManager) ToastManager = ToastSystem::Current();
    return ToastManager.get();
}

void WheelOfFortune::Start() {
    if (items.empty()) {
        // Without segments there is nothing to win: the wheel never becomes ready.
        eng::Log::Errorf("WheelOfFortune '{}': the wheel has no segments; it cannot be spun", gameObject().name());
        spinState = SpinState::notAvailable;
        return;
    }
    // Eight items give 45 degrees each, and 1 turn per second squared becomes 360 degrees. Both
    // are fixed here, so items added or removed later would leave the segment width wrong.
    itemsCount = static_cast<float>(items.size());
    anglesPerItem = 360.0f / itemsCount;
    slowingAcceleration = slowingSpinAcceleration * 360.0f;
    Toasts();
    WheelOfFortuneManager* m = spinManager.get();
    spinState = m && m->IsSpinAvailable() ? SpinState::notStarted : SpinState::notAvailable;
    if (m) m->UpdateUI();
    GetCurrentItem();
}

// [SECTION] The spin

void WheelOfFortune::StartSpin() {
    WheelOfFortuneManager* m = spinManager.get();
    if (items.empty() || !m) {
        if (ToastSystem* t = Toasts()) t->PushToast(kNoSpinToast);
        return;
    }
    // Finish also leaves the wheel in this state, so a further spin comes through here:
    // availability is asked anew, and the last prize's highlight and banner are cleared.
    if (spinState == SpinState::notAvailable) {
        if (!m->IsSpinAvailable()) {
            m->UpdateUI();
            if (ToastSystem* t = Toasts()) t->PushToast(kNoSpinToast);
            return;
        }
        spinState = SpinState::notStarted;
        for (const WheelOfFortuneItem& item : items) item.DisableAnimation();
        if (eng::Object* b = resultBanner.get()) b->SetActive(false);
    }
    // Any other state means the wheel is still turning; the press is refused before anything is
    // spent.
    if (spinState != SpinState::notStarted) {
        if (ToastSystem* t = Toasts()) t->PushToast(kAlreadySpinningToast);
        return;
    }
    // The spin is used up, and stored, as it starts: a poor landing cannot be undone by
    // quitting while the wheel turns. A spin that cannot be spent (the count ran out
    // since the wheel became ready, or the store refused the write) does not start.
    bool spent = false;
    try {
        spent = m->SpendSpin();
    } catch (const std::exception& e) {
        eng::Log::Errorf("WheelOfFortune '{}': the spin could not be spent ({}); the wheel stays still",
                         gameObject().name(), e.what());
        // The state returns to notAvailable, so a later press checks availability again instead of
        // finding the wheel stuck.
        spinState = SpinState::notAvailable;
        m->UpdateData();
        return;
    }
    m->FinishUsedSpin();
    if (!spent) {
        spinState = SpinState::notAvailable;
        if (ToastSystem* t = Toasts()) t->PushToast(kNoSpinToast);
        GameEventLog::Emit("wheel_spin_refused");
        return;
    }
    spinState = SpinState::initialAcceleration;
    // Drawn once per spin. With 10 turns per second and a bias of 2, the top speed lies between
    // 2880 and 4320 degrees per second.
    const float v = eng::Random::Range(-initialSpinPerSecondRandomBias, initialSpinPerSecondRandomBias);
    initialSpeed = (initialSpinPerSecond + v) * 360.0f;
    initialSpeedTimer = 0.0f;
    CurrentSpeed = 0.0f;
    PlaySound("Spin");
    GameEventLog::Emit("wheel_spin_started", {{"speed", initialSpeed}});
}

void WheelOfFortune::Update() {
    // Unscaled, so the wheel keeps turning at its own pace when game time is slowed or stopped.
    const float dt = eng::Time::unscaledDeltaTime();
    switch (spinState) {
        case SpinState::initialAcceleration: {
            initialSpeedTimer += dt;
            const float t = eng::Mathf::Clamp01(initialSpeedTimer / reachInitialSpeedDuration);
            // A smooth step from rest to initialSpeed: a quarter of the way through the time it
            // gives 16% of the speed, halfway 50%. At t = 1 the factor is exactly 1, so the test
            // below is met at the latest then.
            CurrentSpeed = initialSpeed * (3.0f * t * t - 2.0f * t * t * t);
            Spin(CurrentSpeed);
            if (std::fabs(CurrentSpeed - initialSpeed) < 0.1f) spinState = SpinState::spinning;
            break;
        }
        case SpinState::spinning: {
            const float r = eng::Random::Range(0.8f, 1.2f);
            const float ratio = initialSpeed > 0.0f ? CurrentSpeed / initialSpeed : 0.0f;
            // The lower limit keeps the wheel slowing even where the curve gives zero; without it
            // the spin might not end. With 360 degrees per second squared, k = 0.5 and r = 1, a
            // frame of 1/60 s takes off 3 degrees per second.
            const float k = std::clamp(slowingAccelerationCurve.Evaluate(ratio), 0.01f, 1.0f);
            CurrentSpeed -= r * slowingAcceleration * dt * k;
            Spin(CurrentSpeed);
            if (CurrentSpeed <= stoppingSpeedLimit) spinState = SpinState::stopping;
            break;
        }
        case SpinState::stopping: StepStopping(dt); break;
        case SpinState::stopped: StepStopped(); break;
        case SpinState::done: Finish(); break;
        default: break;
    }
}

void WheelOfFortune::StepStopping(float dt) {
    // Drawn again each frame, so a skip to the next segment holds for that frame's target only. A
    // setting of 40 is a 2.5% chance per frame.
    const bool next = eng::Random::value() < 1.0f / stopAtNextChance;
    stoppingTargetAngle = StoppingTarget(CurrentRotation, anglesPerItem, next);
    stoppingRemain = stoppingTargetAngle - CurrentRotation;
    // The target is at most two segments ahead, which is no more than 180 degrees with four or
    // more segments, so the difference does not turn negative.
    stoppingAngleDifference = SignedDifference(CurrentRotation, stoppingTargetAngle);
    // The distance in half segments, used as the braking rate: 27.5 degrees of a 45 degree segment
    // is 1.22, so a frame of 1/60 s takes about 2% off the speed, some 4.5 from 220.
    angleToStop = stoppingAngleDifference / (anglesPerItem / 2.0f);
    CurrentSpeed = eng::Mathf::Lerp(CurrentSpeed, 0.0f, std::clamp(dt * angleToStop, 0.0f, 1.0f));
    Spin(CurrentSpeed);
    if (CurrentSpeed < fullStopSpeedLimit) spinState = SpinState::stopped;
}

void WheelOfFortune::StepStopped() {
    const float z = WheelAngle();
    // The last target of the stopping phase is kept. Adding the shortest difference to z avoids a
    // needless full turn: at 2 degrees with a target of 382.5 the wheel heads for 22.5. A wheel
    // already past its target turns back.
    const float d = SignedDifference(z, stoppingTargetAngle);
    // The final settling runs on scaled time, as the smoothing of the engine does.
    const float nz = eng::Mathf::SmoothDamp(z, z + d, CurrentSpeed, fullStopSpeedTime, eng::Time::deltaTime());
    SetWheelAngle(nz);
    GetCurrentItem();
    // Compared on the circle: the target may lie past 360 while the angle wrapped.
    if (std::fabs(SignedDifference(nz, stoppingTargetAngle)) < 2.0f || CurrentSpeed < 2.0f) spinState = SpinState::done;
}

void WheelOfFortune::Finish() {
    // Set before anything can fail or return, so the prize is handled once and the button works
    // again.
    spinState = SpinState::notAvailable;
    const WheelOfFortuneItem* item = CurrentItem();
    if (!item) return;
    // The spin was paid for at its start; the prize is one stored value of its own.
    try {
        item->GrantPrise();
    } catch (const std::exception& e) {
        eng::Log::Errorf("WheelOfFortune '{}': the prize of segment {} could not be stored ({})", gameObject().name(),
                         CurrentIndex, e.what());
        // Leaves before the toast, sound and banner, so a prize that was not stored is not
        // announced.
        return;
    }
    const std::string text = item->PriseToast();
    if (ToastSystem* toasts = Toasts(); toasts && !text.empty()) toasts->PushToast(text);
    if (item->priseType == PriseType::Gems) CurrencyUI::Refresh();
    PlaySound("SpinWin");
    item->PlayAnimation();
    if (eng::Text* t = resultText.get()) t->text = item->PriseBanner();
    if (eng::Object* b = resultBanner.get()) b->SetActive(true);
    GameEventLog::Emit("wheel_prize", {{"segment", CurrentIndex},
                                       {"prize", PriseName(item->priseType)},
                                       {"gems", item->priseType == PriseType::Gems ? item->gemsAmount : 0}});
}
