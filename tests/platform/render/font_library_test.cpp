// The real fonts: each code point finds a face that has it, emoji go to the colour
// face (sequences joined into one glyph), and the metrics layout uses are the font's.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/render/font_library.h"
#include "platform/render/system_fonts.h"

namespace {

using eng::render::FaceStyle;
using eng::render::FontLibrary;

// Runs real font files through lookup, shaping, rasterising and measuring. FontPaths come from the
// settings, with the system lookup filling in what they don't name, and FontLibrary opens those
// files. Shape then turns code points into glyphs that each carry a face index, and Rasterize
// takes that face and glyph together. The fixture builds a new library for each test, so the tests
// share no loaded state, but the expected values need the DejaVu Sans and Noto Color Emoji
// families to be installed.
class FontLibraryTest : public testing::Test {
protected:
    FontLibrary fonts{eng::render::FontPaths::FromSettings(eng::Settings::Global())};
    static constexpr int kEmoji = static_cast<int>(FaceStyle::Emoji);
};

struct ShapeCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    std::u32string text;
    // Counts glyphs after joining, not code points.
    size_t glyphs;
    int face;  // of every glyph
};

// The base fixture is already a testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class FontShapeTest : public FontLibraryTest, public testing::WithParamInterface<ShapeCase> {};

TEST_P(FontShapeTest, RunsGoToTheFaceThatHasThem) {
    const ShapeCase& c = GetParam();
    auto glyphs = fonts.Shape(c.text, FaceStyle::Regular);
    ASSERT_EQ(glyphs.size(), c.glyphs);
    for (const auto& g : glyphs) {
        EXPECT_EQ(g.face, c.face);
        EXPECT_NE(g.glyph, 0u) << "no glyph is the missing-glyph box";
        EXPECT_GT(g.advance, 0.0f);
    }
}

