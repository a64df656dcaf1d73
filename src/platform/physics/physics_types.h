#pragma once
// Small value types shared by the physics components and queries. Units: metres,
// seconds, kilograms; angular values in radians per second; forces in newtons.
#include <cmath>

#include "platform/core/vector3.h"
#include "platform/core/weak_ref.h"

namespace eng {

class Collider;
class Rigidbody;
class Object;

// How a force or torque is applied to a rigid body.
enum class ForceMode {
    Force,           // continuous (N): applied over the next step, scaled by the step and the mass
    Acceleration,    // continuous, mass ignored (m/s^2)
    Impulse,         // at once (N·s), scaled by the mass
    VelocityChange,  // at once, mass ignored (m/s)
};

// Whether a query reports trigger colliders. UseGlobal follows
// Physics::queriesHitTriggers() (true unless changed).
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// Bit flags of the axes a rigid body may not move along or turn about.
namespace RigidbodyConstraints {
inline constexpr unsigned None = 0;
inline constexpr unsigned FreezePositionX = 1u << 1;
inline constexpr unsigned FreezePositionY = 1u << 2;
inline constexpr unsigned FreezePositionZ = 1u << 3;
inline constexpr unsigned FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ;
inline constexpr unsigned FreezeRotationX = 1u << 4;
inline constexpr unsigned FreezeRotationY = 1u << 5;
inline constexpr unsigned FreezeRotationZ = 1u << 6;
inline constexpr unsigned FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ;
inline constexpr unsigned FreezeAll = FreezePosition | FreezeRotation;
}  // namespace RigidbodyConstraints

// An axis-aligned box in world space.
struct Bounds {
    Vector3 center{};
    Vector3 extents{};  // half the size

    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    bool Contains(Vector3 p) const {
        return std::fabs(p.x - center.x) <= extents.x && std::fabs(p.y - center.y) <= extents.y &&
               std::fabs(p.z - center.z) <= extents.z;
    }
};

// The closest hit of a ray. The references answer nullptr once the object is removed.
struct RaycastHit {
    Vector3 point{};
    Vector3 normal{};
    float distance = 0.0f;
    WeakRef<Collider> collider;
    WeakRef<Rigidbody> rigidbody;  // the collider's attached body, if any
    WeakRef<Object> gameObject;    // the collider's object
};

}  // namespace eng
