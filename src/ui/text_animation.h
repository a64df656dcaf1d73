#pragma once
// A number that counts up to its target on an end screen: after `startDelay`
// seconds of game time it shows 1, then steps once per 1/animationSpeed seconds,
// the speed growing by `animationSpeedAcceleration` at each step (1 s, then 1/1.2 s,
// 1/1.4 s, ...), at most one step per frame, pulsing its animation at each step.
// Counting starts each time the object becomes active; the value is not reset.
#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"
#include "platform/presentation/clip_animation.h"
#include "platform/ui/text.h"

class TextAnimation : public eng::Behaviour {
public:
    eng::WeakRef<eng::Text> textMesh;
    eng::WeakRef<eng::ClipAnimation> textAnim;
    int targetValue = 0;
    float startDelay = 1.0f;
    float animationSpeed = 1.0f;
    float animationSpeedAcceleration = 0.2f;
    int currentValue = 0;

protected:
    void OnEnable() override;

private:
    eng::Task<> Count();
    void Pulse();
    void Show();
};
