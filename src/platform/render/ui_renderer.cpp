/*
 * Draws an engine's UI canvases as one batch of textured quads per pass, world canvases in
 * DrawWorld and screen canvases in DrawScreen. Each pass empties the shared vertex list, walks the
 * object trees parents first, uploads the glyph rows that changed and issues a single draw call,
 * in which a shape number in the vertices picks glyph, shape or icon. Glyphs and icons are
 * rasterised on first use during the walk, and laid-out text is cached per element. DrawScreen
 * also advances the frame count and tidies the caches. Construction, drawing and destruction need
 * the GL context current.
 */
#include "platform/render/ui_renderer.h"

// [SECTION] Shaders
// [SECTION] Icon atlas
// [SECTION] Glyph atlas
// [SECTION] Rich text
// [SECTION] Text quads (cached per text element)
// [SECTION] Tree walk and draw
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/number_text.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/utf8.h"
#include "platform/render/font_library.h"
#include "platform/render/gl_util.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/svg_raster.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/ui_system.h"

namespace eng::render {

namespace {

// [SECTION] Shaders

const char* kUIVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec2 aLocal;
layout(location = 3) in vec2 aSize;
layout(location = 4) in vec4 aColor;
layout(location = 5) in vec4 aParams;
layout(location = 6) in vec4 aClip;
uniform mat4 uProj;
out vec2 vPos;
flat out vec4 vClip;
out vec2 vUV;
out vec2 vLocal;
out vec2 vSize;
out vec4 vColor;
out vec4 vParams;
void main() {
    vUV = aUV;
    vLocal = aLocal;
    vSize = aSize;
    vColor = aColor;
    vParams = aParams;
    vPos = aPos.xy;
    vClip = aClip;
    gl_Position = uProj * vec4(aPos, 1.0);
}
)";

// Shapes as signed distances in pixels (negative inside), antialiased over one pixel.
const char* kUIFS = R"(#version 330 core
in vec2 vUV;
in vec2 vLocal;
in vec2 vSize;
in vec4 vColor;
in vec4 vParams;
in vec2 vPos;
flat in vec4 vClip;
uniform sampler2D uAtlas;
uniform sampler2D uIcons;
out vec4 fragColor;
float box(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
float star5(vec2 p, float r, float rf) {
    const vec2 k1 = vec2(0.809016994375, -0.587785252292);
    const vec2 k2 = vec2(-k1.x, k1.y);
    p.x = abs(p.x);
    p -= 2.0 * max(dot(k1, p), 0.0) * k1;
    p -= 2.0 * max(dot(k2, p), 0.0) * k2;
    p.x = abs(p.x);
    p.y -= r;
    vec2 ba = rf * vec2(-k1.y, k1.x) - vec2(0, 1);
    float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
    return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}
float heart(vec2 p) {
    p.x = abs(p.x);
    if (p.y + p.x > 1.0) return sqrt(dot(p - vec2(0.25, 0.75), p - vec2(0.25, 0.75))) - sqrt(2.0) / 4.0;
    return sqrt(min(dot(p - vec2(0.0, 1.0), p - vec2(0.0, 1.0)),
                    dot(p - 0.5 * max(p.x + p.y, 0.0), p - 0.5 * max(p.x + p.y, 0.0)))) * sign(p.x - p.y);
}
void main() {
    // Outside the scroll view the element is under: not drawn.
    if (vPos.x < vClip.x || vPos.y < vClip.y || vPos.x > vClip.z || vPos.y > vClip.w) discard;
    int shape = int(vParams.x + 0.5);
    float fill = vParams.y;
    int fillMode = int(vParams.w + 0.5);
    if (fill < 0.9999) {
        if (fillMode == 1 && vLocal.x > fill) discard;
        if (fillMode == 2) {
            vec2 d = vLocal - 0.5;
            float a = atan(d.x, d.y);  // 0 at the top, clockwise
            if (a < 0.0) a += 6.2831853;
            if (a > fill * 6.2831853) discard;
        }
    }
    if (shape == 0 || shape == 13) {
        fragColor = vColor * (shape == 0 ? texture(uAtlas, vUV) : texture(uIcons, vUV));
        if (fragColor.a <= 0.002) discard;
        return;
    }
    vec2 hs = vSize * 0.5;
    vec2 p = (vLocal - 0.5) * vSize;
    float m = max(min(hs.x, hs.y), 0.5);
    vec2 q = p / max(hs, vec2(0.5));
    float d = -1.0;
    vec3 tint = vec3(1.0);
    if (shape == 2) d = box(p, hs, min(vParams.z, m));
    else if (shape == 3) d = (length(q) - 1.0) * m;
    else if (shape == 4) d = (abs(length(q) - 0.86) - 0.14) * m;
    else if (shape == 5) d = (abs(q.x) + abs(q.y) - 1.0) * m * 0.7071;
    else if (shape == 6) d = star5(vec2(q.x, q.y * 1.05 + 0.05), 1.0, 0.45) * m;
    else if (shape == 7) d = heart(vec2(q.x * 0.85, q.y * 0.85 + 0.45) * 1.1) * m;
    else if (shape == 8) d = box(p, hs, min(hs.x, hs.y));
    else if (shape == 9) {
        vec2 r1 = vec2(q.x + q.y, q.x - q.y) * 0.7071;
        d = min(box(r1, vec2(0.95, 0.16), 0.1), box(r1.yx, vec2(0.95, 0.16), 0.1)) * m;
    } else if (shape == 10) {
        float l = length(q);
        d = (l - 1.0) * m;
        if (abs(l - 0.72) < 0.07) tint = vec3(0.78);
    } else if (shape == 11) {
        vec2 t = vec2(q.x + 0.25, abs(q.y));
        d = max(-t.x - 0.55, t.x * 0.5 + t.y * 0.866 - 0.55) * m;
    }
    float aa = max(fwidth(p.x), 1e-3);
    float alpha = clamp(0.5 - d / aa, 0.0, 1.0);
    if (shape == 12) alpha = smoothstep(0.45, 1.25, length(q));
    vec4 c = vColor * texture(uAtlas, vUV);
    fragColor = vec4(c.rgb * tint, c.a * alpha);
    if (fragColor.a <= 0.002) discard;
}
)";

// Twenty-one floats in the order of locations 0 to 6 in kUIVS and of the attribute pointers in
// Impl's constructor, so a field changed here must change in all three. local runs from 0 to 1
// across the quad; size is its extent after the element's scale, in which the shader measures
// distances such as the corner radius. Glyph quads pass 1 x 1, as their branch does not read it.
struct UIVertex {
    float pos[3];
    float uv[2];
    float local[2];
    float size[2];
    float color[4];
    float params[4];  // shape, fill, corner radius, fill mode
    float clip[4];    // the scroll view's rectangle (x0 y0 x1 y1) the quad is cut to
};

// Bounds far outside the coordinates of a canvas, so the shader's clip test lets through quads
// that are under no scroll view.
constexpr float kNoClip = 1e9f;

// The shader's shape numbers: 0 a glyph, 1.. the image shapes in order, 13 an icon.
float ShaderShape(ImageShape shape) { return static_cast<float>(static_cast<int>(shape) + 1); }
// Must match the 13 tested in kUIFS, which samples uIcons instead of uAtlas. The image shapes use
// the numbers below it, so an ImageShape whose number reached 13 would be drawn from the icon
// texture.
constexpr float kIconShader = 13.0f;

// [SECTION] Icon atlas

// Every icon drawn so far, rasterised once into one texture of square cells (a
// margin around each keeps the mipmaps from bleeding into the neighbours).
class IconAtlas {
public:
    // 2048 / 192 gives 10 cells a row and so room for 100 icons, with 128 pixels unused at the
    // right and bottom. A picture gets 192 - 2 * 4 = 184 pixels of its cell.
    static constexpr int kSize = 2048, kCell = 192, kMargin = 4, kPerRow = kSize / kCell;

