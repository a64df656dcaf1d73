/*
 * Finds the font files, opens them with FreeType and HarfBuzz, and turns text into placed glyphs
 * and glyphs into RGBA bitmaps. Settings become a Choice, Resolve fills its gaps from the
 * installed fonts, and the FontLibrary constructor opens one face per style plus the emoji face.
 * AdvanceEm measures single code points and Shape lays out whole texts; both pick faces through
 * FaceFor and work in ems, so the pixel size first matters in Rasterize, which takes the face
 * index and glyph id that Shape returned. Const methods still change state: the advance cache, and
 * the size and glyph slot inside each FreeType face.
 */
#include "platform/render/font_library.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/render/system_fonts.h"

namespace eng::render {

namespace {
// A colour strike is far larger than text sizes: average it down once, weighting by
// alpha so that edges do not darken, instead of minifying on the GPU every frame.
GlyphBitmap Downscale(const GlyphBitmap& in) {
    // The copy keeps the bearings and the colour flag. Rasterize has already scaled left and top
    // to target pixels, so setting the scale to 1 does not move the glyph.
    GlyphBitmap out = in;
    // Rounded up and at least 1, so that a partly covered last column is kept: 130 pixels at scale
    // 0.25 give 32.5, hence 33.
    out.width = std::max(1, static_cast<int>(std::ceil(static_cast<float>(in.width) * in.scale)));
    out.height = std::max(1, static_cast<int>(std::ceil(static_cast<float>(in.height) * in.scale)));
    out.scale = 1.0f;
    out.rgba.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4, 0);
    float step = 1.0f / in.scale;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            // The box of source pixels under this target pixel. At scale 0.25 the step is 4, and x
            // = 1 averages columns 4 to 8; the extra column takes in a partly covered one, and the
            // min keeps the box inside the image.
            int x0 = static_cast<int>(static_cast<float>(x) * step);
            int x1 = std::min(in.width, static_cast<int>(static_cast<float>(x + 1) * step) + 1);
            int y0 = static_cast<int>(static_cast<float>(y) * step);
            int y1 = std::min(in.height, static_cast<int>(static_cast<float>(y + 1) * step) + 1);
            float r = 0, g = 0, b = 0, a = 0;
            int n = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const uint8_t* p = &in.rgba[(static_cast<size_t>(sy) * static_cast<size_t>(in.width) + static_cast<size_t>(sx)) * 4];
                    float pa = p[3] / 255.0f;
                    r += p[0] * pa, g += p[1] * pa, b += p[2] * pa, a += pa;
                    ++n;
                }
            uint8_t* o = &out.rgba[(static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)) * 4];
            // The pixel stays transparent black from the assign above, and the divisions below
            // never see a zero.
            if (n == 0 || a <= 0.0f) continue;
            // Colour is divided by the summed alpha, alpha by the pixel count: two opaque red
            // pixels and two empty ones give full red with alpha 127.
            o[0] = static_cast<uint8_t>(std::min(255.0f, r / a));
            o[1] = static_cast<uint8_t>(std::min(255.0f, g / a));
            o[2] = static_cast<uint8_t>(std::min(255.0f, b / a));
            o[3] = static_cast<uint8_t>(std::min(255.0f, a / static_cast<float>(n) * 255.0f));
        }
    return out;
}

}  // namespace

// Whole ranges count, such as U+2600 to U+27BF. For FaceFor this is a preference: a code point the
// emoji face lacks still goes to the text faces.
bool IsEmojiPresentation(char32_t c) {
    return (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x1F000 && c <= 0x1F2FF) || (c >= 0x2600 && c <= 0x27BF) ||
           c == 0x2B50 || c == 0x2B55 || c == 0x2B1B || c == 0x2B1C || (c >= 0x231A && c <= 0x231B) ||
           (c >= 0x23E9 && c <= 0x23FA) || c == 0x3030 || c == 0x303D || c == 0x3297 || c == 0x3299;
}

// Shape keeps these in the run of their base without asking FaceFor. A run split in front of one
// would give HarfBuzz half a sequence, and the combined glyph could not form.
bool IsClusterExtender(char32_t c) {
    return c == 0x200D || c == 0xFE0F || c == 0xFE0E || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F) ||
           c == 0x20E3;
}

FontPaths::Choice FontPaths::Choice::FromSettings(const Settings& s) {
    Choice c;
    c.family = s.GetString("window.font_family", c.family);
    c.emojiFamily = s.GetString("window.emoji_font_family", c.emojiFamily);
    // A missing key gives nullopt, which sends Resolve to the system fonts; a key that is present
    // is taken as it stands.
    auto named = [&](const char* key) -> std::optional<std::string> {
        if (!s.Has(key)) return std::nullopt;
        return s.GetString(key, "");
    };
    c.regular = named("window.font");
    c.bold = named("window.font_bold");
    c.italic = named("window.font_italic");
    c.boldItalic = named("window.font_bold_italic");
    c.emoji = named("window.emoji_font");
    return c;
}

