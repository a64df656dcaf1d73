/*
 * Turns SVG files into square RGBA pixel blocks: librsvg parses and draws a file onto a cairo
 * surface, and the result is converted from premultiplied ARGB to straight RGBA. RasterizeSvg
 * handles one file and reports failure by throwing SvgError; RasterizeSvgs runs it over a list on
 * several threads and keeps each message beside its result instead. The threads share a counter
 * that hands out list positions, and a process-wide lock lets one drawing run at a time.
 */
#include "platform/render/svg_raster.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

namespace eng::render {

namespace {

struct GErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
struct HandleFree {
    void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
struct SurfaceFree {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextFree {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

std::string Reason(GError* error) { return error && error->message ? error->message : "unknown error"; }

// librsvg lays out a picture's text through pango and fontconfig, whose shared
// caches are not safe to use from two threads at once (drawing coin pictures side by
// side crashed inside the layout). Reading and parsing stay parallel; the drawing
// takes turns.
std::mutex& DrawLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

RgbaPixels RasterizeSvg(const std::string& path, int size) {
    if (size <= 0 || size > 4096) throw SvgError(path + ": bad raster size " + std::to_string(size));
    std::error_code ec;
    // The error_code form does not throw, so a path that cannot be examined also ends as an
    // SvgError.
    if (!std::filesystem::is_regular_file(path, ec)) throw SvgError(path + ": no such file");
    GError* raw = nullptr;
    std::unique_ptr<RsvgHandle, HandleFree> handle(rsvg_handle_new_from_file(path.c_str(), &raw));
    std::unique_ptr<GError, GErrorFree> error(raw);
    if (!handle) throw SvgError(path + ": not a readable SVG picture (" + Reason(error.get()) + ")");

    double w = 0, h = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &w, &h)) {
        // No width/height: the view box gives the aspect.
        gboolean hasViewBox = FALSE;
        RsvgRectangle viewBox{};
        rsvg_handle_get_intrinsic_dimensions(handle.get(), nullptr, nullptr, nullptr, nullptr, &hasViewBox, &viewBox);
        if (hasViewBox) w = viewBox.width, h = viewBox.height;
    }
    if (!(w > 0 && h > 0)) throw SvgError(path + ": the picture has no size (give it a viewBox)");

    std::unique_ptr<cairo_surface_t, SurfaceFree> surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size));
    std::unique_ptr<cairo_t, ContextFree> cr(cairo_create(surface.get()));
    // The longer side fills the square: 200 x 100 at size 64 scales by 0.32 to 64 x 32, placed at
    // y = 16.
    const double scale = static_cast<double>(size) / std::max(w, h);
    const RsvgRectangle viewport{(size - w * scale) / 2.0, (size - h * scale) / 2.0, w * scale, h * scale};
    // error already owns the pointer from the load, and GLib wants a null pointer to write a new
    // error into.
    raw = nullptr;
    std::unique_lock drawing(DrawLock());
    if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &raw)) {
        error.reset(raw);
        throw SvgError(path + ": cannot draw the picture (" + Reason(error.get()) + ")");
    }
    // Released early so that the pixel conversion runs in parallel; on the throw above the
    // unique_lock releases itself.
    drawing.unlock();
    cairo_surface_flush(surface.get());

    // cairo keeps premultiplied native-endian ARGB; textures want straight RGBA bytes.
    RgbaPixels out{size, size, std::vector<uint8_t>(static_cast<size_t>(size) * static_cast<size_t>(size) * 4)};
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    bool anyInk = false;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            uint32_t px;
            std::memcpy(&px, data + static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x) * 4, 4);
            const uint32_t a = px >> 24;
            uint8_t* o = &out.rgba[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
            // Divides with rounding to nearest: c = 64 with a = 128 gives 16384 / 128 = 128. Alpha
            // 0 holds no colour and would divide by zero, so it yields 0.
            auto straight = [&](uint32_t c) { return static_cast<uint8_t>(a ? std::min<uint32_t>(255, (c * 255 + a / 2) / a) : 0); };
            o[0] = straight((px >> 16) & 0xFF);
            o[1] = straight((px >> 8) & 0xFF);
            o[2] = straight(px & 0xFF);
            o[3] = static_cast<uint8_t>(a);
            anyInk = anyInk || a > 0;
        }
    }
    if (!anyInk) throw SvgError(path + ": the picture draws nothing");
    return out;
}

std::vector<SvgResult> RasterizeSvgs(const std::vector<std::string>& paths, int size, int threads) {
    std::vector<SvgResult> out(paths.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        // next++ hands each index to one thread, so no two write the same element of out and the
        // vector needs no lock.
        for (size_t i = next++; i < paths.size(); i = next++) {
            try {
                out[i].pixels = RasterizeSvg(paths[i], size);
            } catch (const SvgError& e) {
                out[i].error = e.what();
            }
        }
    };
    // The caller works too, so one fewer is started: 10 paths on 4 threads start 3 helpers. An
    // empty list subtracts nothing, which keeps the unsigned count from wrapping below 0.
    const size_t helpers = std::min(paths.size(), static_cast<size_t>(std::max(1, threads))) - (paths.empty() ? 0 : 1);
    std::vector<std::thread> pool;
    for (size_t t = 0; t < helpers; ++t) pool.emplace_back(work);
    work();  // the calling thread takes its share
    for (std::thread& t : pool) t.join();
    return out;
}

}  // namespace eng::render
