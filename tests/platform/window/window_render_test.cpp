// The window draws the engine's state: a known 3D scene, a UI with text and emoji,
// a resize, and a crowd drawn with a handful of draw calls.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/core/object.h"
#include "platform/presentation/animator.h"
#include "platform/presentation/particle_effect.h"
#include "platform/render/visual.h"
#include "platform/ui/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "support/window_fixture.h"

namespace {

using testing_support::Pixel;

class WindowRenderTest : public testing_support::WindowTest {
protected:
    void AddCamera(eng::Vector3 at, eng::Vector3 lookAt) {
        eng::Object& cam = E().CreateObject("Camera");
        cam.SetTag("MainCamera");
        cam.AddComponent<eng::Camera>();
        cam.transform().SetPosition(at);
        cam.transform().LookAt(lookAt);
    }
    eng::Visual& AddVisual(eng::VisualShape shape, eng::Color c, eng::Vector3 pos, eng::Vector3 scale = {1, 1, 1}) {
        eng::Visual& v = E().CreateObject("V").AddComponent<eng::Visual>();
        v.shape = shape;
        v.color = c;
        v.accent = c;
        v.transform().SetPosition(pos);
        v.scale = scale;
        return v;
    }
    eng::Canvas& AddCanvas() {
        eng::Object& o = E().CreateObject("Canvas");
        eng::Canvas& c = o.AddComponent<eng::Canvas>();
        c.referenceResolution = {640, 360};
        return c;
    }
    template <class G>
    G& AddGraphic(eng::Canvas& canvas, eng::Vector2 pos, eng::Vector2 size) {
        eng::Object& o = E().CreateObject("G", &canvas.gameObject());
        G& g = o.AddComponent<G>();
        g.rectTransform().SetSizeDelta(size);
        g.rectTransform().SetAnchoredPosition(pos);
        return g;
    }
};

// The hero's outfit colour (a pink no lit ground or sky can take) fills the middle
// of the picture; the ground around it is dark; the sky stays at the top.
TEST_F(WindowRenderTest, SceneShowsTheHeroAtTheCentreOverADarkGround) {
    Open(640, 360);
    AddCamera({0, 4, -6}, {0, 1, 0});
    AddVisual(eng::VisualShape::Plane, {0.12f, 0.13f, 0.15f}, {0, 0, 0}, {60, 1, 60}).castShadow = false;
    AddVisual(eng::VisualShape::Hero, {0.95f, 0.1f, 0.6f}, {0, 0, 0}, {1.6f, 1.6f, 1.6f});
    Step();
    Read();
    ASSERT_EQ(width, 640);
    auto pink = [](Pixel p) { return p.r > 120 && p.g < 60 && p.b > 50 && p.r > p.b; };
    auto dark = [](Pixel p) { return p.max() < 80; };
    int centre = Count(width / 2 - 60, height / 2 - 60, width / 2 + 60, height / 2 + 60, pink);
    EXPECT_GT(centre, 500) << "the hero's colour near the centre";
    // Lower corners: ground, dark; and never the hero's colour.
    for (int x0 : {0, width - 80}) {
        EXPECT_GT(Count(x0, height - 60, x0 + 80, height, dark), 80 * 60 * 9 / 10);
        EXPECT_EQ(Count(x0, height - 60, x0 + 80, height, pink), 0);
    }
    // Top row: the sky, light and blue.
    Pixel sky = At(width / 2, 2);
    EXPECT_GT(sky.b, 150);
    EXPECT_GT(sky.b, sky.r);
}

// The scene's Lighting sits on any object: an unturned one still has the sun above
// the ground, and with no ambient light only the sun lights the ground.
TEST_F(WindowRenderTest, TheSunLightsTheGroundWhateverTheLightingObjectsPose) {
    Open(320, 180);
    AddCamera({0, 6, -8}, {0, 0, 0});
    AddVisual(eng::VisualShape::Plane, {0.5f, 0.5f, 0.5f}, {0, 0, 0}, {60, 1, 60});
    eng::Lighting& light = E().CreateObject("Map").AddComponent<eng::Lighting>();
    light.ambient = {0, 0, 0, 1};
    light.sky = {0, 0, 0, 1};
    Step();
    Read();
    Pixel ground = At(width / 2, height - 10);
    EXPECT_GT(ground.g, 90) << "sunlit";
    light.sunIntensity = 0.0f;
    Step();
    Read();
    EXPECT_LT(At(width / 2, height - 10).g, 40) << "no sun, no ambient: dark";
}

// What the presentation components say shows on screen: a "Hit" trigger flashes the
// figure white for a moment; a particle effect draws while it plays and stops with it.
TEST_F(WindowRenderTest, HitFlashesAndParticlesFollowThePresentationComponents) {
    Open(320, 180);
    AddCamera({0, 2, -5}, {0, 1, 0});
    eng::Visual& enemy = AddVisual(eng::VisualShape::Enemy, {0.2f, 0.3f, 0.9f}, {0, 0, 0}, {1.5f, 1.5f, 1.5f});
    eng::Animator& anim = enemy.gameObject().AddComponent<eng::Animator>();
    enemy.animator.Reset(&anim);
    auto whiteish = [](Pixel p) { return p.min() > 200; };
    Step();
    Read();
    EXPECT_EQ(Count(100, 40, 220, 170, whiteish), 0);
    anim.SetTrigger("Hit");
    Step();
    Read();
    EXPECT_GT(Count(100, 40, 220, 170, whiteish), 400) << "flashed";
    for (int i = 0; i < 12; ++i) Step();
    Read();
    EXPECT_EQ(Count(100, 40, 220, 170, whiteish), 0) << "the flash is over";

    eng::Object& fxObj = E().CreateObject("Sparks");
    fxObj.transform().SetPosition({0, 3, 0});
    eng::ParticleEffect& fx = fxObj.AddComponent<eng::ParticleEffect>();
    fx.duration = 0.5f;
    eng::Visual& sparks = fxObj.AddComponent<eng::Visual>();
    sparks.shape = eng::VisualShape::Particles;
    Step();
    EXPECT_EQ(front->lastStats().particles, 0) << "not playing yet";
    fx.Play();
    Step();
    EXPECT_GT(front->lastStats().particles, 0);
    for (int i = 0; i < 40; ++i) Step();
    EXPECT_FALSE(fx.isPlaying());
    EXPECT_EQ(front->lastStats().particles, 0);
}

// Two thousand enemy figures (about ten parts each) are drawn by instancing: one
// draw call per primitive mesh plus the shadows, not one per enemy or part.
TEST_F(WindowRenderTest, ACrowdOfEnemiesIsAHandfulOfDrawCalls) {
    Open(320, 180);
    AddCamera({0, 40, -40}, {0, 0, 0});
    for (int i = 0; i < 2000; ++i)
        AddVisual(eng::VisualShape::Enemy, {0.3f, 0.8f, 0.3f},
                  {static_cast<float>(i % 50) * 1.5f - 37.0f, 0, static_cast<float>(i / 50) * 1.5f - 30.0f});
    Step();
    const auto& s = front->lastStats();
    EXPECT_EQ(s.visuals, 2000);
    EXPECT_GE(s.instances, 2000 * 8);
    EXPECT_LE(s.drawCalls, 6);
}

// A text's glyphs are drawn inside its rectangle and nowhere else; emoji come out in
// colour (not a white or grey box), with the real font metrics behind the layout.
TEST_F(WindowRenderTest, UIDrawsTextGlyphsInsideTheirRectangleAndEmojiInColour) {
    Open(640, 360);
    eng::Canvas& canvas = AddCanvas();
    eng::Image& bg = AddGraphic<eng::Image>(canvas, {0, 0}, {0, 0});
    bg.rectTransform().StretchToParent();
    bg.color = {0, 0, 0, 1};
    bg.sprite = "overlay_dim";
    eng::Text& word = AddGraphic<eng::Text>(canvas, {-150, 60}, {240, 80});
    word.text = "HELLO";
    word.fontSize = 48;
    word.alignment = eng::TextAnchor::MiddleCenter;
    eng::Text& emoji = AddGraphic<eng::Text>(canvas, {150, -60}, {240, 100});
    emoji.text = "🎉💎✨";
    emoji.fontSize = 56;
    emoji.alignment = eng::TextAnchor::MiddleCenter;
    Step();
    Step();
    Read();
    // Canvas 640 x 360 on a 640 x 360 framebuffer: scale 1, centre (320, 180), y up.
    // HELLO: centre (170, 240) from the bottom left = (170, 120) from the top left.
    auto white = [](Pixel p) { return p.min() > 200; };
    auto coloured = [](Pixel p) { return p.max() > 120 && p.max() - p.min() > 90; };
    int inWord = Count(50, 80, 290, 160, white);
    EXPECT_GT(inWord, 300) << "glyph pixels inside the text's rectangle";
    // Emoji: centre (470, 240) from the top left, the emoji text's rectangle.
    int inEmoji = Count(350, 190, 590, 290, white);
    EXPECT_EQ(Count(0, 0, 640, 360, white), inWord + inEmoji) << "no glyph pixels outside the rectangles";
    EXPECT_EQ(Count(0, 0, 640, 360, coloured), Count(350, 190, 590, 290, coloured));
    int colour = Count(350, 190, 590, 290, coloured);
    EXPECT_GT(colour, 800) << "emoji drawn from the colour font";
    // The layout uses the real font: "HELLO" in DejaVu Sans is wider than 5 half-ems.
    EXPECT_GT(word.preferredWidth(), 5 * 0.5f * 48 + 20);
}

// After the window is resized, screen canvases fit the new framebuffer: a panel
// stretched over the canvas still covers every corner, and the scale follows.
TEST_F(WindowRenderTest, ResizeKeepsTheCanvasScaledToTheWindow) {
    Open(640, 360);
    eng::Canvas& canvas = AddCanvas();
    eng::Image& panel = AddGraphic<eng::Image>(canvas, {0, 0}, {0, 0});
    panel.rectTransform().StretchToParent();
    panel.color = {1, 0.5f, 0, 1};
    panel.sprite = "";
    Step();
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 1.0f);

