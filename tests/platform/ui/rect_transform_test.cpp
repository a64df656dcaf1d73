/*
 * Places UI rectangles under different parents and compares their world rectangles with figures
 * worked out by hand. The first test goes through the setters alone and reads the result at once;
 * the others change a size, a parent, the active state or the screen and read the result only
 * after frames have run, because the layout pass does the following there. Objects live in the
 * engine the fixture provides, so the tests that loop over canvases destroy each one before
 * building the next.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "support/ui_fixture.h"

namespace {

using eng::Vector2;

class RectTransformTest : public testing_support::UITest {
protected:
    // A 400 × 200 parent centred on the world origin.
    eng::RectTransform& Parent() {
        eng::Object& p = E().CreateObject("Parent");
        auto& r = eng::EnsureRect(p);
        // Centred on the origin, this spans x -200..200 and y -100..100; the expected rectangles
        // below are counted from those edges.
        r.SetSizeDelta({400, 200});
        return r;
    }
};

// One placement and its result. The expected rectangle is the lower left corner in world space,
// then width and height.
struct RectCase {
    const char* what;
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchored;
    eng::Rect expected;
};

TEST_F(RectTransformTest, AnchorsPivotAndSizePlaceTheRectangle) {
    // The anchors span a part of the parent and sizeDelta is added to that span: stretched with
    // -20 gives 400 - 20 = 380 by 200 - 20 = 180. Where the anchors coincide, sizeDelta is the
    // whole size. The pivot is the point that anchored moves: the top bar's pivot is on its upper
    // edge, so its top is 100 - 10 = 90 and its bottom 90 - 60 = 30.
    const RectCase cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}, {-50, -25, 100, 50}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {10, 20}, {-190, -80, 100, 50}},
        {"stretched with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {0, 0}, {-190, -90, 380, 180}},
        {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 60}, {0, -10}, {-200, 30, 400, 60}},
        {"bottom-right corner", {1, 0}, {1, 0}, {1, 0}, {50, 50}, {-5, 5}, {145, -95, 50, 50}},
    };
    auto& parent = Parent();
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.what);
        eng::Object& o = E().CreateObject(c.what, &parent.gameObject());
        auto& r = eng::EnsureRect(o);
        r.SetAnchors(c.anchorMin, c.anchorMax);
        r.SetPivot(c.pivot);
        r.SetSizeDelta(c.sizeDelta);
        r.SetAnchoredPosition(c.anchored);
        // No frame runs between the setters and this read, so the setters alone must have placed
        // the rectangle.
        eng::Rect w = r.worldRect();
        EXPECT_FLOAT_EQ(w.x, c.expected.x);
        EXPECT_FLOAT_EQ(w.y, c.expected.y);
        EXPECT_FLOAT_EQ(w.width, c.expected.width);
        EXPECT_FLOAT_EQ(w.height, c.expected.height);
        EXPECT_EQ(r.anchoredPosition(), c.anchored);
    }
}

TEST_F(RectTransformTest, ChildKeepsItsAnchoredPlaceWhenTheParentResizes) {
    // A world-space canvas keeps the size it is given; the layout pass runs under canvases.
    eng::RectTransform* made = nullptr;
    E().Build([&] {
        auto& c = E().CreateObject("World").AddComponent<eng::Canvas>();
        c.renderMode = eng::Canvas::RenderMode::WorldSpace;
        // Taken out of the callback by pointer and dereferenced as soon as Build returns, so the
        // callback has to have run by then.
        made = &c.rectTransform();
        made->SetSizeDelta({400, 200});
    });
    eng::RectTransform& parent = *made;
    eng::Object& o = E().CreateObject("Corner", &parent.gameObject());
    auto& r = eng::EnsureRect(o);
    r.SetAnchors({1, 1}, {1, 1});
    r.SetPivot({1, 1});
    r.SetSizeDelta({20, 20});
    r.SetAnchoredPosition({-5, -5});
    parent.SetSizeDelta({800, 400});
    Frame();  // the layout pass follows the parent
    eng::Rect w = r.worldRect();
    // The parent's top right corner went from (200, 100) to (400, 200), and the child stays 5
    // inside it: 395 and 195. Left behind, it would still be at 195 and 95.
    EXPECT_FLOAT_EQ(w.xMax(), 395.0f);
    EXPECT_FLOAT_EQ(w.yMax(), 195.0f);

    // Moving the transform directly is a new anchored place, not undone by the pass.
    o.transform().SetLocalPosition({0, 0, 0});
    Frame();
    // The pivot, which is the child's top right corner, now lies on the parent's centre while the
    // anchor is at (400, 200), so the offset between them is (-400, -200).
    EXPECT_EQ(r.anchoredPosition(), (Vector2{-400, -200}));
    EXPECT_EQ(o.transform().localPosition(), (eng::Vector3{0, 0, 0}));
}

// The pass skips canvases where nothing changed; each way a layout can change must
// still be followed. A corner element (anchored 5 px inside the top right corner) of a
// stretched panel in a world-space canvas.
TEST_F(RectTransformTest, LayoutFollowsEveryKindOfChangeAcrossFrames) {
    struct Case {
        const char* what;
        // Runs with the canvas at 400 × 200 and frames settled; answers the panel.
        std::function<void(eng::RectTransform& canvas, eng::RectTransform& panel, eng::RectTransform& corner)> change;
        Vector2 cornerTopRight;  // in the canvas's space (origin at its centre)
    };
    const Case cases[] = {
        {"moved directly, then the canvas grows a few frames later",
         [this](eng::RectTransform& canvas, eng::RectTransform&, eng::RectTransform& corner) {
             // The anchored x goes from -5 to -15 by way of the transform. After the canvas grows,
             // the right edge must be 400 - 15 = 385; a pass that still remembered -5 would give
             // 395.
             corner.transform().SetLocalPosition(corner.transform().localPosition() + eng::Vector3{-10, 0, 0});
             Frames(3);
             canvas.SetSizeDelta({800, 400});
         },
         {385, 195}},
        {"inactive while the canvas grows, then active again",
         [this](eng::RectTransform& canvas, eng::RectTransform&, eng::RectTransform& corner) {
             // The resize and two frames go by while the corner is inactive, so on its return
             // nothing else is changing. It must still catch up from (195, 95) to (395, 195).
             corner.gameObject().SetActive(false);
             canvas.SetSizeDelta({800, 400});
             Frames(2);
             corner.gameObject().SetActive(true);
         },
         {395, 195}},
        {"its panel moved under a bigger stretched parent",
         [this](eng::RectTransform& canvas, eng::RectTransform& panel, eng::RectTransform&) {
             eng::Object& big = E().CreateObject("Big", &canvas.gameObject());
             auto& b = eng::EnsureRect(big);
             b.SetSizeDelta({600, 300});
             Frames(2);
             // The canvas keeps its size and the corner is not touched; only the panel's parent
             // differs. The panel stretches to 600 × 300, which puts the corner at 300 - 5 and 150
             // - 5.
             panel.transform().SetParent(&big.transform(), false);
         },
         {295, 145}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::RectTransform* canvas = nullptr;
        E().Build([&] {
            auto& cv = E().CreateObject("World").AddComponent<eng::Canvas>();
            cv.renderMode = eng::Canvas::RenderMode::WorldSpace;
            canvas = &cv.rectTransform();
            canvas->SetSizeDelta({400, 200});
        });
        eng::Object& panelObject = E().CreateObject("Panel", &canvas->gameObject());
        auto& panel = eng::EnsureRect(panelObject);
        panel.StretchToParent();
        eng::Object& cornerObject = E().CreateObject("Corner", &panelObject);
        auto& corner = eng::EnsureRect(cornerObject);
        corner.SetAnchors({1, 1}, {1, 1});
        corner.SetPivot({1, 1});
        corner.SetSizeDelta({20, 20});
        corner.SetAnchoredPosition({-5, -5});
        // Settles the starting layout, with the corner at (195, 95), so that what follows is due
        // to the case's change alone.
        Frames(2);
        c.change(*canvas, panel, corner);
        Frames(2);
        const eng::Rect w = corner.worldRect();
        EXPECT_FLOAT_EQ(w.xMax(), c.cornerTopRight.x);
        EXPECT_FLOAT_EQ(w.yMax(), c.cornerTopRight.y);
        E().Destroy(canvas->gameObject());
        Frame();
    }
}

TEST_F(RectTransformTest, ScreenCanvasScalesTheReferenceResolutionToTheScreen) {
    using Mode = eng::Canvas::ScaleMode;
    // One screen size with the scale it must give. The match value matters only to
    // MatchWidthOrHeight; the Expand rows leave it at 0.
    struct Case {
        int w, h;
        Mode mode;
        float match, scale;
    } cases[] = {{1080, 1920, Mode::MatchWidthOrHeight, 0.5f, 1.0f},
                 {540, 960, Mode::MatchWidthOrHeight, 0.5f, 0.5f},
                 {1920, 1080, Mode::MatchWidthOrHeight, 0.0f, 1920.0f / 1080.0f},
                 {1920, 1080, Mode::MatchWidthOrHeight, 1.0f, 1080.0f / 1920.0f},
                 // Expand: the side that is shorter for the reference decides, so the
                 // whole 1080 x 1920 rectangle fits in portrait and landscape alike.
                 {540, 960, Mode::Expand, 0.0f, 0.5f},
                 {540, 800, Mode::Expand, 0.0f, 800.0f / 1920.0f},
                 {800, 600, Mode::Expand, 0.0f, 600.0f / 1920.0f},
                 {1920, 1080, Mode::Expand, 0.0f, 1080.0f / 1920.0f},
                 {600, 1920, Mode::Expand, 0.0f, 600.0f / 1080.0f}};
    // Each scale comes from two ratios against the 1080 x 1920 reference. For 1920 x 1080 they are
    // 1.78 by width and 0.5625 by height: match 0 takes the first, match 1 the second, and Expand
    // the smaller. For 540 x 800 Expand compares 0.5 with 0.417 and takes 0.417.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " match " << c.match);
        input->SetScreenSize(c.w, c.h);
        eng::Canvas& canvas = MakeCanvas();
        canvas.scaleMode = c.mode;
        canvas.matchWidthOrHeight = c.match;
        Frame();
        EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-4f);
        // The canvas covers the screen exactly, in pixels.
        eng::Rect w = canvas.rectTransform().worldRect();
        EXPECT_NEAR(w.x, 0.0f, 1e-3f);
        EXPECT_NEAR(w.y, 0.0f, 1e-3f);
        EXPECT_NEAR(w.width, static_cast<float>(c.w), 1e-2f);
        EXPECT_NEAR(w.height, static_cast<float>(c.h), 1e-2f);
        E().Destroy(canvas.gameObject());
        Frame();
    }
}

}  // namespace
