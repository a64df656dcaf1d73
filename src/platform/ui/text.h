#pragma once
// A text element: UTF-8 text (emoji included, rich-text tags shown as styling), a
// colour with alpha, a font size and an alignment. Its preferred size comes from
// the active font metrics; wrapping uses the element's own width.
#include <string>

#include "platform/ui/font_metrics.h"
#include "platform/ui/graphic.h"

namespace eng {

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

class Text : public Graphic {
public:
    std::string text;
    float fontSize = 14.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    // Wrap at the element's width; otherwise lines only break at '\n'.
    bool wrap = true;

    // The widest line, unwrapped.
    float preferredWidth() const;
    // The height of the lines when wrapped at the element's width.
    float preferredHeight() const;
    TextLayout Layout() const;
    // The box the lines cover on the screen (world space), placed by the alignment
    // as the renderer places them: it may pass the element's own rectangle when the
    // text does not fit. Empty (zero size at the pivot) for an empty text.
    Rect DrawnRect() const;

    std::string Describe() const override;
};

}  // namespace eng
