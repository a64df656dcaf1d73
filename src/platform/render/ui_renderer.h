#pragma once
// Draws every UI canvas: screen-space canvases over the whole framebuffer in their
// sorting order, world-space canvases (health bars) inside the 3D scene. Elements
// are batched quads: images as the shape the image names (drawn by the fragment
// shader: rounded panels, circles, rings, bars ...) in the image's own colour, or as
// its icon (SVG rasterised once into an icon texture), and texts as glyphs from one
// atlas that holds both the Latin glyphs and the colour emoji. Needs a current
// OpenGL 3.3 core context.
#include <memory>

#include "platform/render/render_math.h"
#include "platform/ui/color.h"

namespace eng {
class Engine;
}

namespace eng::render {

class FontLibrary;
struct FrameStats;

class UIRenderer {
public:
    explicit UIRenderer(std::shared_ptr<const FontLibrary> fonts);
    ~UIRenderer();
    UIRenderer(const UIRenderer&) = delete;
    UIRenderer& operator=(const UIRenderer&) = delete;

    // World-space canvases, depth-tested against the scene just drawn.
    void DrawWorld(Engine& engine, const Mat4& viewProjection, FrameStats& stats);
    // Screen-space canvases over a `width` x `height` framebuffer (origin bottom left).
    void DrawScreen(Engine& engine, int width, int height, FrameStats& stats);
    // Draws one invisible quad the way DrawScreen draws, so that the driver prepares
    // now what the first real frame would wait for (a software rasteriser compiles
    // its shader then: the better part of 100 ms). Leaves nothing in the framebuffer.
    void WarmUp(int width, int height);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng::render
