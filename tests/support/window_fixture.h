#pragma once
// A real window on a virtual display (Xvfb, Mesa's software OpenGL) for one engine:
// the test builds a scene, runs frames through the front end and reads the pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/core/settings.h"
#include "platform/ui/ui_system.h"
#include "platform/window/front_end.h"
#include "platform/window/virtual_display.h"
#include "support/engine_fixture.h"

namespace testing_support {

// Mesa's software rasteriser draws on the calling thread (here and in the game
// processes a test starts): no worker threads may still be ending when the
// sanitizer's leak check stops the process at exit.
inline void SoftwareGLWithoutThreads() {
    setenv("LP_NUM_THREADS", "0", 1);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
}

struct Pixel {
    int r, g, b, a;
    int max() const { return std::max(r, std::max(g, b)); }
    int min() const { return std::min(r, std::min(g, b)); }
};

class WindowTest : public EngineTest {
protected:
    static void SetUpTestSuite() {
        SoftwareGLWithoutThreads();
        if (!display) display = std::make_unique<eng::VirtualDisplay>(1280, 1024);
    }

    static void TearDownTestSuite() { display.reset(); }

    // Opens the front end with a window of `w` x `h` (the input and UI systems installed).
    void Open(int w, int h, eng::WindowOptions o = {}) {
        eng::InstallUI(E());
        o.state.width = w;
        o.state.height = h;
        o.vsync = false;
        front = std::make_unique<eng::FrontEnd>(E(), o, eng::render::FontPaths::FromSettings(eng::Settings::Global()));
    }
    ~WindowTest() override { front.reset(); }

    // One frame: events, tick, draw; the pixels stay in the back buffer to be read
    // (the previous frame is presented first, which is also when the GL buffers follow
    // a resize).
    void Step(float dt = kFrame) {
        if (drawn) front->Present();
        drawn = true;
        front->PumpEvents();
        front->Tick(dt);
        front->Render(dt);
    }
    void Read() { pixels = front->window().ReadPixels(width, height); }
    // (x, y) from the top left, as in the screenshot file.
    Pixel At(int x, int y) const {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // How many pixels of the box [x0, x1) x [y0, y1) (top-left origin) pass `test`.
    template <class F>
    int Count(int x0, int y0, int x1, int y1, F&& test) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x)
                if (test(At(x, y))) ++n;
        return n;
    }

    static inline std::unique_ptr<eng::VirtualDisplay> display;
    std::unique_ptr<eng::FrontEnd> front;
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    bool drawn = false;
};

}  // namespace testing_support
