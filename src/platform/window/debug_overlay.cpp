/*
 * Keeps a ring of recent frame times and draws them, with engine and render counts, in a Dear
 * ImGui panel. The constructor creates the ImGui context with its SDL and OpenGL back ends and
 * hooks the window's events; the destructor undoes this, so the window and its GL context must
 * outlive the overlay. Record does not depend on visibility, so the graph can have its history
 * when the panel opens.
 */
#include "platform/window/debug_overlay.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/visual.h"
#include "platform/window/window.h"

namespace eng {

DebugOverlay::DebugOverlay(Window& window) : window_(window) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // nothing written beside the game
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(window.sdl(), window.glContext());
    ImGui_ImplOpenGL3_Init("#version 330 core");
    window.eventHook = [this](const SDL_Event& e) {
        if (window_.overlayVisible()) ImGui_ImplSDL2_ProcessEvent(&e);
    };
}

DebugOverlay::~DebugOverlay() {
    // Unhooked first, since the hook captures `this` and feeds the ImGui context destroyed below.
    window_.eventHook = nullptr;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

void DebugOverlay::Record(float s) {
    frames_[next_] = s * 1000.0f;
    next_ = (next_ + 1) % frames_.size();
}

void DebugOverlay::Draw(Engine& engine, const render::FrameStats& stats, bool visible) {
    if (!visible) return;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.75f);
    ImGui::Begin("Diagnostics (F3)", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
    // `next_` is one past the newest sample; adding the size first keeps the unsigned index from
    // wrapping below zero: 0 gives 179.
    float last = frames_[(next_ + frames_.size() - 1) % frames_.size()];
    float worst = *std::max_element(frames_.begin(), frames_.end());
    ImGui::Text("%.1f ms (%.0f fps), worst %.1f ms", last, last > 0 ? 1000.0f / last : 0.0f, worst);
    // Starting at `next_`, the oldest slot, plots time from left to right. The scale reaches at
    // least 33.4 ms, and a 50 ms worst frame raises it to 50.
    ImGui::PlotLines("##frames", frames_.data(), static_cast<int>(frames_.size()), static_cast<int>(next_), nullptr, 0.0f,
                     std::max(33.4f, worst), ImVec2(260, 60));
    size_t enemies = Visual::CountIn(engine, VisualShape::Enemy) + Visual::CountIn(engine, VisualShape::Brute) +
                     Visual::CountIn(engine, VisualShape::Boss);
    ImGui::Text("scene %s, time scale %.2f", engine.activeSceneName().c_str(), engine.time().timeScale);
    ImGui::Text("objects %zu, visuals %d, enemies %zu", engine.objectCount(), stats.visuals, enemies);
    ImGui::Text("draw calls %d, instances %d, pictures %d, particles %d", stats.drawCalls, stats.instances,
                stats.impostors, stats.particles);
    ImGui::Text("framebuffer %d x %d", window_.drawableWidth(), window_.drawableHeight());
    ImGui::End();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace eng