// Each face is the file named by a setting, else the system match, else an empty path. Nothing is
// opened here: the FontLibrary constructor finds out whether a path works.
FontPaths FontPaths::Resolve(const Choice& c) {
    // Only looked up when some face is not named by a setting.
    std::unique_ptr<SystemFonts> system;
    const std::string& family = c.family;
    const std::string& emojiFamily = c.emojiFamily;
    // The key both selects the setting and names it in the warning; a key that matches none of the
    // four text faces means the emoji face.
    auto pick = [&](const char* key, const std::string& fam, bool wantBold, bool wantItalic,
                    bool wantColor) -> std::string {
        const std::string k = key;
        const std::optional<std::string>& named = k == "window.font"             ? c.regular
                                                  : k == "window.font_bold"       ? c.bold
                                                  : k == "window.font_italic"     ? c.italic
                                                  : k == "window.font_bold_italic" ? c.boldItalic
                                                                                   : c.emoji;
        if (named) return *named;
        if (!system) system = std::make_unique<SystemFonts>();
        std::optional<FontMatch> m = system->Find(fam, wantBold, wantItalic, wantColor);
        // A face without colour is no emoji face: better boxes (and the warning) than
        // black-and-white pictographs of another size.
        if (!m || (wantColor && !m->color)) return "";
        // Bold and italic lookups stay quiet, so a missing text family is reported once and not
        // four times.
        if (!wantBold && !wantItalic && !m->IsFamily(fam))
            eng::Log::Warningf("The font family '{}' is not installed; '{}' ({}) is used instead (set {} or {})", fam,
                               m->families.empty() ? m->file : m->families.front(), m->file,
                               wantColor ? "window.emoji_font_family" : "window.font_family", key);
        return m->file;
    };
    FontPaths p;
    p.regular = pick("window.font", family, false, false, false);
    p.bold = pick("window.font_bold", family, true, false, false);
    p.italic = pick("window.font_italic", family, false, true, false);
    p.boldItalic = pick("window.font_bold_italic", family, true, true, false);
    p.emoji = pick("window.emoji_font", emojiFamily, false, false, true);
    return p;
}

// One font file opened twice: FreeType answers which glyphs exist and draws them, HarfBuzz shapes
// and measures.
struct FontLibrary::Face {
    FT_Face ft = nullptr;
    hb_font_t* hb = nullptr;
    float upem = 2048;
    bool color = false;
    int strikePpem = 0;  // colour bitmap fonts: the one fixed size
    // The size last set on ft, so that Rasterize sets it again only when it changes.
    int currentPx = 0;
    ~Face() {
        if (hb) hb_font_destroy(hb);
        if (ft) FT_Done_Face(ft);
    }
};

FontLibrary::FontLibrary(const FontPaths& paths) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib)) throw FontError("FreeType could not start");
    ft_ = lib;
    // Returns null on a missing file or an open error; the caller decides whether that matters.
    // FreeType calls return non-zero on failure.
    auto open = [&](const std::string& path, bool color) -> std::unique_ptr<Face> {
        if (path.empty() || !std::filesystem::exists(path)) return nullptr;
        auto f = std::make_unique<Face>();
        if (FT_New_Face(lib, path.c_str(), 0, &f->ft)) return nullptr;
        f->upem = f->ft->units_per_EM > 0 ? static_cast<float>(f->ft->units_per_EM) : 2048.0f;
        f->color = color && FT_HAS_COLOR(f->ft);
        if (f->color && f->ft->num_fixed_sizes > 0) {
            FT_Select_Size(f->ft, 0);
            f->strikePpem = static_cast<int>(f->ft->size->metrics.x_ppem);
        }
        hb_blob_t* blob = hb_blob_create_from_file(path.c_str());
        hb_face_t* face = hb_face_create(blob, 0);
        f->hb = hb_font_create(face);
        // The font holds its own reference to the face, and the face to the blob, so these calls
        // drop just the local references. Destroying the font in ~Face releases the rest.
        hb_face_destroy(face);
        hb_blob_destroy(blob);
        int upem = static_cast<int>(f->upem);
        // With the scale equal to upem, HarfBuzz answers in font units: an advance of 1024 at 2048
        // units per em is 0.5 em, whatever pixel size Rasterize last set.
        hb_font_set_scale(f->hb, upem, upem);
        hb_ot_font_set_funcs(f->hb);
        return f;
    };
    std::unique_ptr<Face> regular = open(paths.regular, false);
    if (!regular) {
        // The destructor does not run when a constructor throws, so the library is closed here.
        FT_Done_FreeType(lib);
        ft_ = nullptr;
        throw FontError(paths.regular.empty()
                            ? std::string("no UI font is installed: install fonts-dejavu-core (scripts/setup.sh) or set "
                                          "window.font to a font file")
                            : "the UI font '" + paths.regular +
                                  "' cannot be opened: install fonts-dejavu-core (scripts/setup.sh) or set window.font");
    }
    // Line metrics come from the regular face alone, so bold, italic or emoji in a line do not
    // change its height.
    lineHeightEm_ = static_cast<float>(regular->ft->height) / regular->upem;
    ascenderEm_ = static_cast<float>(regular->ft->ascender) / regular->upem;
    faces_.resize(5);
    faces_[1] = open(paths.bold, false);
    faces_[2] = open(paths.italic, false);
    faces_[3] = open(paths.boldItalic, false);
    faces_[4] = open(paths.emoji, true);
    faces_[0] = std::move(regular);
    if (!faces_[4] || !faces_[4]->color)
        eng::Log::Warningf("The emoji font '{}' cannot be opened as a colour font: emoji will show as boxes "
                           "(install fonts-noto-color-emoji or set window.emoji_font)",
                           paths.emoji);
    // A face without colour is dropped after the warning has looked at it; from here on a null
    // test is enough to know whether emoji can be drawn.
    if (faces_[4] && !faces_[4]->color) faces_[4].reset();
}