    SDL_SetWindowSize(front->window().sdl(), 960, 540);
    for (int i = 0; i < 10 && front->window().drawableWidth() != 960; ++i) {
        SDL_Delay(20);
        Step();
    }
    Step();
    Step();
    Read();
    ASSERT_EQ(width, 960);
    ASSERT_EQ(height, 540);
    EXPECT_NEAR(canvas.scaleFactor(), 1.5f, 1e-4f);
    EXPECT_NEAR(panel.rectTransform().worldRect().width, 960.0f, 0.5f);
    for (auto [x, y] : {std::pair{1, 1}, {958, 1}, {1, 538}, {958, 538}, {480, 270}}) {
        Pixel p = At(x, y);
        EXPECT_GT(p.r, 240) << x << "," << y;
        EXPECT_NEAR(p.g, 128, 3) << x << "," << y;
        EXPECT_LT(p.b, 10) << x << "," << y;
    }
}

// Fullscreen and back on a display with no window manager: the window really takes
// the display's size (SDL alone only reports it), so a panel stretched over the
// canvas fills every pixel read back, and leaving restores the windowed size.
TEST_F(WindowRenderTest, FullscreenLaysOutAndDrawsForTheWholeDisplay) {
    Open(400, 300);
    eng::Canvas& canvas = AddCanvas();
    eng::Image& panel = AddGraphic<eng::Image>(canvas, {0, 0}, {0, 0});
    panel.rectTransform().StretchToParent();
    panel.color = {1, 0.5f, 0, 1};
    panel.sprite = "";
    Step();
    front->window().SetFullscreen(true);
    for (int i = 0; i < 5; ++i) Step();
    Read();
    ASSERT_EQ(width, 1280);
    ASSERT_EQ(height, 1024);
    EXPECT_NEAR(canvas.rectTransform().worldRect().width, 1280.0f, 0.5f);
    for (auto [x, y] : {std::pair{1, 1}, {1278, 1}, {1, 1022}, {1278, 1022}, {640, 512}}) {
        Pixel p = At(x, y);
        EXPECT_GT(p.r, 240) << x << "," << y;
        EXPECT_NEAR(p.g, 128, 3) << x << "," << y;
    }
    front->window().SetFullscreen(false);
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(front->window().drawableWidth(), 400);
    EXPECT_EQ(front->window().drawableHeight(), 300);
}

// The default or a remembered size that the display cannot hold is shrunk to 90 %
// of its usable area, keeping its shape; a size the player set is kept.
TEST_F(WindowRenderTest, ADefaultSizeFitsTheDisplayItOpensOn) {
    eng::WindowOptions fit;
    fit.fitToDisplay = true;
    Open(1920, 1080, fit);
    EXPECT_LE(front->window().drawableWidth(), 1152);
    EXPECT_NEAR(static_cast<float>(front->window().drawableWidth()) / static_cast<float>(front->window().drawableHeight()),
                1920.0f / 1080.0f, 0.01f);
    front.reset();
    Open(1000, 600, fit);
    EXPECT_EQ(front->window().drawableWidth(), 1000) << "fits already";
    front.reset();
    Open(1400, 700);
    EXPECT_EQ(front->window().drawableWidth(), 1400) << "as the player set it";
}

}  // namespace