    // Texture coordinates of the picture without its margin.
    struct Place {
        float u0, v0, u1, v1;
    };

    // The icon's place, rasterising it on first use; nullptr for a full atlas or a
    // picture that cannot be drawn (logged once: the start-up checks catch both).
    const Place* Get(const std::string& path) {
        // An entry without a Place marks an earlier failure, so a bad path costs one attempt and
        // one log line, not one per frame.
        if (auto it = places_.find(path); it != places_.end()) return it->second ? &*it->second : nullptr;
        // The empty entry goes in before the work, so both failure returns below leave it behind
        // as the mark. The reference, and the pointer handed out, stay good when the map grows,
        // since unordered_map does not move its elements.
        std::optional<Place>& slot = places_[path];
        const int index = count_;
        if (index >= kPerRow * kPerRow) {
            eng::Log::Error("UI icons: no room left for " + path);
            return nullptr;
        }
        RgbaPixels px;
        try {
            px = RasterizeSvg(path, kCell - 2 * kMargin);
        } catch (const SvgError& e) {
            eng::Log::Error(std::string("UI icons: ") + e.what());
            return nullptr;
        }
        // Counted only after success, so a picture that fails uses up no cell.
        ++count_;
        BleedEdges(px);
        // Index 12 lands in column 2 of row 1: x = 2 * 192 + 4 = 388 and y = 192 + 4 = 196.
        const int x = (index % kPerRow) * kCell + kMargin, y = (index / kPerRow) * kCell + kMargin;
        if (!texture_) Create();
        glBindTexture(GL_TEXTURE_2D, texture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, px.width, px.height, GL_RGBA, GL_UNSIGNED_BYTE, px.rgba.data());
        // Icons shown small are sampled from the lower mipmap levels, so these must be rebuilt
        // after each new picture; the cost falls in the frame that first shows the icon.
        glGenerateMipmap(GL_TEXTURE_2D);
        const float k = 1.0f / kSize;
        slot = Place{static_cast<float>(x) * k, static_cast<float>(y) * k, static_cast<float>(x + px.width) * k,
                     static_cast<float>(y + px.height) * k};
        return &*slot;
    }