FontLibrary::~FontLibrary() {
    // The faces must go first: closing the library also frees any FreeType face still open, and
    // ~Face would then free it again.
    faces_.clear();
    if (ft_) FT_Done_FreeType(static_cast<FT_Library>(ft_));
}

bool FontLibrary::hasEmoji() const { return faces_[4] != nullptr; }

// Tries the emoji face if the emoji form is wanted, then the asked style, the regular face and the
// emoji face once more. A digit followed by U+FE0F goes to the emoji face if that has the digit.
// When no face has the code point, the text face is returned and draws its missing-glyph box.
int FontLibrary::FaceFor(char32_t c, char32_t next, FaceStyle style) const {
    const Face* emoji = faces_[4].get();
    bool wantsEmoji = IsEmojiPresentation(c) || next == 0xFE0F;
    if (emoji && wantsEmoji && FT_Get_Char_Index(emoji->ft, c)) return 4;
    int s = static_cast<int>(style);
    if (s < 4 && faces_[static_cast<size_t>(s)] && FT_Get_Char_Index(faces_[static_cast<size_t>(s)]->ft, c)) return s;
    if (FT_Get_Char_Index(faces_[0]->ft, c)) return 0;
    if (emoji && FT_Get_Char_Index(emoji->ft, c)) return 4;
    return s < 4 && faces_[static_cast<size_t>(s)] ? s : 0;
}

float FontLibrary::AdvanceEm(char32_t c) const {
    // Layout adds up advances one code point at a time, so marks that are drawn into the glyph
    // before them must add nothing, or a joined emoji would measure wider than it is drawn.
    if (c == 0x200D || c == 0xFE0F || c == 0xFE0E || c == 0x200B || (c >= 0x0300 && c <= 0x036F) ||
        (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F) || c == 0x20E3 || c == '\n')
        return 0.0f;
    auto it = advanceCache_.find(c);
    if (it != advanceCache_.end()) return it->second;
    // Measured in the regular style without the following code point, so the code point alone can
    // be the cache key.
    int f = FaceFor(c, 0, FaceStyle::Regular);
    const Face& face = *faces_[static_cast<size_t>(f)];
    hb_codepoint_t gid = 0;
    // Kept, and cached, when the chosen face has no glyph for the code point.
    float em = 0.5f;
    if (hb_font_get_nominal_glyph(face.hb, c, &gid)) {
        em = static_cast<float>(hb_font_get_glyph_h_advance(face.hb, gid)) / face.upem;
        if (f == 4) em *= kEmojiScale;
    }
    advanceCache_[c] = em;
    return em;
}

