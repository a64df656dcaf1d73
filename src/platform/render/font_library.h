#pragma once
// The game's fonts: a Latin UI font in four styles and a colour emoji font, shaped
// with HarfBuzz and rasterised with FreeType. Each code point goes to the first face
// that has it (emoji presentation first to the emoji face), so texts with emoji show
// them in colour, never as boxes. Also the real FontMetrics behind text layout.
// GL-free: the UI renderer uploads what it rasterises.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ui/font_metrics.h"

namespace eng {
class Settings;
}

namespace eng::render {

class FontError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class FaceStyle { Regular = 0, Bold = 1, Italic = 2, BoldItalic = 3, Emoji = 4 };

struct FontPaths {
    std::string regular, bold, italic, boldItalic, emoji;
    // Settings window.font, window.font_bold, window.font_italic,
    // window.font_bold_italic, window.emoji_font name files; a face no setting names
    // is looked up through fontconfig: window.font_family ("DejaVu Sans") in its four
    // styles, window.emoji_font_family ("Noto Color Emoji") among colour fonts (none
    // when no colour font is installed).
    static FontPaths FromSettings(const Settings& settings) { return Resolve(Choice::FromSettings(settings)); }

    // What the settings ask for, read where the settings are read (the main thread);
    // Resolve asks fontconfig for the rest, on any thread.
    struct Choice {
        std::optional<std::string> regular, bold, italic, boldItalic, emoji;  // named by a setting
        std::string family = "DejaVu Sans", emojiFamily = "Noto Color Emoji";
        static Choice FromSettings(const Settings& settings);
    };
    static FontPaths Resolve(const Choice& choice);
};

// One glyph of a shaped run, in ems of the run's font size.
struct ShapedGlyph {
    int face = 0;
    uint32_t glyph = 0;
    float x = 0, y = 0;  // offset from the pen position
    float advance = 0;
};

struct GlyphBitmap {
    int width = 0, height = 0;
    float left = 0, top = 0;   // bearing in target pixels
    float scale = 1.0f;        // bitmap pixels -> target pixels (colour bitmaps are scaled)
    bool color = false;
    std::vector<uint8_t> rgba;  // straight alpha; a plain glyph is white with coverage as alpha
};

class FontLibrary {
public:
    // Opens the faces; a missing regular face throws FontError naming the file and
    // the setting. Other styles fall back to the regular face; a missing emoji face
    // only logs a warning (emoji then come out as boxes).
    explicit FontLibrary(const FontPaths& paths);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    bool hasEmoji() const;
    // The face a code point is drawn with in a text of `style` (`next` is the code
    // point after it: U+FE0F asks for the emoji form).
    int FaceFor(char32_t c, char32_t next, FaceStyle style) const;
    // Advance of one code point in ems (what layout uses), and the line metrics.
    float AdvanceEm(char32_t c) const;
    float lineHeightEm() const { return lineHeightEm_; }
    float ascenderEm() const { return ascenderEm_; }

    // Splits `text` into runs of one face and shapes each; positions in ems.
    std::vector<ShapedGlyph> Shape(std::u32string_view text, FaceStyle style) const;
    // Rasterises a glyph at `pixelSize` pixels per em. Emoji come from the colour strike, scaled.
    GlyphBitmap Rasterize(int face, uint32_t glyph, int pixelSize) const;

private:
    struct Face;
    std::vector<std::unique_ptr<Face>> faces_;  // indexed by FaceStyle
    void* ft_ = nullptr;                          // FT_Library
    float lineHeightEm_ = 1.2f, ascenderEm_ = 0.9f;
    mutable std::unordered_map<char32_t, float> advanceCache_;
};

// FontMetrics from the real faces, installed with FontMetrics::SetActive by the window.
class FreeTypeFontMetrics : public FontMetrics {
public:
    explicit FreeTypeFontMetrics(std::shared_ptr<const FontLibrary> fonts) : fonts_(std::move(fonts)) {}
    float Advance(char32_t codePoint, float fontSize) const override { return fonts_->AdvanceEm(codePoint) * fontSize; }
    float LineHeight(float fontSize) const override { return fonts_->lineHeightEm() * fontSize; }

private:
    std::shared_ptr<const FontLibrary> fonts_;
};

// Drawn emoji are this many ems tall (the colour strike is larger than the Latin face).
inline constexpr float kEmojiScale = 0.85f;

// True for code points shown as emoji by default.
bool IsEmojiPresentation(char32_t c);
// Joiners, variation selectors, skin tones, tags and the keycap: they extend the
// glyph before them.
bool IsClusterExtender(char32_t c);

}  // namespace eng::render
