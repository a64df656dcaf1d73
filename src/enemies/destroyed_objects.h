#pragma once
// The debris of a broken chest: its pieces tumble for 2 s, then stop (bodies and
// colliders removed) and the whole sinks slowly until it is removed at 4 s.
#include "platform/core/behaviour.h"

class DestroyedObjects : public eng::Behaviour {
public:
    static constexpr float kFreezeAfter = 2.0f;
    static constexpr float kSinkDelay = 0.1f;  // after the freeze
    static constexpr float kRemoveAfterFreeze = 2.0f;

    float fallSpeed = 0.1f;  // units per second

    void Start() override;

private:
    void Freeze();
};
