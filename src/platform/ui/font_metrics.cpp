/*
 * Measures text and breaks it into lines. LayoutText strips the styling tags, decodes the rest to
 * code points, splits it at line breaks and wraps each paragraph, taking character widths from the
 * metrics it is given. The process-wide metrics sit in one shared slot, which holds the headless
 * ones until SetActive replaces them.
 */
#include "platform/ui/font_metrics.h"

#include <algorithm>

#include "platform/core/utf8.h"

namespace eng {

namespace {
std::shared_ptr<const FontMetrics>& ActiveSlot() {
    // Built on first use, so the slot is ready even when other static initialisers ask for it.
    static std::shared_ptr<const FontMetrics> active = std::make_shared<HeadlessFontMetrics>();
    return active;
}

bool IsZeroWidth(char32_t c) {
    return c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x0300 && c <= 0x036F) ||
           (c >= 0x1F3FB && c <= 0x1F3FF) || c == 0x200B;
}

bool IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0x2600 && c <= 0x27BF) ||
           (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x3FFFD);
}
}  // namespace

const FontMetrics& FontMetrics::Active() { return *ActiveSlot(); }

void FontMetrics::SetActive(std::shared_ptr<const FontMetrics> metrics) {
    // Replacing the metrics may destroy the old ones, so a reference from Active() must not be
    // kept across this call.
    ActiveSlot() = metrics ? std::move(metrics) : std::make_shared<HeadlessFontMetrics>();
}

float HeadlessFontMetrics::Advance(char32_t c, float fontSize) const {
    // Must come before the wide test: 0x1F3FB to 0x1F3FF also lies inside a wide range and would
    // otherwise advance a full font size.
    if (IsZeroWidth(c)) return 0.0f;
    return IsWide(c) ? fontSize : fontSize * 0.5f;
}

// Removes only the four known tags, opening or closing, and copies anything else as it is:
// "<color=red>Hi</color> <3" becomes "Hi <3", because the last "<" has no ">" after it.
std::string StripRichText(std::string_view text) {
    static const std::string_view kTags[] = {"b", "i", "color", "size"};
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            size_t close = text.find('>', i);
            if (close != std::string_view::npos) {
                std::string_view inner = text.substr(i + 1, close - i - 1);
                if (!inner.empty() && inner[0] == '/') inner.remove_prefix(1);
                std::string_view name = inner.substr(0, inner.find('='));
                if (std::find(std::begin(kTags), std::end(kTags), name) != std::end(kTags)) {
                    i = close + 1;
                    continue;
                }
            }
        }
        out.push_back(text[i++]);
    }
    return out;
}

TextLayout LayoutText(std::string_view utf8, float fontSize, float wrapWidth, const FontMetrics& m) {
    TextLayout layout;
    std::u32string text = DecodeUtf8(StripRichText(utf8));
    // Empty text, or text made only of tags, has no lines and zero height.
    if (text.empty()) return layout;
    auto widthOf = [&](std::u32string_view s) {
        float w = 0.0f;
        for (char32_t c : s) w += m.Advance(c, fontSize);
        return w;
    };
    auto push = [&](std::u32string line) {
        const float w = widthOf(line);
        layout.width = std::max(layout.width, w);
        layout.lineWidths.push_back(w);
        layout.lines.push_back(std::move(line));
    };
    size_t start = 0;
    // The "<=" lets a final line break produce an empty last line: "a\n" gives two lines.
    while (start <= text.size()) {
        size_t nl = text.find(U'\n', start);
        std::u32string para = text.substr(start, nl == std::u32string::npos ? std::u32string::npos : nl - start);
        if (wrapWidth <= 0.0f || widthOf(para) <= wrapWidth) {
            push(para);
        } else {
            // Greedy: add words while they fit; a space at a break is dropped.
            std::u32string line;
            float lineW = 0.0f;
            size_t i = 0;
            while (i < para.size()) {
                size_t sp = para.find(U' ', i);
                std::u32string word = para.substr(i, sp == std::u32string::npos ? std::u32string::npos : sp - i);
                float wordW = widthOf(word);
                float spaceW = line.empty() ? 0.0f : m.Advance(U' ', fontSize);
                // With headless metrics at size 20 and a wrap width of 50, "ab cde f" breaks
                // before "cde" (20 + 10 + 30 = 60), while "f" still fits (30 + 10 + 10 = 50).
                if (!line.empty() && lineW + spaceW + wordW > wrapWidth) {
                    push(line);
                    line.clear();
                    lineW = 0.0f;
                    spaceW = 0.0f;
                }
                if (line.empty() && wordW > wrapWidth) {
                    for (char32_t c : word) {
                        float cw = m.Advance(c, fontSize);
                        // The check for an empty line gives a character wider than the wrap width
                        // a line of its own instead of pushing empty lines before it.
                        if (!line.empty() && lineW + cw > wrapWidth) {
                            push(line);
                            line.clear();
                            lineW = 0.0f;
                        }
                        // What remains of a broken word stays in the open line, so the next word
                        // can follow it.
                        line.push_back(c);
                        lineW += cw;
                    }
                } else {
                    if (!line.empty()) line.push_back(U' ');
                    line += word;
                    lineW += spaceW + wordW;
                }
                if (sp == std::u32string::npos) break;
                i = sp + 1;
            }
            push(line);
        }
        if (nl == std::u32string::npos) break;
        start = nl + 1;
    }
    layout.height = static_cast<float>(layout.lines.size()) * m.LineHeight(fontSize);
    return layout;
}

}  // namespace eng
