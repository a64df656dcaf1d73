/*
 * Answers geometric queries on sphere, box and capsule colliders: nearest point, ray hit and
 * world-aligned bounds. Each query takes a geometry, the world position of its centre and its
 * rotation, switches on the shape and keeps no state between calls. Sizes are used as given, so
 * any object scale must already be in the geometry. The box is solved in its own rotated frame,
 * the capsule as a segment along its axis thickened by a radius. A point inside a shape is its own
 * closest point, while a ray that starts inside reports no hit.
 */
#pragma once
// Closest points and bounds of the three collider shapes, in plain engine math, so
// overlaps, explosions and bounds answer exactly and without Bullet.
#include <algorithm>
#include <cmath>

#include "platform/core/quaternion.h"
#include "platform/core/vector3.h"
#include "platform/physics/collider.h"

namespace eng::detail {

// Any value other than 0 or 2 gives up, so 1 and an out-of-range axis both still yield a usable
// direction.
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
            // The early return also covers a point at the centre, where m is 0 and the division
            // below would fail.
            if (m <= g.radius) return p;
            return origin + d * (g.radius / m);
        }
        case Collider::Shape::Box: {
            // In the box's own axes the nearest point is found by clamping each coordinate alone.
            // With half extents (1, 1, 1), a local point (3, 0.5, -2) becomes (1, 0.5, -1). Half
            // extents must not be negative, as std::clamp needs low <= high.
            Vector3 local = Quaternion::Inverse(rot) * (p - origin);
            Vector3 h = g.halfExtents;
            Vector3 c{std::clamp(local.x, -h.x, h.x), std::clamp(local.y, -h.y, h.y), std::clamp(local.z, -h.z, h.z)};
            return origin + rot * c;
        }
        case Collider::Shape::Capsule: {
            Vector3 a = rot * AxisVector(g.axis);
            // Projecting on the axis and limiting to the segment gives the nearest segment point
            // s; the rest is the sphere case around s. With halfSegment 1, a projection of 3 stops
            // at 1, the centre of the end cap.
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

// Ray (origin `o`, unit direction `d`) against the shape; on a hit within
// [0, maxT] sets t and the outward normal. A ray starting inside the shape misses it.
inline bool RayShape(const Collider::Geometry& g, Vector3 origin, Quaternion rot, Vector3 o, Vector3 d, float maxT,
                     float& t, Vector3& normal) {
    // Writes tt only on a hit and leaves the maxT check to the caller. It relies on d having unit
    // length, which drops the leading factor of the quadratic. Starting 5 from the centre of a
    // radius 1 sphere and aiming at it: cc = 24, b = -5, h = 1, tt = 4.
    auto sphere = [&](Vector3 c, float r, float& tt) {
        Vector3 oc = o - c;
        float cc = Vector3::Dot(oc, oc) - r * r;
        if (cc <= 0.0f) return false;  // inside
        float b = Vector3::Dot(oc, d);
        float h = b * b - cc;
        // From outside, b > 0 means the sphere lies behind the ray, and h < 0 that the line passes
        // beside it.
        if (b > 0.0f || h < 0.0f) return false;
        tt = -b - std::sqrt(h);
        return true;
    };
    switch (g.shape) {
        case Collider::Shape::Sphere: {
            float tt;
            if (!sphere(origin, g.radius, tt) || tt > maxT) return false;
            t = tt;
            normal = (o + d * tt - origin) / g.radius;
            return true;
        }
        case Collider::Shape::Box: {
            Quaternion inv = Quaternion::Inverse(rot);
            Vector3 lo = inv * (o - origin), ld = inv * d;
            const float h[3] = {g.halfExtents.x, g.halfExtents.y, g.halfExtents.z};
            const float po[3] = {lo.x, lo.y, lo.z}, pd[3] = {ld.x, ld.y, ld.z};
            if (std::fabs(po[0]) <= h[0] && std::fabs(po[1]) <= h[1] && std::fabs(po[2]) <= h[2]) return false;
            // [tNear, tFar] is the stretch of the ray inside all slabs handled so far. Starting
            // tFar at maxT makes a hit beyond the range fail the tNear > tFar test.
            float tNear = 0.0f, tFar = maxT;
            int axis = -1;
            float sign = 0.0f;
            for (int i = 0; i < 3; ++i) {
                // A ray parallel to this pair of faces never crosses them: outside the slab it
                // misses, inside it the slab sets no limit.
                if (std::fabs(pd[i]) < 1e-12f) {
                    if (po[i] < -h[i] || po[i] > h[i]) return false;
                    continue;
                }
                float inv_d = 1.0f / pd[i];
                float t0 = (-h[i] - po[i]) * inv_d, t1 = (h[i] - po[i]) * inv_d;
                // Moving towards +axis the ray enters by the -h face, whose outward normal is
                // negative; a swap means it comes from the other side. From local x = -3 along +x
                // with h = 1, t0 = 2, t1 = 4 and the sign stays -1.
                float s = -1.0f;
                if (t0 > t1) {
                    std::swap(t0, t1);
                    s = 1.0f;
                }
                if (t0 > tNear) {
                    tNear = t0;
                    axis = i;
                    sign = s;
                }
                tFar = std::min(tFar, t1);
                if (tNear > tFar) return false;
            }
            if (axis < 0) return false;
            t = tNear;
            Vector3 n{};
            (axis == 0 ? n.x : (axis == 1 ? n.y : n.z)) = sign;
            normal = rot * n;
            return true;
        }
        case Collider::Shape::Capsule: {
            Vector3 a = rot * AxisVector(g.axis);
            Vector3 pa = origin - a * g.halfSegment, pb = origin + a * g.halfSegment;
            // Inside: nearer to the segment than the radius.
            float along = std::clamp(Vector3::Dot(o - origin, a), -g.halfSegment, g.halfSegment);
            if ((o - (origin + a * along)).SqrMagnitude() <= g.radius * g.radius) return false;
            float best = INFINITY;
            Vector3 ba = pb - pa, oa = o - pa;
            float baba = Vector3::Dot(ba, ba), bard = Vector3::Dot(ba, d), baoa = Vector3::Dot(ba, oa);
            float rdoa = Vector3::Dot(d, oa), oaoa = Vector3::Dot(oa, oa);
            // Close to 0 when the ray runs along the axis or the segment has no length. Only the
            // caps can be hit then, and the division by qa is avoided.
            float qa = baba - bard * bard;
            if (qa > 1e-9f) {
                float qb = baba * rdoa - baoa * bard;
                float qc = baba * oaoa - baoa * baoa - g.radius * g.radius * baba;
                float h = qb * qb - qa * qc;
                if (h >= 0.0f) {
                    float tt = (-qb - std::sqrt(h)) / qa;
                    // y runs from 0 at pa to baba at pb; hits outside that range lie on the
                    // endless cylinder past the segment and are left to the caps.
                    float y = baoa + tt * bard;
                    if (tt >= 0.0f && y > 0.0f && y < baba) best = tt;
                }
            }
            // The capsule lies within that cylinder, so a side hit is already the first entry. The
            // caps are tried only without one, and the nearer wins.
            if (best == INFINITY) {
                float tt;
                if (sphere(pa, g.radius, tt)) best = tt;
                if (sphere(pb, g.radius, tt) && tt < best) best = tt;
            }
            if (best > maxT) return false;
            t = best;
            Vector3 p = o + d * t;
            float k = std::clamp(Vector3::Dot(p - origin, a), -g.halfSegment, g.halfSegment);
            normal = (p - (origin + a * k)).Normalized();
            return true;
        }
    }
    return false;
}

inline Bounds ShapeBounds(const Collider::Geometry& g, Vector3 origin, Quaternion rot) {
    Bounds b;
    b.center = origin;
    switch (g.shape) {
        case Collider::Shape::Sphere:
            b.extents = {g.radius, g.radius, g.radius};
            break;
        case Collider::Shape::Box: {
            // Each world extent adds up what the three box axes reach along it, signs dropped
            // because the box extends both ways. Half extents (2, 1, 1) turned 90 degrees about z
            // give (1, 2, 1).
            Vector3 ax = rot * Vector3::right(), ay = rot * Vector3::up(), az = rot * Vector3::forward();
            Vector3 h = g.halfExtents;
            b.extents = {std::fabs(ax.x) * h.x + std::fabs(ay.x) * h.y + std::fabs(az.x) * h.z,
                         std::fabs(ax.y) * h.x + std::fabs(ay.y) * h.y + std::fabs(az.y) * h.z,
                         std::fabs(ax.z) * h.x + std::fabs(ay.z) * h.y + std::fabs(az.z) * h.z};
            break;
        }
        case Collider::Shape::Capsule: {
            Vector3 a = rot * AxisVector(g.axis);
            // The caps add the radius in every direction on top of the segment's reach. Upright
            // with halfSegment 0.5 and radius 0.5 this gives (0.5, 1, 0.5).
            b.extents = {std::fabs(a.x) * g.halfSegment + g.radius, std::fabs(a.y) * g.halfSegment + g.radius,
                         std::fabs(a.z) * g.halfSegment + g.radius};
            break;
        }
    }
    return b;
}

}  // namespace eng::detail
