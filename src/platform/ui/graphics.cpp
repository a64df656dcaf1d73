#include <algorithm>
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

float Text::preferredHeight() const { return Layout().height; }

TextLayout Text::Layout() const {
    float width = wrap ? rectTransform().size().x : 0.0f;
    return LayoutText(text, fontSize, width > 0.0f ? width : 0.0f, FontMetrics::Active());
}

std::string Text::Describe() const {
    return fmt::format("text \"{}\" size={:g} color={}", text, fontSize, DescribeColor(color));
}

}  // namespace eng
