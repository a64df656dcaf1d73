/*
 * Projects world points to screen pixels and back for a perspective view, and picks the main
 * camera. A world point is turned into camera space, divided by its depth and the half-angle
 * tangent to give -1..1, then mapped to 0..1 and scaled to pixels. The single-point calls take a
 * new snapshot of pose and screen each time.
 */
#include "platform/ui/camera.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/mathf.h"
#include "platform/input/input_system.h"

namespace eng {

float Camera::pixelWidth() const { return static_cast<float>(CurrentScreen().width); }
float Camera::pixelHeight() const { return static_cast<float>(CurrentScreen().height); }

Camera::ScreenProjection Camera::Projection() const {
    ScreenProjection p;
    p.position = transform().position();
    p.inverseRotation = Quaternion::Inverse(transform().rotation());
    p.tanHalf = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    p.width = pixelWidth();
    p.height = pixelHeight();
    p.aspect = p.width / p.height;
    return p;
}

Vector3 Camera::ScreenProjection::ToViewport(Vector3 world) const {
    Vector3 v = inverseRotation * (world - position);
    float depth = v.z;
    // Only the divisor is kept off zero; the returned z is the true depth, so its sign still shows
    // a point behind the camera. At 90 degrees tanHalf is 1, so y = 5 at depth 10 gives ndcY 0.5
    // and viewport y 0.75.
    float d = std::fabs(depth) > 1e-6f ? depth : 1e-6f;
    float ndcX = v.x / (d * tanHalf * aspect);
    float ndcY = v.y / (d * tanHalf);
    return {ndcX * 0.5f + 0.5f, ndcY * 0.5f + 0.5f, depth};
}

Vector3 Camera::ScreenProjection::ToScreen(Vector3 world) const {
    Vector3 vp = ToViewport(world);
    return {vp.x * width, vp.y * height, vp.z};
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const { return Projection().ToViewport(world); }

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return Projection().ToScreen(world); }

// Runs the projection backwards. At z = 0 the offset vanishes, so every pixel gives the camera's
// own position.
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    float tanHalf = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    float ndcX = screen.x / pixelWidth() * 2.0f - 1.0f;
    float ndcY = screen.y / pixelHeight() * 2.0f - 1.0f;
    Vector3 local{ndcX * screen.z * tanHalf * aspect(), ndcY * screen.z * tanHalf, screen.z};
    return transform().position() + transform().TransformDirection(local);
}

Camera* Camera::main() {
    Engine* e = Engine::CurrentOrNull();
    if (!e) return nullptr;
    // From the camera registry: this is asked every frame by every health bar.
    e->TrackComponentsOfType<Camera>();
    Camera* best = nullptr;
    e->ForEachComponentOfType<Camera>([&](Camera& c) {
        const Object& o = c.gameObject();
        if (!c.enabled() || !o.activeInHierarchy() || !o.CompareTag("MainCamera")) return;
        // The first such object in creation order, its first camera.
        if (!best || o.serial() < best->gameObject().serial()) best = &c;
    });
    return best;
}

}  // namespace eng