std::vector<ShapedGlyph> FontLibrary::Shape(std::u32string_view text, FaceStyle style) const {
    std::vector<ShapedGlyph> out;
    size_t i = 0;
    while (i < text.size()) {
        // A run: code points of one face, cluster extenders staying with their base.
        char32_t next = i + 1 < text.size() ? text[i + 1] : 0;
        int face = FaceFor(text[i], next, style);
        size_t j = i + 1;
        while (j < text.size()) {
            char32_t c = text[j];
            // Keeps joined emoji whole: in person, U+200D, laptop, the joiner is an extender and
            // the laptop follows a joiner, so the three reach HarfBuzz as one run.
            if (IsClusterExtender(c) || (face == 4 && j > 0 && text[j - 1] == 0x200D)) {
                ++j;
                continue;
            }
            char32_t n = j + 1 < text.size() ? text[j + 1] : 0;
            if (FaceFor(c, n, style) != face) break;
            ++j;
        }
        const Face& f = *faces_[static_cast<size_t>(face)];
        hb_buffer_t* buf = hb_buffer_create();
        // The whole text is passed with the run as a window into it, so HarfBuzz sees the
        // neighbouring characters as context but returns glyphs for the run alone.
        hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(text.data()), static_cast<int>(text.size()),
                            static_cast<unsigned>(i), static_cast<int>(j - i));
        hb_buffer_guess_segment_properties(buf);
        hb_shape(f.hb, buf, nullptr, 0);
        unsigned n = 0;
        hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
        hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
        // Font units to ems; emoji shrink by the same factor in AdvanceEm and Rasterize.
        float k = (face == 4 ? kEmojiScale : 1.0f) / f.upem;
        for (unsigned g = 0; g < n; ++g)
            out.push_back({face, info[g].codepoint, static_cast<float>(pos[g].x_offset) * k,
                           static_cast<float>(pos[g].y_offset) * k, static_cast<float>(pos[g].x_advance) * k});
        hb_buffer_destroy(buf);
        i = j;
    }
    return out;
}

// Any failure returns an empty bitmap of width 0. The FreeType glyph slot is overwritten by the
// next load, so the pixels are copied out.
GlyphBitmap FontLibrary::Rasterize(int faceIndex, uint32_t glyph, int pixelSize) const {
    GlyphBitmap out;
    Face* face = faces_[static_cast<size_t>(faceIndex)].get();
    if (!face) return out;
    FT_Face ft = face->ft;
    if (face->color) {
        if (FT_Load_Glyph(ft, glyph, FT_LOAD_COLOR)) return out;
        out.color = true;
        // The strike has one fixed size, chosen when the face was opened, so the wanted size
        // becomes a scale: 40 pixels with a strike of 136 give 40 * 0.85 / 136 = 0.25.
        out.scale = static_cast<float>(pixelSize) * kEmojiScale / static_cast<float>(std::max(1, face->strikePpem));
    } else {
        if (face->currentPx != pixelSize) {
            FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(pixelSize));
            face->currentPx = pixelSize;
        }
        if (FT_Load_Glyph(ft, glyph, FT_LOAD_TARGET_LIGHT)) return out;
    }
    // Colour strikes arrive as bitmaps already; outlines are rendered here.
    if (ft->glyph->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL)) return out;
    const FT_Bitmap& bm = ft->glyph->bitmap;
    out.width = static_cast<int>(bm.width);
    out.height = static_cast<int>(bm.rows);
    out.left = static_cast<float>(ft->glyph->bitmap_left) * out.scale;
    out.top = static_cast<float>(ft->glyph->bitmap_top) * out.scale;
    out.rgba.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
    for (int y = 0; y < out.height; ++y) {
        // Rows lie pitch bytes apart, which can be more than the width needs.
        const uint8_t* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        for (int x = 0; x < out.width; ++x) {
            uint8_t* px = &out.rgba[(static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)) * 4];
            if (bm.pixel_mode == FT_PIXEL_MODE_BGRA) {
                // Premultiplied BGRA to straight RGBA.
                uint8_t b = row[x * 4], g = row[x * 4 + 1], r = row[x * 4 + 2], a = row[x * 4 + 3];
                // Red stored as 128 under alpha 128 becomes 128 * 255 / 128 = 255. Alpha 0 gives 0
                // instead of dividing by it.
                auto un = [a](uint8_t c) { return a ? static_cast<uint8_t>(std::min(255, c * 255 / a)) : uint8_t{0}; };
                px[0] = un(r), px[1] = un(g), px[2] = un(b), px[3] = a;
            } else if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
                // One bit per pixel, highest bit first: x = 10 is bit 5 of byte 1.
                uint8_t on = (row[x >> 3] >> (7 - (x & 7))) & 1;
                px[0] = px[1] = px[2] = 255, px[3] = on ? 255 : 0;
            } else {
                px[0] = px[1] = px[2] = 255, px[3] = row[x];
            }
        }
    }
    // Only shrinking is done here. At a scale of 1 or more the bitmap keeps its size, and
    // out.scale tells the drawer how far to enlarge it.
    if (out.color && out.scale < 1.0f && out.width > 0 && out.height > 0) out = Downscale(out);
    return out;
}

}  // namespace eng::render
