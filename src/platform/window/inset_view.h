#pragma once
// Another engine's picture inside the window: the engine is drawn (scene, world
// canvases, screen canvases) as a screen of its own size into a framebuffer of the
// view, then copied, scaled, into a rectangle of the window. The replay watch shows
// the recorded run this way, at the screen size it was recorded at, whatever the
// window's size. Needs the window's OpenGL context current.
#include <memory>

#include "platform/render/font_library.h"
#include "platform/ui/color.h"

namespace eng {

class Engine;

class InsetView {
public:
    InsetView(std::shared_ptr<const render::FontLibrary> fonts, float figurePicturePixels);
    ~InsetView();
    InsetView(const InsetView&) = delete;
    InsetView& operator=(const InsetView&) = delete;

    // Draws `engine` as a `width` x `height` screen into the view's framebuffer (made
    // or resized to fit); `dt` ages hit flashes and trails as in the window.
    void Draw(Engine& engine, int width, int height, float dt);
    // Copies the last picture into the window's framebuffer at (x, y), `w` x `h`
    // pixels, origin bottom left; the window's framebuffer stays bound.
    void Show(int x, int y, int w, int h) const;

    // Clears the window's whole framebuffer to `color`.
    static void ClearWindow(int width, int height, Color color);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