// Where a sequence joins, the glyph count falls below the code point count: the heart and its
// selector are 2 code points and 1 glyph, and so are the thumb and its skin tone.
INSTANTIATE_TEST_SUITE_P(
    Fonts, FontShapeTest,
    testing::Values(ShapeCase{"Latin", U"Hello", 5, 0}, ShapeCase{"Accented", U"Déjà", 4, 0},
                    ShapeCase{"PartyPopper", U"\U0001F389", 1, 4}, ShapeCase{"Sparkles", U"\u2728", 1, 4},
                    ShapeCase{"HeartWithSelector", U"\u2764\uFE0F", 1, 4},
                    // Man, woman, girl joined by zero-width joiners: one family glyph.
                    ShapeCase{"ZwjFamily", U"\U0001F468\u200D\U0001F469\u200D\U0001F467", 1, 4},
                    ShapeCase{"SkinTone", U"\U0001F44D\U0001F3FD", 1, 4}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(FontLibraryTest, MixedTextSplitsIntoRunsAndEmojiRasteriseInColour) {
    auto glyphs = fonts.Shape(U"Win \U0001F48E!", FaceStyle::Bold);
    // One glyph per code point: W, i, n and the space are 0 to 3, the gem is 4 and the exclamation
    // mark 5, which has to return to the bold face.
    ASSERT_EQ(glyphs.size(), 6u);
    EXPECT_EQ(glyphs[0].face, static_cast<int>(FaceStyle::Bold));
    EXPECT_EQ(glyphs[4].face, kEmoji);
    EXPECT_EQ(glyphs[5].face, static_cast<int>(FaceStyle::Bold));

    // A glyph number means something only within its own face, so the two are passed as a pair.
    eng::render::GlyphBitmap gem = fonts.Rasterize(kEmoji, glyphs[4].glyph, 40);
    ASSERT_TRUE(gem.color);
    // Scaled from the large colour strike to about the text size.
    EXPECT_GT(gem.height, 25);
    EXPECT_LT(gem.height, 50);
    int saturated = 0;
    // Writing the bound as i + 3 < size keeps an empty bitmap out of the loop; size() - 3 would
    // wrap round, being unsigned.
    for (size_t i = 0; i + 3 < gem.rgba.size(); i += 4) {
        int mx = std::max({gem.rgba[i], gem.rgba[i + 1], gem.rgba[i + 2]});
        int mn = std::min({gem.rgba[i], gem.rgba[i + 1], gem.rgba[i + 2]});
        // Counts pixels more than half opaque whose channels differ clearly: (120, 200, 240) has a
        // spread of 120 and counts, while any grey has a spread of 0 and does not.
        if (gem.rgba[i + 3] > 128 && mx - mn > 60) ++saturated;
    }
    EXPECT_GT(saturated, 50);

    eng::render::GlyphBitmap w = fonts.Rasterize(glyphs[0].face, glyphs[0].glyph, 40);
    EXPECT_FALSE(w.color);
    EXPECT_GT(w.width, 20);
}

TEST_F(FontLibraryTest, MetricsAreTheFontsOwn) {
    // The metrics take shared ownership of a library, so they get one of their own; the fixture
    // holds its library by value.
    eng::render::FreeTypeFontMetrics m(std::make_shared<FontLibrary>(eng::render::FontPaths::FromSettings(eng::Settings::Global())));
    // DejaVu Sans: 'W' is much wider than 'i'; the line is ascender + descender.
    EXPECT_GT(m.Advance(U'W', 20), 2.5f * m.Advance(U'i', 20));
    EXPECT_NEAR(m.LineHeight(20), 20 * 1.164f, 0.1f);
    EXPECT_GT(m.Advance(U'\U0001F389', 20), 15.0f);
    // Joiners and selectors add no width, so a sum over the code points of a sequence is not
    // widened by them.
    EXPECT_EQ(m.Advance(U'\u200D', 20), 0.0f);
    EXPECT_EQ(m.Advance(U'\uFE0F', 20), 0.0f);
}

TEST(FontLibraryMissing, AMissingUIFontNamesTheFileAndTheSetting) {
    eng::render::FontPaths p;
    p.regular = "/nonexistent/Font.ttf";
    try {
        // FAIL() is reached only if the constructor returns, so the test passes only by way of a
        // FontError.
        FontLibrary f(p);
        FAIL() << "opened a missing font";
    } catch (const eng::render::FontError& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("/nonexistent/Font.ttf"), std::string::npos);
        EXPECT_NE(what.find("window.font"), std::string::npos);
    }
}

// The game's faces come from fontconfig, not from one distribution's paths.
TEST(SystemFonts, TheGamesFamiliesAnswerRealFilesInEachStyle) {
    eng::render::SystemFonts fonts;
    struct Face {
        const char* family;
        bool bold, italic, color;
        const char* style;  // expected in the face's style name
    };
    const Face faces[] = {{"DejaVu Sans", false, false, false, "Book"},
                          {"DejaVu Sans", true, false, false, "Bold"},
                          {"DejaVu Sans", false, true, false, "Oblique"},
                          {"DejaVu Sans", true, true, false, "Bold Oblique"},
                          {"Noto Color Emoji", false, false, true, "Regular"}};
    std::set<std::string> files;
    for (const Face& f : faces) {
        SCOPED_TRACE(std::string(f.family) + " " + f.style);
        std::optional<eng::render::FontMatch> m = fonts.Find(f.family, f.bold, f.italic, f.color);
        ASSERT_TRUE(m.has_value());
        EXPECT_TRUE(std::filesystem::is_regular_file(m->file)) << m->file;
        // Fontconfig answers with its nearest match when a family is absent, so getting a file is
        // not enough to show that it is the right one.
        EXPECT_TRUE(m->IsFamily(f.family));
        EXPECT_EQ(m->style, f.style);
        EXPECT_EQ(m->color, f.color);
        files.insert(m->file);
    }
    // The set drops duplicates: if the oblique request were answered with the regular file, it
    // would hold 4 paths and not 5.
    EXPECT_EQ(files.size(), std::size(faces)) << "each style is a face of its own";
}

TEST(SystemFonts, ASettingNamingAFileWinsAndAMissingFamilyFallsBackWithAWarning) {
    eng::render::SystemFonts system;
    const std::string bold = system.Find("DejaVu Sans", true, false, false)->file;
    const std::string dir = testing::TempDir() + "/named_font";
    std::filesystem::create_directories(dir);
    const std::string named = dir + "/MyFont.ttf";
    // The copy has a path that the system lookup would not give for this family, so finding it in
    // p.regular shows that the setting was used. Overwriting lets the test run again over an old
    // copy.
    std::filesystem::copy_file(bold, named, std::filesystem::copy_options::overwrite_existing);

    eng::Settings s;
    s.Set("window.font", named);
    eng::render::FontPaths p = eng::render::FontPaths::FromSettings(s);
    EXPECT_EQ(p.regular, named);
    EXPECT_EQ(p.bold, bold) << "faces no setting names are still looked up";
    FontLibrary fromNamed(p);
    EXPECT_TRUE(fromNamed.hasEmoji());

    // Has to exist before FromSettings runs, since the warning is logged during that call.
    eng::LogCapture log;
    eng::Settings missing;
    missing.Set("window.font_family", "No Such Family Anywhere");
    eng::render::FontPaths fallback = eng::render::FontPaths::FromSettings(missing);
    EXPECT_TRUE(std::filesystem::is_regular_file(fallback.regular)) << fallback.regular;
    // Several faces are looked up for the family, yet the warning is expected just once.
    EXPECT_EQ(log.Count("'No Such Family Anywhere' is not installed"), 1);
    FontLibrary fromFallback(fallback);
    EXPECT_GT(fromFallback.lineHeightEm(), 0.5f);
}

}  // namespace