    // Creates the texture even when no icon has been drawn yet, so uIcons has a complete texture
    // behind it in each draw.
    void Bind() {
        if (!texture_) Create();
        glBindTexture(GL_TEXTURE_2D, texture_);
    }
    ~IconAtlas() {
        if (texture_) glDeleteTextures(1, &texture_);
    }

private:
    void Create() {
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        // Margins and free cells are averaged into the smaller mipmap levels, so they must start
        // as clear pixels; a null pointer would leave their contents undefined.
        std::vector<uint8_t> clear(static_cast<size_t>(kSize) * kSize * 4, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, clear.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenerateMipmap(GL_TEXTURE_2D);
    }

    // Clear pixels take the colour of an inked neighbour, so filtering at the edges
    // of a shape blends towards its own colour instead of black.
    static void BleedEdges(RgbaPixels& px) {
        // Each pass carries colour one pixel outwards, so two passes give a rim of two pixels.
        // Reading from the copy keeps a pass to that one step; reading px itself would let a
        // colour run along a whole row at once.
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<uint8_t> src = px.rgba;
            for (int y = 0; y < px.height; ++y)
                for (int x = 0; x < px.width; ++x) {
                    uint8_t* o = &px.rgba[(static_cast<size_t>(y) * static_cast<size_t>(px.width) + static_cast<size_t>(x)) * 4];
                    if (o[3] != 0) continue;
                    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= px.width || ny >= px.height) continue;
                        const uint8_t* n =
                            &src[(static_cast<size_t>(ny) * static_cast<size_t>(px.width) + static_cast<size_t>(nx)) * 4];
                        // Skips a neighbour with neither ink nor a colour from the pass before;
                        // RasterizeSvg delivers clear pixels as four zeros.
                        if (n[3] == 0 && (n[0] | n[1] | n[2]) == 0) continue;
                        // Three bytes, the colour alone: alpha stays 0, so the picture's outline
                        // does not grow.
                        std::memcpy(o, n, 3);
                        break;
                    }
                }
        }
    }

    std::unordered_map<std::string, std::optional<Place>> places_;
    // Cells in use, and so also the index of the next free one.
    int count_ = 0;
    GLuint texture_ = 0;
};

// [SECTION] Glyph atlas

constexpr int kAtlasSize = 2048;

// Width and height are in bitmap pixels, and so are left and top, which place the bitmap against
// the pen and the baseline. color marks a glyph that brings its own colours and must not be
// tinted.
struct AtlasGlyph {
    float u0, v0, u1, v1;
    int width, height;
    float left, top;
    bool color;
};

// A shelf packer in main memory: glyphs fill a row from left to right, the tallest sets the row's
// height, and the next row starts below it. Glyphs are not removed singly; Reset empties the lot.
// No GL call is made here, as Impl::Flush copies the dirty rows to the texture. Pointers from Get
// stay good until Reset.
class GlyphAtlas {
public:
    GlyphAtlas() : pixels_(static_cast<size_t>(kAtlasSize) * kAtlasSize * 4, 0) { Reset(); }

    void Reset() {
        std::fill(pixels_.begin(), pixels_.end(), 0);
        glyphs_.clear();
        // A white 4 x 4 block at the origin: shapes sample it.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) std::memset(&pixels_[(static_cast<size_t>(y) * kAtlasSize + static_cast<size_t>(x)) * 4], 255, 4);
        // Packing starts at x = 6 on a shelf already 6 high, so neither this row nor the one below
        // can overwrite the white block.
        x_ = 6, y_ = 0, shelf_ = 6;
        // Marks the whole atlas as changed, so the next upload also replaces the old glyphs in the
        // texture.
        dirtyY0_ = 0, dirtyY1_ = kAtlasSize;
        // Tells the text cache that the texture coordinates it stored are stale.
        ++generation_;
    }
    // 2 / 2048 is the corner shared by texels 1 and 2, so linear filtering mixes four texels from
    // the middle of the white block and the result stays pure white.
    static void WhiteUV(float& u, float& v) { u = v = 2.0f / kAtlasSize; }

    // The glyph's place, rasterising it on first use; nullptr when the atlas is full.
    const AtlasGlyph* Get(const FontLibrary& fonts, int face, uint32_t glyph, int px) {
        // The face takes the top 8 bits, the pixel size the next 16 of the upper half, and the
        // glyph the lower 32. Face numbers must therefore stay below 256. One glyph at two sizes
        // makes two entries.
        uint64_t key = (static_cast<uint64_t>(face) << 56) | (static_cast<uint64_t>(px & 0xFFFF) << 32) | glyph;
        auto it = glyphs_.find(key);
        if (it != glyphs_.end()) return &it->second;
        GlyphBitmap bm = fonts.Rasterize(face, glyph, px);
        int w = bm.width, h = bm.height;
        // The extra pixel leaves a gap, so filtering at a glyph's edge does not pick up its
        // neighbour. At x_ = 2030 a glyph 20 wide needs 2051 columns and opens a new shelf.
        if (x_ + w + 1 > kAtlasSize) {
            x_ = 0;
            y_ += shelf_ + 1;
            shelf_ = 0;
        }
        // A refusal records nothing in glyphs_, so the same glyph is tried afresh at the next
        // request.
        if (y_ + h + 1 > kAtlasSize) return nullptr;
        for (int row = 0; row < h; ++row)
            std::memcpy(&pixels_[(static_cast<size_t>(y_ + row) * kAtlasSize + static_cast<size_t>(x_)) * 4],
                        &bm.rgba[static_cast<size_t>(row) * static_cast<size_t>(w) * 4], static_cast<size_t>(w) * 4);
        AtlasGlyph g{static_cast<float>(x_) / kAtlasSize, static_cast<float>(y_) / kAtlasSize,
                     static_cast<float>(x_ + w) / kAtlasSize, static_cast<float>(y_ + h) / kAtlasSize,
                     w, h, bm.left, bm.top, bm.color};
        x_ += w + 1;
        shelf_ = std::max(shelf_, h);
        dirtyY0_ = std::min(dirtyY0_, y_);
        dirtyY1_ = std::max(dirtyY1_, y_ + h);
        return &glyphs_.emplace(key, g).first->second;
    }

