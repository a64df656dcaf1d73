#pragma once
// Closest points and bounds of the three collider shapes, in plain engine math, so
// overlaps, explosions and bounds answer exactly and without Bullet.
#include <algorithm>
#include <cmath>

#include "platform/core/quaternion.h"
#include "platform/core/vector3.h"
#include "platform/physics/collider.h"

namespace eng::detail {

inline Vector3 AxisVector(int axis) {
    return axis == 0 ? Vector3::right() : (axis == 2 ? Vector3::forward() : Vector3::up());
}

// `origin` is the shape's centre in world space (the object's pose with the
// collider's centre applied), `rot` its rotation.
inline Vector3 ClosestPointOnShape(const Collider::Geometry& g, Vector3 origin, Quaternion rot, Vector3 p) {
    switch (g.shape) {
        case Collider::Shape::Sphere: {
            Vector3 d = p - origin;
            float m = d.Magnitude();
            if (m <= g.radius) return p;
            return origin + d * (g.radius / m);
        }
        case Collider::Shape::Box: {
            Vector3 local = Quaternion::Inverse(rot) * (p - origin);
            Vector3 h = g.halfExtents;
            Vector3 c{std::clamp(local.x, -h.x, h.x), std::clamp(local.y, -h.y, h.y), std::clamp(local.z, -h.z, h.z)};
            return origin + rot * c;
        }
        case Collider::Shape::Capsule: {
            Vector3 a = rot * AxisVector(g.axis);
            float t = std::clamp(Vector3::Dot(p - origin, a), -g.halfSegment, g.halfSegment);
            Vector3 s = origin + a * t;
            Vector3 d = p - s;
            float m = d.Magnitude();
            if (m <= g.radius) return p;
            return s + d * (g.radius / m);
        }
    }
    return origin;
}

inline Bounds ShapeBounds(const Collider::Geometry& g, Vector3 origin, Quaternion rot) {
    Bounds b;
    b.center = origin;
    switch (g.shape) {
        case Collider::Shape::Sphere:
            b.extents = {g.radius, g.radius, g.radius};
            break;
        case Collider::Shape::Box: {
            Vector3 ax = rot * Vector3::right(), ay = rot * Vector3::up(), az = rot * Vector3::forward();
            Vector3 h = g.halfExtents;
            b.extents = {std::fabs(ax.x) * h.x + std::fabs(ay.x) * h.y + std::fabs(az.x) * h.z,
                         std::fabs(ax.y) * h.x + std::fabs(ay.y) * h.y + std::fabs(az.y) * h.z,
                         std::fabs(ax.z) * h.x + std::fabs(ay.z) * h.y + std::fabs(az.z) * h.z};
            break;
        }
        case Collider::Shape::Capsule: {
            Vector3 a = rot * AxisVector(g.axis);
            b.extents = {std::fabs(a.x) * g.halfSegment + g.radius, std::fabs(a.y) * g.halfSegment + g.radius,
                         std::fabs(a.z) * g.halfSegment + g.radius};
            break;
        }
    }
    return b;
}

}  // namespace eng::detail
