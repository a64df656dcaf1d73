// The window draws the engine's state: a known 3D scene, a UI with text and emoji,
// a resize, and a crowd drawn with a handful of draw calls.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/core/object.h"
#include "platform/presentation/animator.h"
#include "platform/presentation/particle_effect.h"
#include "platform/render/visual.h"
#include "platform/ui/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"
#include "support/temp_dir.h"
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

// A figure marked for a silhouette shows in its flat silhouette colour where a wall
// hides it, and in its own colour where nothing does; a faded wall lets about as
// much of what is behind it through as it is faded.
TEST_F(WindowRenderTest, ASilhouetteShowsThroughAWallAndAFadedWallLetsTheViewThrough) {
    Open(320, 180);
    AddCamera({0, 2, -6}, {0, 1, 0});
    eng::Visual& hero = AddVisual(eng::VisualShape::Hero, {0.95f, 0.1f, 0.6f}, {0, 0, 0}, {1.5f, 1.5f, 1.5f});
    hero.castShadow = false;
    hero.silhouette = true;
    hero.silhouetteColor = {0.1f, 0.95f, 0.2f, 1.0f};
    // A dark wall between the camera and the right half of the picture.
    eng::Visual& wall = AddVisual(eng::VisualShape::Box, {0.15f, 0.15f, 0.18f}, {1.0f, 1.0f, -2.0f}, {2.0f, 3.0f, 0.2f});
    wall.castShadow = false;
    auto pink = [](Pixel p) { return p.r > 120 && p.g < 70 && p.b > 50; };
    auto green = [](Pixel p) { return p.g > 180 && p.r < 90 && p.b < 110; };
    Step();
    Read();
    // The wall covers the right half of the picture's middle.
    const int hiddenGreen = Count(width / 2 + 4, 20, width, height - 20, green);
    const int shownPink = Count(0, 20, width / 2 - 4, height - 20, pink);
    EXPECT_GT(hiddenGreen, 150) << "the outline behind the wall";
    EXPECT_EQ(Count(0, 20, width / 2 - 4, height - 20, green), 0) << "no outline where he is in view";
    EXPECT_GT(shownPink, 150);

    hero.silhouette = false;
    Step();
    Read();
    EXPECT_EQ(Count(0, 0, width, height, green), 0) << "without the mark the wall hides him";
    const int hiddenPink = Count(width / 2 + 4, 20, width, height - 20, pink);
    EXPECT_EQ(hiddenPink, 0);

    // Faded to one half: about half of the hidden part comes through in his colour.
    wall.fade = 0.5f;
    Step();
    Read();
    const int throughHalf = Count(width / 2 + 4, 20, width, height - 20, pink);
    EXPECT_GT(throughHalf, hiddenGreen / 4);
    wall.fade = 1.0f;
    Step();
    Read();
    const int throughAll = Count(width / 2 + 4, 20, width, height - 20, pink);
    EXPECT_GT(throughAll, throughHalf * 3 / 2) << "fully faded: the wall is gone";
}

// Two thousand enemy figures are a handful of draw calls: the near ones by
// instancing (one call per primitive mesh), the far ones as pictures in one call.
TEST_F(WindowRenderTest, ACrowdOfEnemiesIsAHandfulOfDrawCalls) {
    Open(320, 180);
    AddCamera({0, 40, -40}, {0, 0, 0});
    for (int i = 0; i < 2000; ++i)
        AddVisual(eng::VisualShape::Enemy, {0.3f, 0.8f, 0.3f},
                  {static_cast<float>(i % 50) * 1.5f - 37.0f, 0, static_cast<float>(i / 50) * 1.5f - 30.0f});
    Step();
    const auto& s = front->lastStats();
    EXPECT_EQ(s.visuals, 2000);
    EXPECT_GT(s.impostors, 1000) << "at 320 x 180 from 50 m most are a few pixels tall";
    EXPECT_GE(s.instances / 8 + s.impostors, 2000 - 200) << "every figure in view is drawn one way or the other";
    EXPECT_LE(s.drawCalls, 7);
    Step();
    EXPECT_LE(front->lastStats().drawCalls, 5) << "the pictures are taken once, not every frame";
}

