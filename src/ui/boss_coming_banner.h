#pragma once
// The boss banner's own presentation: each time it is shown it stays fully visible
// for `holdSeconds` of game time, then fades its graphics out over `fadeSeconds`.
// The banner object itself stays active (the HUD shows it and never hides it).
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/task.h"

class BossComingBanner : public eng::Behaviour {
public:
    float holdSeconds = 2.5f;
    float fadeSeconds = 0.5f;

protected:
    void OnEnable() override;

private:
    eng::Task<> Fade();
    void SetAlphaShare(float share);
    std::vector<float> alphas_;  // each graphic's own alpha, in hierarchy order
};
