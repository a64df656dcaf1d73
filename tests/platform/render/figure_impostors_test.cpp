// Which picture a far figure shows and where the atlas keeps it.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "platform/render/figure_impostors.h"

namespace {

using namespace eng::render;
using eng::Vector3;

Vector3 Yaw(float deg) {
    const float r = deg * 3.14159265f / 180.0f;
    return {std::sin(r), 0, std::cos(r)};
}

// Headings are worked out from the figure's yaw less the camera's, in 45-degree
// steps, whatever way the camera looks.
TEST(ImpostorPictures, HeadingCountsTheFiguresTurnFromTheCamerasOwn) {
    struct Case {
        float figure, camera;
        int heading;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{180, 0, 4}, Case{90, 0, 2}, Case{-45, 0, 7}, Case{22, 0, 0},
                          Case{23, 0, 1}, Case{10, 100, 6}, Case{-160, 170, 1}, Case{359, 1, 0}}) {
        SCOPED_TRACE(::testing::Message() << "figure " << c.figure << ", camera " << c.camera);
        EXPECT_EQ(ImpostorHeading(Yaw(c.figure), Yaw(c.camera) * 3.0f + Vector3{0, -2, 0}), c.heading);
    }
    // A picture is baked at the yaw its heading stands for.
    EXPECT_FLOAT_EQ(ImpostorBakeYaw(2, 30.0f), 120.0f);
}

TEST(ImpostorPictures, StrideIsTheForwardLegOutsideTheMiddleOfTheSwing) {
    struct Case {
        float swing;
        int stride;
    };
    for (const Case& c : {Case{0.0f, 0}, Case{0.27f, 0}, Case{-0.27f, 0}, Case{0.3f, 1}, Case{0.55f, 1},
                          Case{-0.3f, 2}, Case{-0.55f, 2}}) {
        SCOPED_TRACE(c.swing);
        EXPECT_EQ(ImpostorStride(c.swing, 0.55f), c.stride);
    }
    EXPECT_GT(ImpostorStrideSwing(1, 0.55f), 0.275f);
    EXPECT_LT(ImpostorStrideSwing(2, 0.55f), -0.275f);
    EXPECT_EQ(ImpostorStrideSwing(0, 0.55f), 0.0f);
}

// Every picture of every look has a tile of its own inside the atlas.
TEST(ImpostorPictures, TilesOfAllLooksNeverOverlap) {
    std::set<std::pair<int, int>> seen;
    for (int look = 0; look < kImpostorLooks; ++look)
        for (int h = 0; h < kImpostorHeadings; ++h)
            for (int s = 0; s < kImpostorStrides; ++s) {
                const auto t = ImpostorTile(look, h, s);
                ASSERT_GE(t[0], 0);
                ASSERT_LT(t[0], kImpostorAtlasTiles);
                ASSERT_GE(t[1], look * kImpostorRowsPerLook);
                ASSERT_LT(t[1], (look + 1) * kImpostorRowsPerLook) << "inside the look's own rows";
                EXPECT_TRUE(seen.insert({t[0], t[1]}).second) << "look " << look << " heading " << h << " stride " << s;
            }
}

// The enemy figures have frames; the quad stays inside its tile.
TEST(ImpostorPictures, OnlyEnemyFiguresArePictures) {
    for (auto shape : {eng::VisualShape::Enemy, eng::VisualShape::Brute, eng::VisualShape::Boss}) {
        auto f = ImpostorFrameOf(shape);
        ASSERT_TRUE(f);
        EXPECT_LE(2 * f->halfWidth, f->extent);
        EXPECT_LE(2 * f->halfHeight, f->extent);
    }
    for (auto shape : {eng::VisualShape::Hero, eng::VisualShape::Box, eng::VisualShape::Gun, eng::VisualShape::Coin})
        EXPECT_FALSE(ImpostorFrameOf(shape));
}

ImpostorLook Look(float red) { return LookOf(eng::VisualShape::Enemy, {red, 0.2f, 0.3f}, {0.1f, 0.1f, 0.1f}, 0.0f); }

TEST(ImpostorAtlasTest, LooksKeepTheirSlotsUntilTheViewOrTheLightChanges) {
    ImpostorAtlas atlas;
    EXPECT_TRUE(atlas.Prepare({0, -1, 1}, 7));
    auto first = atlas.Place({Look(0.1f), Look(0.2f)});
    ASSERT_EQ(first.size(), 2u);
    EXPECT_TRUE(first[0].bake && first[1].bake);
    EXPECT_NE(*first[0].slot, *first[1].slot);
    // A camera shake of a degree or two keeps the pictures.
    EXPECT_FALSE(atlas.Prepare(Vector3{0.03f, -1, 1}, 7));
    auto again = atlas.Place({Look(0.2f), Look(0.3f)});
    EXPECT_FALSE(again[0].bake);
    EXPECT_EQ(again[0].slot, first[1].slot);
    EXPECT_TRUE(again[1].bake);
    EXPECT_EQ(atlas.size(), 3);
    // Colours that round to the same 8 bits are one look.
    EXPECT_FALSE(atlas.Place({Look(0.1f + 1e-4f)})[0].bake);
    // Turned past the limit, or another light: every look is taken again.
    EXPECT_TRUE(atlas.Prepare({0.2f, -1, 1}, 7));
    EXPECT_TRUE(atlas.Place({Look(0.2f)})[0].bake);
    EXPECT_FALSE(atlas.Prepare({0.2f, -1, 1}, 7));
    EXPECT_TRUE(atlas.Prepare({0.2f, -1, 1}, 8));
    EXPECT_EQ(atlas.size(), 0);
}

TEST(ImpostorAtlasTest, AFullAtlasStartsOverForTheLooksOnScreenAndDrawsTheRestWhole) {
    ImpostorAtlas atlas;
    atlas.Prepare({0, 0, 1}, 1);
    std::vector<ImpostorLook> old;
    for (int i = 0; i < kImpostorLooks; ++i) old.push_back(Look(0.05f * static_cast<float>(i)));
    atlas.Place(old);
    ASSERT_EQ(atlas.size(), kImpostorLooks);
    const int generation = atlas.generation();
    // Two new looks beside one held: the held one cannot keep its slot for nothing.
    auto placed = atlas.Place({old[3], Look(0.9f), Look(0.95f)});
    EXPECT_GT(atlas.generation(), generation);
    EXPECT_EQ(atlas.size(), 3);
    for (const auto& p : placed) EXPECT_TRUE(p.slot && p.bake);
    // More looks on screen than slots: the last get none.
    std::vector<ImpostorLook> many;
    for (int i = 0; i < kImpostorLooks + 2; ++i) many.push_back(Look(0.5f + 0.02f * static_cast<float>(i)));
    placed = atlas.Place(many);
    for (int i = 0; i < kImpostorLooks; ++i) EXPECT_TRUE(placed[static_cast<size_t>(i)].slot);
    EXPECT_FALSE(placed[kImpostorLooks].slot);
    EXPECT_FALSE(placed[kImpostorLooks + 1].slot);
}

}  // namespace