    // The rows written since the last upload.
    bool dirty() const { return dirtyY1_ > dirtyY0_; }
    int dirtyFirstRow() const { return dirtyY0_; }
    int dirtyRowCount() const { return dirtyY1_ - dirtyY0_; }
    // An inverted range counts as empty, and the min and max in Get then take their bounds from
    // the first glyph written.
    void Clean() { dirtyY0_ = kAtlasSize, dirtyY1_ = 0; }
    const uint8_t* pixels() const { return pixels_.data(); }
    int generation() const { return generation_; }

private:
    std::vector<uint8_t> pixels_;
    std::unordered_map<uint64_t, AtlasGlyph> glyphs_;
    int x_ = 0, y_ = 0, shelf_ = 0;
    int dirtyY0_ = 0, dirtyY1_ = kAtlasSize;
    int generation_ = 0;
};

// [SECTION] Rich text

struct Style {
    FaceStyle face = FaceStyle::Regular;
    bool hasColor = false;
    Color color;
    float size = 0.0f;  // 0: the element's size
    // Decides where a run of glyphs ends in TextQuads, so a field added to Style that changes the
    // drawing must be compared here too.
    bool operator==(const Style& o) const {
        return face == o.face && hasColor == o.hasColor && color == o.color && size == o.size;
    }
};

// Takes the names below in lower case, and #rgb, #rgba, #rrggbb or #rrggbbaa, with or without
// quotes. out is written only on success.
bool ParseColor(std::string_view v, Color& out) {
    static const std::pair<const char*, Color> kNamed[] = {
        {"red", {1, 0, 0}},         {"green", {0, 0.5f, 0}},    {"blue", {0, 0, 1}},     {"white", {1, 1, 1}},
        {"black", {0, 0, 0}},       {"yellow", {1, 0.92f, 0.016f}}, {"orange", {1, 0.65f, 0}}, {"purple", {0.5f, 0, 0.5f}},
        {"cyan", {0, 1, 1}},        {"magenta", {1, 0, 1}},     {"grey", {0.5f, 0.5f, 0.5f}}, {"gray", {0.5f, 0.5f, 0.5f}},
        {"lime", {0, 1, 0}}};
    // An opening quote drops the first and the last character; a lone quote leaves nothing and is
    // refused further down.
    if (!v.empty() && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() >= 2 ? v.size() - 2 : 0);
    for (auto& [name, c] : kNamed)
        if (v == name) return out = c, true;
    if (v.empty() || v[0] != '#') return false;
    std::string hex(v.substr(1));
    // Short forms double each digit: #f80 becomes ff8800, which reads as 1, 136 / 255 = 0.533 and
    // 0.
    if (hex.size() == 3 || hex.size() == 4) {
        std::string wide;
        for (char c : hex) wide += std::string(2, c);
        hex = wide;
    }
    if (hex.size() != 6 && hex.size() != 8) return false;
    // std::stoi throws on text that is no number, so the digits are checked before byte() runs.
    for (char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    auto byte = [&](size_t i) { return static_cast<float>(std::stoi(hex.substr(i, 2), nullptr, 16)) / 255.0f; };
    out = {byte(0), byte(2), byte(4), hex.size() == 8 ? byte(6) : 1.0f};
    return true;
}

// The text without its tags (exactly as eng::StripRichText keeps it) and the style of
// each of its code points.
void ParseRichText(std::string_view text, std::u32string& out, std::vector<Style>& styles) {
    // Other tags stay in the text as typed, and so does a '<' with no '>' after it.
    static const std::string_view kTags[] = {"b", "i", "color", "size"};
    std::string bytes;
    std::vector<Style> byteStyles;
    // Colour and size share this stack, whose bottom entry is the plain style and is never popped.
    // Bold and italic are counted apart, so they may cross the others: in
    // <b><color=red>x</b>y</color> the y is red but no longer bold.
    std::vector<Style> stack{Style{}};
    bool bold = false, italic = false;
    int boldDepth = 0, italicDepth = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            size_t close = text.find('>', i);
            if (close != std::string_view::npos) {
                std::string_view inner = text.substr(i + 1, close - i - 1);
                bool closing = !inner.empty() && inner[0] == '/';
                if (closing) inner.remove_prefix(1);
                size_t eq = inner.find('=');
                std::string_view name = inner.substr(0, eq);
                if (std::find(std::begin(kTags), std::end(kTags), name) != std::end(kTags)) {
                    std::string_view value = eq == std::string_view::npos ? std::string_view{} : inner.substr(eq + 1);
                    // Nested <b><b> needs two closing tags; a closing tag without an opening one
                    // leaves the depth at 0.
                    if (name == "b") boldDepth += closing ? (boldDepth > 0 ? -1 : 0) : 1;
                    else if (name == "i") italicDepth += closing ? (italicDepth > 0 ? -1 : 0) : 1;
                    else if (closing) {
                        if (stack.size() > 1) stack.pop_back();
                    } else {
                        // Starts from the enclosing style, so a size inside a colour keeps that
                        // colour.
                        Style s = stack.back();
                        if (name == "color") {
                            Color c;
                            if (ParseColor(value, c)) s.hasColor = true, s.color = c;
                        } else {
                            const std::optional<double> sz = ReadDecimal(value);
                            if (sz && *sz > 0.0 && *sz < 1000.0) s.size = static_cast<float>(*sz);
                        }
                        // Pushed even when the value could not be read, so the closing tag pops
                        // this copy and not the style around it.
                        stack.push_back(s);
                    }
                    bold = boldDepth > 0;
                    italic = italicDepth > 0;
                    i = close + 1;
                    continue;
                }
            }
        }
        Style s = stack.back();
        s.face = bold && italic ? FaceStyle::BoldItalic : bold ? FaceStyle::Bold : italic ? FaceStyle::Italic : FaceStyle::Regular;
        bytes.push_back(text[i++]);
        // Styles are kept per byte, in step with bytes, because the code points are known only
        // after the decoding below.
        byteStyles.push_back(s);
    }
    // Each code point takes the style of its first byte.
    out.clear();
    styles.clear();
    for (const Utf8Char& c : DecodeUtf8Chars(bytes)) {
        out.push_back(c.codePoint);
        styles.push_back(byteStyles[c.offset]);
    }
}

