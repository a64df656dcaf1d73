/*
 * Sets an image's alpha from a clock that restarts on each enable.
 */
#include "ui/screen_flash.h"

#include <algorithm>

#include "platform/core/engine.h"

float ScreenFlash::AlphaAt(float t) const {
    // Avoids dividing by zero; otherwise 0.75 over 0.6 s gives 0.375 at 0.3 s.
    if (duration <= 0.0f) return 0.0f;
    return peakAlpha * std::clamp(1.0f - t / duration, 0.0f, 1.0f);
}

void ScreenFlash::OnEnable() {
    elapsed_ = 0.0f;
    if (eng::Image* i = image.get()) i->color.a = AlphaAt(0.0f);
}

void ScreenFlash::Update() {
    // Tested before the step, so the frame passing the end still writes 0.
    if (elapsed_ > duration) return;
    elapsed_ += eng::Time::unscaledDeltaTime();
    if (eng::Image* i = image.get()) i->color.a = AlphaAt(elapsed_);
}
