#pragma once
// The F3 diagnostic overlay (Dear ImGui over SDL2 and OpenGL 3): frame time graph,
// counts of objects, visuals, enemies and draw calls, the scene and time scale.
#include <array>
#include <memory>

union SDL_Event;

namespace eng {

class Engine;
class Window;
namespace render {
struct FrameStats;
}

class DebugOverlay {
public:
    explicit DebugOverlay(Window& window);
    ~DebugOverlay();
    DebugOverlay(const DebugOverlay&) = delete;
    DebugOverlay& operator=(const DebugOverlay&) = delete;

    // Every frame: the frame time (seconds) joins the graph.
    void Record(float frameSeconds);
    // Draws over the frame when `visible`.
    void Draw(Engine& engine, const render::FrameStats& stats, bool visible);

private:
    Window& window_;
    std::array<float, 180> frames_{};
    size_t next_ = 0;
};

}  // namespace eng