// [SECTION] Text quads (cached per text element)

struct GlyphQuad {
    float x0, y0, x1, y1;  // element-local units
    float u0, v0, u1, v1;
    Color color;
};

// The finished quads of one Text in element-local units, so an element that only moves or turns
// reuses them with a new matrix. The generation starts at -1, which the atlas never has, so a new
// entry is built on first use.
struct TextCacheEntry {
    // The cache is keyed by address; this tells a new Text placed at the address of a destroyed
    // one from the old.
    WeakRef<Text> ref;
    std::string key;
    int generation = -1;
    long long lastFrame = 0;
    std::vector<GlyphQuad> quads;
    bool complete = true;  // false when the atlas ran out of room
};

// Joins values the quads are built from. The rectangle's size counts because alignment and layout
// depend on it, the colour because it is stored in the quads, and pxScale because it chooses the
// size of the glyph bitmaps.
std::string TextKey(const Text& t, const Rect& r, float pxScale) {
    return t.text + '\x1f' + std::to_string(t.fontSize) + '|' + std::to_string(static_cast<int>(t.alignment)) + '|' +
           (t.wrap ? '1' : '0') + '|' + std::to_string(r.width) + 'x' + std::to_string(r.height) + '|' +
           std::to_string(t.color.r) + ',' + std::to_string(t.color.g) + ',' + std::to_string(t.color.b) + ',' +
           std::to_string(t.color.a) + '|' + std::to_string(pxScale);
}

}  // namespace

// [SECTION] Tree walk and draw

struct UIRenderer::Impl {
    std::shared_ptr<const FontLibrary> fonts;
    GlyphAtlas atlas;
    IconAtlas icons;
    GLuint texture = 0, program = 0, vao = 0;
    StreamBuffer vbo{GL_ARRAY_BUFFER};
    std::vector<UIVertex> verts;
    std::unordered_map<const Text*, TextCacheEntry> textCache;
    // Counts DrawScreen calls; the age of a cached text is measured in it.
    long long frame = 0;
    // Set while text is built and acted on in EndFrame, not at once: quads already built in the
    // pass hold coordinates of the present atlas.
    bool atlasFull = false;

