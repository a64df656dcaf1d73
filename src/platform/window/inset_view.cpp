/*
 * Renders another engine into a framebuffer of its own and copies the result into the window. Draw
 * fits the framebuffer to the asked size, draws the scene and the canvases into it and binds the
 * window's framebuffer again. Show stretches that last picture into a rectangle, so it needs a
 * Draw before it. The framebuffer and its two attachments live in Impl and are made and deleted
 * together, with the context they were made in current.
 */
#include "platform/window/inset_view.h"

#include <epoxy/gl.h>

#include "platform/render/gl_util.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/ui_renderer.h"

namespace eng {

struct InsetView::Impl {
    Impl(std::shared_ptr<const render::FontLibrary> fonts, float figurePicturePixels) : ui(std::move(fonts)) {
        scene.SetImpostorPixels(figurePicturePixels);
    }
    ~Impl() { Release(); }

    // Zeroing the names makes a second call harmless and tells Fit and Show that there is no
    // framebuffer.
    void Release() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (colour) glDeleteTextures(1, &colour);
        if (depth) glDeleteRenderbuffers(1, &depth);
        fbo = colour = depth = 0;
    }

    // Reallocates only when the size changes, so drawing at a steady size costs one comparison.
    void Fit(int w, int h) {
        if (fbo && w == width && h == height) return;
        Release();
        width = w;
        height = h;
        glGenTextures(1, &colour);
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The default minifying filter expects mipmaps, and this texture has level 0 only.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        // Unbound before the status is judged, so the window's framebuffer is bound again even
        // when this throws.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (status != GL_FRAMEBUFFER_COMPLETE)
            throw render::RenderError("the inset view's framebuffer of " + std::to_string(w) + " x " + std::to_string(h) +
                                      " is incomplete (status " + std::to_string(status) + ")");
    }

    render::SceneRenderer scene;
    render::UIRenderer ui;
    GLuint fbo = 0, colour = 0, depth = 0;
    int width = 0, height = 0;
};

InsetView::InsetView(std::shared_ptr<const render::FontLibrary> fonts, float figurePicturePixels)
    : impl_(std::make_unique<Impl>(std::move(fonts), figurePicturePixels)) {}

InsetView::~InsetView() = default;

void InsetView::Draw(Engine& engine, int width, int height, float dt) {
    Impl& im = *impl_;
    im.Fit(width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, im.fbo);
    render::FrameStats stats;
    im.scene.Draw(engine, width, height, dt, stats);
    // World canvases are projected with the scene camera's matrix; without a camera only the
    // screen canvases are drawn.
    if (im.scene.hasCamera()) im.ui.DrawWorld(engine, im.scene.viewProjection(), stats);
    im.ui.DrawScreen(engine, width, height, stats);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void InsetView::Show(int x, int y, int w, int h) const {
    const Impl& im = *impl_;
    if (!im.fbo || w <= 0 || h <= 0) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, im.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The proportions are the caller's business: a 1280 x 720 picture shown at 640 x 640 is
    // squeezed sideways.
    glBlitFramebuffer(0, 0, im.width, im.height, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void InsetView::ClearWindow(int width, int height, Color color) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    // glClear obeys the scissor box and the depth mask, which earlier drawing may have left set;
    // the viewport does not limit it.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(color.r, color.g, color.b, 1.0f);
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace eng
