#pragma once
// An image: a shape drawn in the image's colour, or an icon (an SVG picture, tinted by
// the colour: white shows it as drawn), and a fill amount (the share drawn, for bars
// and timers). The sprite name only names the image (the tree dump shows it); what is
// drawn is the shape or the icon, always as the caller set it.
#include <string>

#include "platform/ui/graphic.h"

namespace eng {

enum class ImageShape {
    Rect,
    RoundedPanel,
    Circle,
    Ring,
    Diamond,
    Star,
    Heart,
    Bar,  // a pill: rounded ends
    Cross,
    Coin,
    Triangle,  // pointing right (play, next)
    Vignette,  // clear in the middle, the colour towards the edges (damage flashes)
};

const char* ImageShapeName(ImageShape shape);

class Image : public Graphic {
public:
    std::string sprite;
    ImageShape shape = ImageShape::Rect;
    // The SVG file drawn instead of the shape, when set; fitted into the rectangle
    // with its aspect kept.
    std::string icon;

    float fillAmount() const { return fillAmount_; }
    // Clamped to 0..1.
    void SetFillAmount(float f);

    std::string Describe() const override;

private:
    float fillAmount_ = 1.0f;
};

}  // namespace eng