    explicit Impl(std::shared_ptr<const FontLibrary> f) : fonts(std::move(f)) {
        program = BuildProgram("ui", kUIVS, kUIFS);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Storage only. The atlas starts with its rows all dirty, so the first Flush fills the
        // texture before anything samples it.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kAtlasSize, kAtlasSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        // The vertex array records the buffer bound at each glVertexAttribPointer call, so vbo
        // must keep this id for later uploads to reach the draw.
        glBindBuffer(GL_ARRAY_BUFFER, vbo.id());
        const GLsizei stride = sizeof(UIVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UIVertex, pos)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UIVertex, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UIVertex, local)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UIVertex, size)));
        glEnableVertexAttribArray(4);
        glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UIVertex, color)));
        glEnableVertexAttribArray(5);
        glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UIVertex, params)));
        glEnableVertexAttribArray(6);
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UIVertex, clip)));
        glBindVertexArray(0);
    }
    // The members go after this body, so the icon texture is deleted next, by IconAtlas itself.
    ~Impl() {
        glDeleteTextures(1, &texture);
        glDeleteVertexArrays(1, &vao);
        glDeleteProgram(program);
    }

    // A quad from element-local corners through the element's world matrix.
    void Quad(const Mat4& m, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, Color c,
              float shape, float fill, float radius, float fillMode, float pxW, float pxH) {
        // The corners run bottom left, bottom right, top right, top left, which makes the
        // triangles 0 1 2 and 0 2 3. Canvas y points up while texture rows run down, hence v0 goes
        // with ly = 1.
        const float lx[4] = {0, 1, 1, 0}, ly[4] = {0, 0, 1, 1};
        UIVertex q[4];
        for (int k = 0; k < 4; ++k) {
            Vector3 p = m.TransformPoint({lx[k] ? x1 : x0, ly[k] ? y1 : y0, 0});
            q[k] = UIVertex{{p.x, p.y, p.z}, {lx[k] ? u1 : u0, ly[k] ? v0 : v1}, {lx[k], ly[k]}, {pxW, pxH},
                            {c.r, c.g, c.b, c.a}, {shape, fill, radius, fillMode}, {-kNoClip, -kNoClip, kNoClip, kNoClip}};
        }
        verts.insert(verts.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
    }

    void DrawImage(const Image& img, const Mat4& m, Vector3 scale) {
        Rect r = img.rectTransform().rect();
        if (r.width <= 0 || r.height <= 0 || img.color.a <= 0.0f) return;
        // The absolute value keeps the sizes positive for an element mirrored by a negative scale.
        float pxW = r.width * std::fabs(scale.x), pxH = r.height * std::fabs(scale.y);
        if (!img.icon.empty()) {
            const IconAtlas::Place* place = icons.Get(img.icon);
            if (!place) return;
            // Icons are square: the largest square inside the rectangle, centred.
            const float side = std::min(r.width, r.height);
            // A 100 x 40 rectangle gives a 40 x 40 icon with 30 units free on either side.
            const float x0 = r.center().x - side * 0.5f, y0 = r.center().y - side * 0.5f;
            const float pxSide = std::min(pxW, pxH);
            // The atlas keeps rows top-down: v0 is the icon's top.
            Quad(m, x0, y0, x0 + side, y0 + side, place->u0, place->v0, place->u1, place->v1, img.color, kIconShader,
                 img.fillAmount(), 0.0f, 1.0f, pxSide, pxSide);
            return;
        }
        const ImageShape shape = img.shape;
        // A fifth of the shorter side, up to a limit that grows with the scale. At scale 1 the
        // limit is 32: a 400 x 100 image gets 20, a 400 x 300 one gets 32 instead of 60.
        float radius = std::min(std::min(pxW, pxH) * 0.2f, 28.0f * std::fabs(scale.x) + 4.0f);
        // Chooses how a partial fill is cut. Round shapes keep a sector that runs clockwise from
        // the top, so a circle at 0.25 shows its upper right quarter; the others keep their left
        // part.
        bool radial = shape == ImageShape::Circle || shape == ImageShape::Ring || shape == ImageShape::Coin;
        float u, v;
        // The corners share one white texel, so the shader's product with the atlas leaves the
        // image's colour as it is.
        GlyphAtlas::WhiteUV(u, v);
        Quad(m, r.xMin(), r.yMin(), r.xMax(), r.yMax(), u, v, u, v, img.color, ShaderShape(shape), img.fillAmount(),
             radius, radial ? 2.0f : 1.0f, pxW, pxH);
    }

    // Returns the text's cached quads, or rebuilds them: it finds a style for each code point,
    // shapes runs of equal style, measures the line, then places the bitmaps. The reference points
    // into textCache and holds until EndFrame drops the entry.
    const TextCacheEntry& TextQuads(const Text& t, float pxScale) {
        Rect r = t.rectTransform().rect();
        TextCacheEntry& e = textCache[&t];
        std::string key = TextKey(t, r, pxScale);
        e.lastFrame = frame;
        // An incomplete entry is no hit, so a text with missing glyphs is built again at each draw
        // until the atlas has started over.
        if (e.ref.get() == &t && e.key == key && e.generation == atlas.generation() && e.complete) return e;
        e.ref.Reset(const_cast<Text*>(&t));
        e.key = std::move(key);
        e.generation = atlas.generation();
        e.quads.clear();
        e.complete = true;

        std::u32string source;
        std::vector<Style> styles;
        ParseRichText(t.text, source, styles);
        TextLayout layout = t.Layout();
        // Spacing follows the element's own font size; a size tag inside the text does not move
        // the lines apart.
        const float lineH = fonts->lineHeightEm() * t.fontSize;
        const float blockH = static_cast<float>(layout.lines.size()) * lineH;
        int align = static_cast<int>(t.alignment);
        // Alignment counts along rows of three: 5 gives column 2 (right) and row 1 (middle). With
        // the centre at 0 and three lines of 20 units, top becomes 0 + 60 / 2 = 30.
        int col = align % 3, row = align / 3;
        float top = row == 0 ? r.yMax() : row == 1 ? r.center().y + blockH * 0.5f : r.yMin() + blockH;
        size_t src = 0;
        for (size_t li = 0; li < layout.lines.size(); ++li) {
            const std::u32string& line = layout.lines[li];
            // The line's code points are a subsequence of the source: find each one's style.
            std::vector<Style> lineStyles;
            // src only moves forward and carries over from line to line, so a repeated letter does
            // not fall back on an earlier occurrence. A code point absent from the source would
            // run src to the end and give the rest of the text the default style.
            for (char32_t c : line) {
                while (src < source.size() && source[src] != c) ++src;
                lineStyles.push_back(src < styles.size() ? styles[src] : Style{});
                if (src < source.size()) ++src;
            }
            struct Placed {
                const AtlasGlyph* g;
                float x, y, em;
                Color color;
            };
            // The glyphs wait here because centred and right-aligned lines need the full width
            // before the first one can be placed.
            std::vector<Placed> placed;
            float pen = 0.0f;
            size_t i = 0;
            while (i < line.size()) {
                // Shape sees a whole run at once, so whatever it adjusts between neighbouring
                // glyphs stops where the style changes.
                size_t j = i + 1;
                while (j < line.size() && lineStyles[j] == lineStyles[i]) ++j;
                const Style& st = lineStyles[i];
                float em = st.size > 0.0f ? st.size : t.fontSize;
                // Glyphs are rasterised at the size shown: em 20 at scale 1.5 makes 30 pixels, and
                // em / px = 0.667 units per pixel brings the quad back to 20 units. Past 256 the
                // bitmap is stretched instead, so 400 wanted pixels are drawn from 256.
                int px = std::clamp(static_cast<int>(std::lround(em * pxScale)), 4, 256);
                // A tag's colour replaces the element's, but the alphas multiply, so fading the
                // element fades its tagged letters too: 0.5 on a tag with alpha 0.5 gives 0.25.
                Color c = st.hasColor ? Color{st.color.r, st.color.g, st.color.b, st.color.a * t.color.a} : t.color;
                for (const ShapedGlyph& sg : fonts->Shape(std::u32string_view(line).substr(i, j - i), st.face)) {
                    const AtlasGlyph* g = atlas.Get(*fonts, sg.face, sg.glyph, px);
                    if (!g) {
                        e.complete = false;
                        atlasFull = true;
                    } else if (g->width > 0 && g->height > 0) {
                        placed.push_back({g, pen + sg.x * em, sg.y * em, em / static_cast<float>(px), c});
                    }
                    // Advances for blank and refused glyphs as well, so spaces take up room and
                    // the remaining letters keep their places.
                    pen += sg.advance * em;
                }
                i = j;
            }
            // pen now holds the width of the line: 80 units centred on x = 0 start at -40.
            float x = col == 0 ? r.xMin() : col == 1 ? r.center().x - pen * 0.5f : r.xMax() - pen;
            // The first baseline lies one ascent below the top, and each further line one lineH
            // lower.
            float baseline = top - static_cast<float>(li) * lineH - fonts->ascenderEm() * t.fontSize;
            for (const Placed& p : placed) {
                float k = p.em;  // local units per glyph pixel
                float x0 = x + p.x + p.g->left * k, y1 = baseline + p.y + p.g->top * k;
                // A colour glyph gets white with the text's alpha, because the shader multiplies
                // by this colour and would otherwise tint it.
                GlyphQuad q{x0, y1 - static_cast<float>(p.g->height) * k, x0 + static_cast<float>(p.g->width) * k, y1,
                            p.g->u0, p.g->v0, p.g->u1, p.g->v1,
                            p.g->color ? Color{1, 1, 1, p.color.a} : p.color};
                e.quads.push_back(q);
            }
        }
        return e;
    }

    // pxScale is bitmap pixels per local unit. Screen text uses its horizontal scale. World text
    // has no fixed size on screen, so Walk passes 48 / fontSize held between 1 and 4: size 24
    // gives 2, size 6 gives 4 and size 100 gives 1.
    void DrawText(const Text& t, const Mat4& m, float pxScale) {
        if (t.text.empty() || t.color.a <= 0.0f) return;
        const TextCacheEntry& e = TextQuads(t, pxScale);
        for (const GlyphQuad& q : e.quads) {
            // Texture rows run top-down in the atlas: v0 is the glyph's top.
            const float lx[4] = {0, 1, 1, 0}, ly[4] = {0, 0, 1, 1};
            UIVertex v[4];
            for (int k = 0; k < 4; ++k) {
                Vector3 p = m.TransformPoint({lx[k] ? q.x1 : q.x0, ly[k] ? q.y1 : q.y0, 0});
                // Shape 0 makes the shader sample the glyph atlas, and a fill of 1 skips its fill
                // test. The clip is open until Walk narrows it.
                v[k] = UIVertex{{p.x, p.y, p.z}, {lx[k] ? q.u1 : q.u0, ly[k] ? q.v0 : q.v1}, {lx[k], ly[k]}, {1, 1},
                                {q.color.r, q.color.g, q.color.b, q.color.a}, {0, 1, 0, 0},
                                {-kNoClip, -kNoClip, kNoClip, kNoClip}};
            }
            verts.insert(verts.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
        }
    }

    // `clip`: the scroll views above, on a screen canvas (null: nothing clips).
    void Walk(Transform& t, bool world, const Rect* clip) {
        Object& o = t.gameObject();
        // An inactive object hides its whole subtree, because the children are reached only
        // through this call.
        if (!o.activeInHierarchy()) return;
        bool any = false;
        // Objects that only group others skip the matrix work below but still pass the walk on to
        // their children.
        for (auto& c : o.components())
            if (dynamic_cast<Graphic*>(c.get())) any = true;
        const size_t first = verts.size();
        if (any) {
            Vector3 scale = t.lossyScale();
            Mat4 m = Mat4::TRS(t.position(), t.rotation(), scale);
            for (auto& c : o.components()) {
                if (c->isPendingRemoval() || !c->isActiveAndEnabled()) continue;
                if (auto* img = dynamic_cast<Image*>(c.get())) DrawImage(*img, m, scale);
                else if (auto* txt = dynamic_cast<Text*>(c.get()))
                    DrawText(*txt, m, world ? std::clamp(48.0f / std::max(1.0f, txt->fontSize), 1.0f, 4.0f) : std::fabs(scale.x));
            }
        }
        // Touches only the vertices added since first, which are this object's own; the children
        // write theirs in their own Walk.
        if (clip)
            for (size_t i = first; i < verts.size(); ++i) {
                float* c = verts[i].clip;
                c[0] = clip->xMin(), c[1] = clip->yMin(), c[2] = clip->xMax(), c[3] = clip->yMax();
            }
        // Lives in this call's stack frame, which lasts through the recursion that gets a pointer
        // to it. It takes effect only after the object's own quads were cut, so a scroll view's
        // own graphics are clipped by the views above it and not by itself.
        Rect inner;
        if (!world && ClipRectOf(o, inner)) {
            // Nested views narrow each other: x from 60 to 160 inside x from 0 to 100 leaves 60 to
            // 100.
            if (clip) inner = Intersect(inner, *clip);
            clip = &inner;
            if (inner.width <= 0.0f || inner.height <= 0.0f) return;
        }
        // Children come after their parent in the vertex list and siblings in order, so with depth
        // writes off later ones paint over earlier ones.
        for (Transform* ch : t.children()) Walk(*ch, world, clip);
    }

    // Fills verts with the canvases of one kind; without a UISystem it stays empty and the pass
    // draws nothing. The walk may add glyphs to the atlas, so it must finish before Flush uploads
    // the dirty rows.
    void Build(Engine& engine, bool world) {
        verts.clear();
        UISystem* ui = engine.GetSystem<UISystem>();
        if (!ui) return;
        for (Canvas* c : ui->RootCanvases()) {
            bool isWorld = c->renderMode == Canvas::RenderMode::WorldSpace;
            if (isWorld == world && c->isActiveAndEnabled()) Walk(c->transform(), world, nullptr);
        }
    }

    void Flush(const Mat4& proj, FrameStats& stats) {
        // Glyph rows changed so far stay marked as dirty and go up with the next Flush that has
        // something to draw.
        if (verts.empty()) return;
        if (atlas.dirty()) {
            glBindTexture(GL_TEXTURE_2D, texture);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            // Rows are sent at full width, so they lie in one piece in memory: first row 100
            // starts at byte 100 * 2048 * 4 = 819200.
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, atlas.dirtyFirstRow(), kAtlasSize, atlas.dirtyRowCount(), GL_RGBA,
                            GL_UNSIGNED_BYTE, atlas.pixels() + static_cast<size_t>(atlas.dirtyFirstRow()) * kAtlasSize * 4);
            atlas.Clean();
        }
        glUseProgram(program);
        glUniformMatrix4fv(glGetUniformLocation(program, "uProj"), 1, GL_FALSE, proj.m);
        glUniform1i(glGetUniformLocation(program, "uAtlas"), 0);
        glUniform1i(glGetUniformLocation(program, "uIcons"), 1);
        // Both atlases stay bound for the one draw, so text, shapes and icons can mix in tree
        // order without splitting the batch. Unit 0 must be active again before the glyph texture
        // is bound, or it would replace the icons on unit 1.
        glActiveTexture(GL_TEXTURE1);
        icons.Bind();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        vbo.Upload(verts.data(), verts.size() * sizeof(UIVertex));
        glBindVertexArray(vao);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts.size()));
        glBindVertexArray(0);
        ++stats.drawCalls;
    }

    // Runs once the screen quads are drawn. At frame 240 a text last used in frame 119 leaves the
    // cache, while one from frame 120 stays.
    void EndFrame() {
        // Texts not drawn for a while leave the cache; a full atlas starts over.
        if (frame % 120 == 0)
            std::erase_if(textCache, [&](const auto& kv) { return frame - kv.second.lastFrame > 120 || !kv.second.ref; });
        if (atlasFull) {
            eng::Log::Info("UI glyph atlas full: starting it over");
            // No quad waiting to be drawn still needs the old coordinates at this point. Texts are
            // laid out again when next drawn, so only glyphs still in use return. The icons have
            // their own atlas and are kept.
            atlas.Reset();
            textCache.clear();
            atlasFull = false;
        }
    }
};

