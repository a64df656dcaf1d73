/*
 * Describes graphics for the tree dump and works out how much room a text takes. Text sizes all
 * come from LayoutText with the active font metrics, so they change when other metrics are
 * installed. DrawnRect places the laid-out lines inside the element's rectangle by alignment, then
 * converts their bounds to world space.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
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

const char* ImageShapeName(ImageShape shape) {
    switch (shape) {
        case ImageShape::Rect: return "rect";
        case ImageShape::RoundedPanel: return "panel";
        case ImageShape::Circle: return "circle";
        case ImageShape::Ring: return "ring";
        case ImageShape::Diamond: return "diamond";
        case ImageShape::Star: return "star";
        case ImageShape::Heart: return "heart";
        case ImageShape::Bar: return "bar";
        case ImageShape::Cross: return "cross";
        case ImageShape::Coin: return "coin";
        case ImageShape::Triangle: return "triangle";
        case ImageShape::Vignette: return "vignette";
    }
    // Reached only by a value outside the enum, since every shape returns above.
    return "rect";
}

void Image::SetFillAmount(float f) { fillAmount_ = std::clamp(f, 0.0f, 1.0f); }

std::string Image::Describe() const {
    // The icon by its file's stem: dumps read the same wherever the data folder is.
    std::string look = icon.empty() ? fmt::format("shape={}", ImageShapeName(shape))
                                    : fmt::format("icon={}", std::filesystem::path(icon).stem().string());
    return fmt::format("image sprite=\"{}\" fill={:.2f} color={} {}", sprite, fillAmount_, DescribeColor(color), look);
}

// [SECTION] Text

float Text::preferredWidth() const { return LayoutText(text, fontSize, 0.0f, FontMetrics::Active()).width; }

// With wrapping on, the height depends on the element's current width, so set the width before
// reading it.
float Text::preferredHeight() const { return Layout().height; }

TextLayout Text::Layout() const {
    float width = wrap ? rectTransform().size().x : 0.0f;
    // A rectangle without a positive width is laid out unwrapped, as 0 means no wrapping.
    return LayoutText(text, fontSize, width > 0.0f ? width : 0.0f, FontMetrics::Active());
}

Rect Text::DrawnRect() const {
    const RectTransform& rt = rectTransform();
    const Rect r = rt.rect();
    const TextLayout layout = Layout();
    if (layout.lines.empty() || layout.width <= 0.0f) {
        // Nothing to draw gives an empty rectangle at the pivot, which is the local origin.
        Vector3 p = rt.transform().TransformPoint({0, 0, 0});
        return {p.x, p.y, 0.0f, 0.0f};
    }
    const int align = static_cast<int>(alignment);
    // The alignment's number is read as a three-by-three grid, row by row from the top left: 5
    // gives column 2 and row 1, so right-aligned at middle height.
    const int col = align % 3, row = align / 3;
    const float blockH = layout.height;
    // Y grows upwards, so the block hangs down from its top: 40 units of text centred at 50 run
    // from 70 down to 30. Text taller than the rectangle sticks out of it.
    const float top = row == 0 ? r.yMax() : row == 1 ? r.center().y + blockH * 0.5f : r.yMin() + blockH;
    float x0 = 0.0f, x1 = 0.0f;
    for (size_t i = 0; i < layout.lineWidths.size(); ++i) {
        const float w = layout.lineWidths[i];
        const float x = col == 0 ? r.xMin() : col == 1 ? r.center().x - w * 0.5f : r.xMax() - w;
        // Each line is aligned by its own width, so the bounds are the union of all lines. The
        // first line sets them, because starting from 0 would wrongly include the pivot.
        x0 = i == 0 ? x : std::min(x0, x);
        x1 = i == 0 ? x + w : std::max(x1, x + w);
    }
    const Transform& t = rt.transform();
    const Vector3 a = t.TransformPoint({x0, top - blockH, 0}), b = t.TransformPoint({x1, top, 0});
    // A negative scale can swap the two corners, so the minimum and the absolute difference keep
    // the size positive.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

std::string Text::Describe() const {
    return fmt::format("text \"{}\" size={:g} color={}", text, fontSize, DescribeColor(color));
}

}  // namespace eng