// A far figure's picture shows what its parts would: the same pixels within a
// picture's blur, its face where it faces the camera and none where it turns away.
class FigurePictureTest : public WindowRenderTest {
protected:
    static constexpr eng::Color kOutfit{0.95f, 0.1f, 0.6f};
    // `count` enemies 9 m off in a row, turned `yaw` degrees (0: away from the camera).
    std::vector<eng::Visual*> Crowd(float yaw, int count = 3) {
        AddCamera({0, 5, -7.5f}, {0, 0.7f, 0});
        std::vector<eng::Visual*> out;
        for (int i = 0; i < count; ++i) {
            eng::Visual& v = AddVisual(eng::VisualShape::Enemy, kOutfit,
                                       {(static_cast<float>(i) - static_cast<float>(count - 1) / 2) * 3.0f, 0, 0});
            v.transform().SetRotation(eng::Quaternion::Euler(0, yaw, 0));
            v.castShadow = false;
            out.push_back(&v);
        }
        return out;
    }
    std::vector<bool> Mask(bool (*test)(Pixel)) const {
        std::vector<bool> m;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) m.push_back(test(At(x, y)));
        return m;
    }
    void Draw(float pictureBelow) {
        front.reset();
        eng::WindowOptions o;
        o.figurePicturePixels = pictureBelow;
        Open(640, 360, o);
        Step();
        Step();
        Read();
    }
    static bool Outfit(Pixel p) { return p.r > 90 && p.g < 70 && p.b > 40 && p.r > p.b; }
    static bool Eye(Pixel p) { return p.min() > 170; }
};

TEST_F(FigurePictureTest, APictureCoversWhatTheFigureDoes) {
    Crowd(0);
    Draw(0);
    ASSERT_EQ(front->lastStats().impostors, 0);
    const std::vector<bool> whole = Mask(Outfit);
    Draw(200);
    ASSERT_EQ(front->lastStats().impostors, 3);
    const std::vector<bool> picture = Mask(Outfit);
    int both = 0, either = 0, inWhole = 0;
    for (size_t i = 0; i < whole.size(); ++i) {
        both += whole[i] && picture[i];
        either += whole[i] || picture[i];
        inWhole += whole[i];
    }
    ASSERT_GT(inWhole, 3 * 1000) << "each figure is a thousand pixels or more";
    EXPECT_GT(static_cast<double>(both) / either, 0.7) << both << " of " << either << " pixels agree";
}

// The eyes (the only white of the figure) show where the figure's parts show them:
// none turned away, and otherwise at the same place within a couple of pixels (one
// figure in the middle of the view: off to a side, perspective turns it a little).
struct Facing {
    const char* name;
    float yaw;
};

class FigurePictureFacingTest : public FigurePictureTest, public testing::WithParamInterface<Facing> {};

TEST_P(FigurePictureFacingTest, APictureFacesTheWayItsFigureDoes) {
    Crowd(GetParam().yaw, 1);
    auto eyes = [this] {
        int n = 0;
        double sumX = 0, sumY = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (Eye(At(x, y))) {
                    ++n;
                    sumX += x;
                    sumY += y;
                }
        return std::array<double, 3>{static_cast<double>(n), n ? sumX / n : 0.0, n ? sumY / n : 0.0};
    };
    Draw(0);
    const std::array<double, 3> whole = eyes();
    Draw(200);
    ASSERT_EQ(front->lastStats().impostors, 1);
    const std::array<double, 3> picture = eyes();
    if (whole[0] == 0) {
        EXPECT_EQ(picture[0], 0) << "turned away: no eyes";
        return;
    }
    EXPECT_GT(picture[0], whole[0] / 3) << "the eyes show";
    EXPECT_NEAR(picture[1], whole[1], 2.5) << "across";
    EXPECT_NEAR(picture[2], whole[2], 2.5) << "up and down";
}

INSTANTIATE_TEST_SUITE_P(Headings, FigurePictureFacingTest,
                         testing::Values(Facing{"Away", 0}, Facing{"Towards", 180}, Facing{"Left", -90},
                                         Facing{"Right", 90}, Facing{"TowardsRight", 135}),
                         [](const testing::TestParamInfo<Facing>& p) { return std::string(p.param.name); });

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

