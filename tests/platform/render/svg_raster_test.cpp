// SVG pictures rasterised through librsvg and cairo: straight RGBA, rows top-down,
// the aspect kept, and every unreadable picture a named error.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/render/svg_raster.h"
#include "support/temp_dir.h"

namespace {

using eng::render::RasterizeSvg;
using eng::render::RgbaPixels;
using eng::render::SvgError;

class SvgRasterTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = dir.path() + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
    static const uint8_t* At(const RgbaPixels& p, int x, int y) {
        return &p.rgba[(static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)) * 4];
    }
    testing_support::TempDir dir;
};

TEST_F(SvgRasterTest, PixelsAreStraightRgbaTopRowFirst) {
    // Opaque red on the top half, half-transparent blue on the bottom half.
    const std::string path = Write("halves.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">
        <rect width="10" height="5" fill="#ff0000"/><rect y="5" width="10" height="5" fill="#0000ff" fill-opacity="0.5"/></svg>)");
    const RgbaPixels p = RasterizeSvg(path, 20);
    ASSERT_EQ(p.width, 20);
    ASSERT_EQ(p.height, 20);
    const uint8_t* top = At(p, 10, 2);
    EXPECT_EQ(top[0], 255);
    EXPECT_EQ(top[1], 0);
    EXPECT_EQ(top[3], 255);
    const uint8_t* bottom = At(p, 10, 17);
    EXPECT_EQ(bottom[0], 0);
    EXPECT_NEAR(bottom[2], 255, 1) << "straight, not premultiplied";
    EXPECT_NEAR(bottom[3], 128, 1);
}

TEST_F(SvgRasterTest, AWidePictureIsCentredWithItsAspectKept) {
    const std::string path =
        Write("wide.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 10"><rect width="20" height="10" fill="#fff"/></svg>)");
    const RgbaPixels p = RasterizeSvg(path, 40);
    EXPECT_EQ(At(p, 20, 2)[3], 0) << "clear above";
    EXPECT_EQ(At(p, 20, 20)[3], 255) << "drawn through the middle";
    EXPECT_EQ(At(p, 20, 37)[3], 0) << "clear below";
    EXPECT_EQ(At(p, 1, 20)[3], 255) << "the full width";
}

struct BadCase {
    const char* name;
    const char* text;  // nullptr: the file is not there
    const char* reason;
};

class BadSvgTest : public SvgRasterTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadSvgTest, NamesTheFileAndTheFault) {
    const std::string path = GetParam().text ? Write(GetParam().name, GetParam().text) : dir.path() + "/" + GetParam().name;
    try {
        RasterizeSvg(path, 32);
        FAIL() << "no error for " << GetParam().name;
    } catch (const SvgError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadSvgTest,
    ::testing::Values(BadCase{"missing.svg", nullptr, "no such file"},
                      BadCase{"text.svg", "just some words", "not a readable SVG"},
                      BadCase{"cut.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><rect", "not a readable SVG"},
                      BadCase{"blank.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"></svg>)",
                              "draws nothing"},
                      BadCase{"sizeless.svg", R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="5" height="5"/></svg>)",
                              "has no size"}),
    [](const auto& c) {
        std::string n = c.param.name;
        return n.substr(0, n.find('.'));
    });

}  // namespace

namespace {

// Text in a picture is laid out by the text library underneath, whose caches are
// shared: drawn side by side, such pictures still come out whole, each the same as
// drawn alone. (The crash this guards against came once in some thousand starts; a
// test cannot call it up at will.)
TEST_F(SvgRasterTest, PicturesWithTextDrawnSideBySideMatchTheirSerialDrawing) {
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 64 64'>"
        "<circle cx='32' cy='32' r='30' fill='#f5c542'/>"
        "<text x='32' y='44' font-size='34' font-family='sans-serif' text-anchor='middle' fill='#7a4a00'>$</text>"
        "</svg>";
    std::vector<std::string> paths;
    for (int i = 0; i < 48; ++i) paths.push_back(Write("coin" + std::to_string(i) + ".svg", svg));
    // Side by side first, while the text library is still cold: its first use is the racy one.
    const std::vector<eng::render::SvgResult> together = eng::render::RasterizeSvgs(paths, 48, 8);
    const RgbaPixels alone = RasterizeSvg(paths[0], 48);
    ASSERT_EQ(together.size(), paths.size());
    for (size_t i = 0; i < together.size(); ++i) {
        EXPECT_EQ(together[i].error, "") << paths[i];
        EXPECT_EQ(together[i].pixels.rgba, alone.rgba) << paths[i];
    }
}

}  // namespace