UIRenderer::UIRenderer(std::shared_ptr<const FontLibrary> fonts) : impl_(std::make_unique<Impl>(std::move(fonts))) {}
UIRenderer::~UIRenderer() = default;

void UIRenderer::DrawWorld(Engine& engine, const Mat4& viewProjection, FrameStats& stats) {
    impl_->Build(engine, true);
    if (impl_->verts.empty()) return;
    glEnable(GL_DEPTH_TEST);
    // Depth is tested but not written: the scene in front hides a canvas, while the quads, which
    // may lie in one plane, do not hide each other and blend in list order.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    impl_->Flush(viewProjection, stats);
    // Restored because a depth clear and the opaque drawing of a later frame need depth writes on.
    // Blending stays on and culling off for whatever is drawn next.
    glDepthMask(GL_TRUE);
}

void UIRenderer::DrawScreen(Engine& engine, int width, int height, FrameStats& stats) {
    ++impl_->frame;
    impl_->Build(engine, false);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque framebuffer stays opaque: drawing alpha 0.5 over
    // 1 gives 0.5 + 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // One unit is one pixel with the origin at the bottom left, so positions on screen canvases
    // and their clip rectangles are in pixels.
    impl_->Flush(Mat4::Ortho(0, static_cast<float>(width), 0, static_cast<float>(height), -1000, 1000), stats);
    // Must follow Flush, since it may empty the atlas that the quads just drawn refer to.
    impl_->EndFrame();
}

// Makes the first real draw cheaper by doing its one-time work now: Flush uploads the whole glyph
// atlas, creates the icon texture and runs the shader program once.
void UIRenderer::WarmUp(int width, int height) {
    Impl& m = *impl_;
    m.verts.clear();
    float u = 0.0f, v = 0.0f;
    GlyphAtlas::WhiteUV(u, v);
    // The state DrawScreen sets; a transparent quad changes no pixel.
    m.Quad(Mat4{}, 0, 0, 1, 1, u, v, u, v, Color{0, 0, 0, 0}, ShaderShape(ImageShape::Rect), 1.0f, 0.0f, 1.0f, 1, 1);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // A throwaway count, so this draw does not show up in the frame's statistics.
    FrameStats unused;
    m.Flush(Mat4::Ortho(0, static_cast<float>(width), 0, static_cast<float>(height), -1000, 1000), unused);
    m.verts.clear();
    // Waits until the driver has carried out the work, so none of it is left over for the first
    // frame.
    glFinish();
}

}  // namespace eng::render
