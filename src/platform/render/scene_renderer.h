#pragma once
// The 3D pass: draws every active Visual of an engine from its main camera, lit by
// the scene's Lighting (or the defaults), with blob shadows, particles and trails.
// Instances are grouped by mesh, so a crowd of identical figures costs one draw call
// per primitive mesh. Needs a current OpenGL 3.3 core context.
#include <memory>

#include "platform/core/weak_ref.h"
#include "platform/render/render_math.h"

namespace eng {
class Engine;
class Camera;
}  // namespace eng

namespace eng::render {

struct FrameStats {
    int drawCalls = 0;
    int instances = 0;
    int visuals = 0;
    int particles = 0;
    int impostors = 0;  // far figures drawn as pictures (not counted in instances)
};

class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Clears the framebuffer to the sky and draws the scene into a `width` x `height`
    // viewport. `dt` (unscaled seconds) ages hit flashes and trails.
    void Draw(Engine& engine, int width, int height, float dt, FrameStats& stats);

    // Enemy figures shorter on screen than `pixels` (their picture's tile, at least
    // the figure's height) are drawn as pictures of themselves; 0 draws every figure
    // whole.
    void SetImpostorPixels(float pixels);

    // The camera of the last Draw and its view-projection (world canvases use them).
    bool hasCamera() const { return hasCamera_; }
    const Mat4& viewProjection() const { return viewProj_; }

private:
    struct Impl;
    Camera* FindCamera(Engine& engine);

    std::unique_ptr<Impl> impl_;
    WeakRef<Camera> camera_;
    int cameraSearchCooldown_ = 0;
    int cameraScene_ = -2;
    bool hasCamera_ = false;
    Mat4 viewProj_;
};

}  // namespace eng::render
