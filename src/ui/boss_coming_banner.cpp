/*
 * Fades the banner by scaling alphas recorded at the first enable, so each showing starts from the
 * same values.
 */
#include "ui/boss_coming_banner.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/ui/graphic.h"

void BossComingBanner::OnEnable() {
    // Recorded once; a later enable could find the graphics already faded to 0.
    if (alphas_.empty())
        for (eng::Graphic* g : gameObject().GetComponentsInChildren<eng::Graphic>(true)) alphas_.push_back(g->color.a);
    SetAlphaShare(1.0f);
    StartRoutine(Fade());
}

void BossComingBanner::SetAlphaShare(float share) {
    auto graphics = gameObject().GetComponentsInChildren<eng::Graphic>(true);
    // Pairs by index; a recorded 0.8 at share 0.5 becomes 0.4.
    for (size_t i = 0; i < graphics.size() && i < alphas_.size(); ++i) graphics[i]->color.a = alphas_[i] * share;
}

eng::Task<> BossComingBanner::Fade() {
    co_await eng::WaitForSeconds{holdSeconds};
    float elapsed = 0.0f;
    // A fadeSeconds of 0 skips the loop and its division.
    while (elapsed < fadeSeconds) {
        co_await eng::NextFrame{};
        elapsed += eng::Time::deltaTime();
        SetAlphaShare(1.0f - std::clamp(elapsed / fadeSeconds, 0.0f, 1.0f));
    }
    SetAlphaShare(0.0f);
}
