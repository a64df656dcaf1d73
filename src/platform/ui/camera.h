#pragma once
// A perspective camera: vertical field of view, clip planes, and the conversions
// between world points and screen pixels (origin bottom left, y up) for the
// current screen size. Looks along its transform's forward (+z).
#include "platform/core/behaviour.h"
#include "platform/core/quaternion.h"
#include "platform/core/vector2.h"
#include "platform/core/vector3.h"

namespace eng {

class Camera : public Behaviour {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;

    float pixelWidth() const;
    float pixelHeight() const;
    float aspect() const { return pixelWidth() / pixelHeight(); }

    // x, y in pixels; z is the distance in front of the camera along its forward
    // (negative behind it, where x and y are mirrored and not meaningful).
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // x, y in 0..1 across the view; z as above.
    Vector3 WorldToViewportPoint(Vector3 world) const;
    // The camera's pose, lens and the screen size as they are now, for projecting many
    // points: each answers exactly what WorldToScreenPoint would (until either moves).
    struct ScreenProjection {
        Vector3 position{};
        Quaternion inverseRotation{};
        float tanHalf = 1.0f, aspect = 1.0f, width = 1.0f, height = 1.0f;
        Vector3 ToViewport(Vector3 world) const;
        Vector3 ToScreen(Vector3 world) const;
    };
    ScreenProjection Projection() const;
    // The world point at screen (x, y) and distance z in front of the camera.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;

    // The first active camera tagged "MainCamera", or nullptr.
    static Camera* main();
};

}  // namespace eng
