#pragma once
// On pooled effects ("Hit", "Explosion", blasts): each time the effect comes out of
// the pool it goes back after `time` seconds.
#include "platform/core/behaviour.h"

class Destroyer : public eng::Behaviour {
public:
    float time = 1.0f;  // seconds an effect stays out

    void OnEnable() override;
    // Back to the pool now.
    void Destroy();
};
