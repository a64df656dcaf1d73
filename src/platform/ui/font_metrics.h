#pragma once
// How wide a character is and how tall a line is, for text layout and the
// preferred size of texts. The headless metrics are deterministic so that tests and
// the tree dump give the same layout everywhere; the window front end installs
// metrics from its real font with FontMetrics::SetActive.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    // Horizontal advance of one code point at the given font size.
    virtual float Advance(char32_t codePoint, float fontSize) const = 0;
    virtual float LineHeight(float fontSize) const = 0;

    // The metrics every text uses (the headless ones unless a front end set others).
    static const FontMetrics& Active();
    // nullptr restores the headless metrics.
    static void SetActive(std::shared_ptr<const FontMetrics> metrics);
};

// Narrow characters advance half the font size, wide ones (CJK, emoji) the full
// size, joiners, variation selectors and combining marks nothing; a line is 1.2 ×
// the font size tall.
class HeadlessFontMetrics : public FontMetrics {
public:
    float Advance(char32_t codePoint, float fontSize) const override;
    float LineHeight(float fontSize) const override { return fontSize * 1.2f; }
};

// Drops the rich-text tags a text shows as styling (<b>, <i>, <color=..>, <size=..>).
std::string StripRichText(std::string_view text);

struct TextLayout {
    std::vector<std::u32string> lines;
    std::vector<float> lineWidths;  // each line's advance, as lines
    float width = 0.0f;   // widest line
    float height = 0.0f;  // lines × line height
};

// Lays out text in lines: explicit line breaks always, and greedy word wrapping
// when wrapWidth > 0 (a word wider than the line is broken between characters).
TextLayout LayoutText(std::string_view utf8, float fontSize, float wrapWidth, const FontMetrics& metrics);

}  // namespace eng