// A scroll view cuts what is under it to its rectangle: a red block twice as wide and
// four times as tall as the viewport fills the viewport and nothing around it, before
// and after scrolling.
TEST_F(WindowRenderTest, AScrollViewDrawsItsContentOnlyInsideTheViewport) {
    Open(640, 360);
    eng::Canvas& canvas = AddCanvas();
    eng::Image& bg = AddGraphic<eng::Image>(canvas, {0, 0}, {0, 0});
    bg.rectTransform().StretchToParent();
    bg.color = {0, 0, 0, 1};
    eng::Image& view = AddGraphic<eng::Image>(canvas, {0, 0}, {200, 100});
    view.color = {0, 0, 0, 0};
    auto& scroll = view.gameObject().AddComponent<eng::ScrollRect>();
    eng::Object& content = E().CreateObject("Content", &view.gameObject());
    scroll.SetContent(eng::EnsureRect(content));
    eng::EnsureRect(content).SetHeight(400);
    eng::Object& block = E().CreateObject("Block", &content);
    eng::Image& fill = block.AddComponent<eng::Image>();
    fill.color = {1, 0, 0, 1};
    fill.rectTransform().SetSizeDelta({400, 400});
    eng::Text& label = E().CreateObject("Label", &content).AddComponent<eng::Text>();
    label.text = "SCROLLED WORDS";
    label.fontSize = 60;
    label.rectTransform().SetSizeDelta({600, 80});
    label.rectTransform().SetAnchoredPosition({0, 0});
    // Viewport: x 220..420 and, from the top, y 130..230.
    auto red = [](Pixel p) { return p.r > 150 && p.g < 80 && p.b < 80; };
    auto white = [](Pixel p) { return p.min() > 200; };
    for (float at : {0.0f, 150.0f}) {
        scroll.SetScroll(at);
        Step();
        Step();
        Read();
        // Unscrolled the label is below the viewport, and the block fills it.
        if (at == 0.0f) {
            EXPECT_GT(Count(220, 130, 420, 230, red), 200 * 100 * 95 / 100);
        }
        EXPECT_EQ(Count(0, 0, 640, 360, red), Count(220, 130, 420, 230, red)) << "scrolled " << at;
        EXPECT_EQ(Count(0, 0, 640, 360, white), Count(220, 130, 420, 230, white)) << "scrolled " << at;
    }
    EXPECT_GT(Count(220, 130, 420, 230, white), 50) << "scrolled, the label shows inside";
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

// An icon is its SVG picture drawn square in the middle of its rectangle (its
// aspect kept, nothing outside it), in the picture's own colours; an image with a
// shape draws that shape in the colour it was given, whatever its sprite is called.
TEST_F(WindowRenderTest, IconsDrawTheirPictureAndShapesTheirGivenColour) {
    testing_support::TempDir dir;
    const std::string svg = dir.path() + "/half.svg";
    // Left half green, right half blue: which way round it lands shows no flip.
    std::ofstream(svg) << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">)"
                       << R"(<rect width="5" height="10" fill="#00ff00"/><rect x="5" width="5" height="10" fill="#0000ff"/>)"
                       << R"(<rect width="10" height="2" fill="#ff0000"/></svg>)";
    Open(640, 360);
    eng::Canvas& canvas = AddCanvas();
    eng::Image& bg = AddGraphic<eng::Image>(canvas, {0, 0}, {0, 0});
    bg.rectTransform().StretchToParent();
    bg.color = {0, 0, 0, 1};
    // A wide rectangle: the icon takes the square in its middle.
    eng::Image& icon = AddGraphic<eng::Image>(canvas, {-150, 0}, {300, 100});
    icon.icon = svg;
    // Named like a button, white: drawn white (the name decides nothing).
    eng::Image& plate = AddGraphic<eng::Image>(canvas, {160, 0}, {120, 120});
    plate.sprite = "menu_button_coin_panel";
    plate.shape = eng::ImageShape::RoundedPanel;
    Step();
    Step();
    Read();
    // The icon's square: x 120..220 (top left origin), y 130..230; the red band on top.
    const Pixel top = At(170, 135), left = At(140, 200), right = At(200, 200);
    EXPECT_GT(top.r, 200) << "the picture's top row is at the top";
    EXPECT_LT(top.g, 60);
    EXPECT_GT(left.g, 200) << "left half green";
    EXPECT_LT(left.b, 60);
    EXPECT_GT(right.b, 200) << "right half blue";
    EXPECT_LT(right.g, 60);
    auto lit = [](Pixel p) { return p.max() > 40; };
    EXPECT_EQ(Count(20, 130, 115, 230, lit), 0) << "nothing beside the square";
    EXPECT_EQ(Count(225, 130, 320, 230, lit), 0);
    const Pixel plateMiddle = At(480, 180);
    EXPECT_GT(plateMiddle.min(), 240) << "white as given, not a colour guessed from the name";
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
