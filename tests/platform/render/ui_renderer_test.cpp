// Image sprite names choose the procedural sprite the UI draws.
#include <gtest/gtest.h>

#include "platform/render/ui_renderer.h"

namespace {

TEST(SpriteShapes, SpriteNamesPickTheirShape) {
    using eng::render::SpriteShape;
    using eng::render::SpriteShapeFor;
    EXPECT_EQ(SpriteShapeFor(""), SpriteShape::Rect);
    EXPECT_EQ(SpriteShapeFor("overlay_dim"), SpriteShape::Rect);
    // The word "background" contains the letters "round", so a plain substring match would wrongly
    // give this sprite a rounded shape.
    EXPECT_EQ(SpriteShapeFor("menu_background"), SpriteShape::Rect) << "not a 'round' sprite";
    EXPECT_EQ(SpriteShapeFor("loading_cover"), SpriteShape::Rect);
    EXPECT_EQ(SpriteShapeFor("hud_vignette"), SpriteShape::Vignette) << "a full-screen flash keeps the middle clear";
    EXPECT_EQ(SpriteShapeFor("toast_panel"), SpriteShape::RoundedPanel);
    EXPECT_EQ(SpriteShapeFor("button_retry"), SpriteShape::RoundedPanel);
    // Shares its "toast" prefix with toast_panel above, so "close" has to decide the shape here.
    EXPECT_EQ(SpriteShapeFor("toast_close"), SpriteShape::Cross);
    EXPECT_EQ(SpriteShapeFor("HealthBarFill"), SpriteShape::Bar);
    EXPECT_EQ(SpriteShapeFor("joystick_ring"), SpriteShape::Ring);
    // Capitalised names must match as the snake_case ones do, and the joystick's two parts differ
    // only by their last word.
    EXPECT_EQ(SpriteShapeFor("JoystickKnob"), SpriteShape::Circle);
    EXPECT_EQ(SpriteShapeFor("coin_icon"), SpriteShape::Coin);
    EXPECT_EQ(SpriteShapeFor("gem"), SpriteShape::Diamond);
}

TEST(SpriteShapes, UntintedSpritesShowTheirOwnColourTintedOnesTheTint) {
    using eng::render::SpriteArtColor;
    using eng::render::SpriteShape;
    eng::Color button = SpriteArtColor("button_retry", SpriteShape::RoundedPanel);
    EXPECT_GT(button.b, button.r) << "a white button would hide its white label";
    // White leaves a tint unchanged when the two are multiplied, so the overlay shows just the
    // colour its Image sets.
    EXPECT_EQ(SpriteArtColor("overlay_dim", SpriteShape::Rect), eng::Color::white());
    EXPECT_GT(SpriteArtColor("icon_coin", SpriteShape::Coin).r, 0.9f);
}

}  // namespace
