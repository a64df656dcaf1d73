#pragma once
// A full-screen flash that fades out each time its object becomes active (the
// level-up screen's burst of light). It runs on unscaled time: the screen it
// lights is shown with the game frozen. The image takes no clicks.
#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"
#include "platform/ui/image.h"

class ScreenFlash : public eng::Behaviour {
public:
    eng::WeakRef<eng::Image> image;
    float peakAlpha = 0.75f;
    float duration = 0.6f;  // seconds from the peak to nothing

    // The image's alpha at `t` seconds after the start: linear from the peak to 0.
    float AlphaAt(float t) const;

protected:
    void OnEnable() override;
    void Update() override;

private:
    float elapsed_ = 0.0f;
};
