/*
 * Supplies the measured sizes and the dump lines of images and texts. Text sizes are laid out anew
 * at each call with the active font metrics, so a change of text, font size or metrics shows at
 * once, at the cost of a full layout each time.
 */
#include <algorithm>
#include <fmt/format.h>

#include "platform/core/object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace eng {

// [SECTION] Graphic

Canvas* Graphic::canvas() const { return GetComponentInParent<Canvas>(true); }

std::string DescribeColor(const Color& c) { return fmt::format("({:.2f},{:.2f},{:.2f},{:.2f})", c.r, c.g, c.b, c.a); }

// [SECTION] Image

void Image::SetFillAmount(float f) { fillAmount_ = std::clamp(f, 0.0f, 1.0f); }

std::string Image::Describe() const {
    return fmt::format("image sprite=\"{}\" fill={:.2f} color={}", sprite, fillAmount_, DescribeColor(color));
}

// [SECTION] Text

float Text::preferredWidth() const { return LayoutText(text, fontSize, 0.0f, FontMetrics::Active()).width; }

float Text::preferredHeight() const { return Layout().height; }

TextLayout Text::Layout() const {
    // Width 0 tells LayoutText not to wrap, and a rectangle with no positive width is treated the
    // same way. Preferred height therefore follows the current width when wrapping is on, while
    // preferred width ignores wrapping.
    float width = wrap ? rectTransform().size().x : 0.0f;
    return LayoutText(text, fontSize, width > 0.0f ? width : 0.0f, FontMetrics::Active());
}

std::string Text::Describe() const {
    return fmt::format("text \"{}\" size={:g} color={}", text, fontSize, DescribeColor(color));
}

}  // namespace eng
