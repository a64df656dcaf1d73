/*
 * Measures text without drawing it: first the layout function with the headless metrics, then the
 * Text component, which asks whichever metrics are active for its preferred size. The active
 * metrics are shared by all texts, so the test that replaces them has to put the default back.
 */
#include <gtest/gtest.h>

#include "platform/ui/font_metrics.h"
#include "platform/ui/text.h"
#include "support/ui_fixture.h"

namespace {

// A wrapWidth of 0 means no wrapping, and width is that of the widest line.
struct LayoutCase {
    const char* what;
    const char* text;
    float wrapWidth;
    size_t lines;
    float width;
};

// Font size 20: narrow characters advance 10, wide ones 20, a line is 24 tall.
TEST(FontMetrics, HeadlessLayoutIsDeterministic) {
    // "hello world" at 60 breaks into two lines of 50, the space at the break not counted; at 110
    // its 11 characters fit, so the limit is inclusive. "abcdefgh" at 30 has no space to break at
    // and splits 3, 3, 2. Empty text has no lines, and so no height.
    const LayoutCase cases[] = {
        {"plain", "abcd", 0, 1, 40},
        {"empty", "", 0, 0, 0},
        {"line break", "ab\ncdef", 0, 2, 40},
        {"emoji is wide", "a\xF0\x9F\x91\x8D", 0, 1, 30},
        {"skin tone and joiner take no room", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\xE2\x80\x8D", 0, 1, 20},
        {"rich-text tags take no room", "<color=#FF0000>ab</color><b>c</b>", 0, 1, 30},
        {"unknown tags are text", "<x>", 0, 1, 30},
        {"wraps at spaces", "hello world", 60, 2, 50},
        {"fits exactly", "hello world", 110, 1, 110},
        {"long word breaks", "abcdefgh", 30, 3, 30},
        {"malformed bytes become one mark each", "a\xFF\xC3", 0, 1, 30},
    };
    eng::HeadlessFontMetrics m;
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        eng::TextLayout l = eng::LayoutText(c.text, 20, c.wrapWidth, m);
        EXPECT_EQ(l.lines.size(), c.lines);
        EXPECT_FLOAT_EQ(l.width, c.width);
        EXPECT_FLOAT_EQ(l.height, 24.0f * static_cast<float>(c.lines));
    }
}

class TextTest : public testing_support::UITest {};

TEST_F(TextTest, PreferredHeightWrapsAtTheElementWidth) {
    eng::Canvas& canvas = MakeCanvas();
    eng::Object& o = MakeBox("Label", canvas.gameObject(), 0, 0, 60, 10, false);
    auto& t = o.AddComponent<eng::Text>();
    t.fontSize = 20;
    t.text = "hello world again";
    // The preferred width ignores wrapping: 17 characters of 10. The height follows the element's
    // width of 60, where each word takes its own line: 3 × 24 = 72.
    EXPECT_FLOAT_EQ(t.preferredWidth(), 170.0f);
    EXPECT_FLOAT_EQ(t.preferredHeight(), 72.0f);
    t.wrap = false;
    EXPECT_FLOAT_EQ(t.preferredHeight(), 24.0f);
}

// A front end's real font replaces the headless metrics for every text.
TEST_F(TextTest, ActiveMetricsCanBeReplaced) {
    struct Mono : eng::FontMetrics {
        float Advance(char32_t, float size) const override { return size; }
        float LineHeight(float size) const override { return size * 2; }
    };
    eng::Canvas& canvas = MakeCanvas();
    auto& t = MakeBox("Label", canvas.gameObject(), 0, 0, 1000, 10, false).AddComponent<eng::Text>();
    t.fontSize = 10;
    t.text = "abc";
    eng::FontMetrics::SetActive(std::make_shared<Mono>());
    EXPECT_FLOAT_EQ(t.preferredWidth(), 30.0f);
    EXPECT_FLOAT_EQ(t.preferredHeight(), 20.0f);
    // Null brings the headless metrics back, three characters at half of 10 each. Without this,
    // later tests in the process would measure with Mono.
    eng::FontMetrics::SetActive(nullptr);
    EXPECT_FLOAT_EQ(t.preferredWidth(), 15.0f);
}

}  // namespace
