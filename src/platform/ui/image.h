#pragma once
// An image: a sprite by name, a colour and a fill amount (the share of the sprite
// drawn, for bars and timers).
#include <string>

#include "platform/ui/graphic.h"

namespace eng {

class Image : public Graphic {
public:
    std::string sprite;

    float fillAmount() const { return fillAmount_; }
    // Clamped to 0..1.
    void SetFillAmount(float f);

    std::string Describe() const override;

private:
    float fillAmount_ = 1.0f;
};

}  // namespace eng
