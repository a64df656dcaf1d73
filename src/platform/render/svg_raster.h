#pragma once
// SVG pictures (the game's icons) rasterised by librsvg through cairo into plain
// RGBA pixels (straight alpha, rows top-down), ready for a GL texture.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace eng::render {

struct RgbaPixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// A file that cannot be read or is no SVG; the message names the file and librsvg's reason.
class SvgError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The picture scaled to fit a `size` x `size` square (its aspect kept, centred).
// Throws SvgError for a missing, unreadable or empty picture.
RgbaPixels RasterizeSvg(const std::string& path, int size);

// One picture of RasterizeSvgs: its pixels, or the message RasterizeSvg would throw.
struct SvgResult {
    RgbaPixels pixels;
    std::string error;  // empty: rasterised
};

// Every picture as RasterizeSvg gives it, in the order given, rasterised on up to
// `threads` threads at once (librsvg and cairo keep nothing shared between pictures).
std::vector<SvgResult> RasterizeSvgs(const std::vector<std::string>& paths, int size, int threads = 4);

}  // namespace eng::render
