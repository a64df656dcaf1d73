#pragma once
// The base of the sphere, box and capsule colliders. A collider is in the physics
// world while its object is active in the hierarchy and the collider is enabled
// (Behaviour's flag). Without a rigid body on its object or a parent it is static;
// with one it moves with that body. Centre and sizes are in the object's local
// frame and scale with the object's lossy scale.
#include "platform/core/behaviour.h"
#include "platform/core/quaternion.h"
#include "platform/core/vector3.h"
#include "platform/physics/physics_types.h"

namespace eng {

class PhysicsWorld;
namespace detail {
struct ColliderProxy;
}

class Collider : public Behaviour {
public:
    enum class Shape { Sphere, Box, Capsule };

    Collider();
    // A clone's collider: the same settings, a serial of its own, not in the world yet.
    Collider(const Collider& other);

    // The collider's geometry in world-scaled units, relative to its object's pose.
    struct Geometry {
        Shape shape = Shape::Sphere;
        Vector3 center{};       // scaled local offset
        float radius = 0.5f;    // sphere, capsule
        Vector3 halfExtents{};  // box
        float halfSegment = 0;  // capsule: half the distance between the cap centres
        int axis = 1;           // capsule: 0 x, 1 y, 2 z
    };

    virtual Shape shape() const = 0;
    Geometry geometry() const;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 c);

    // The world axis-aligned box around the collider, from its object's current pose
    // (also while it is not in the world).
    Bounds bounds() const;
    // The point of the collider nearest to `p` (p itself when inside).
    Vector3 ClosestPoint(Vector3 p) const;
    // The rigid body it moves with: on its object or the nearest parent; may be null.
    Rigidbody* attachedRigidbody() const;
    // In the physics world now (active object, enabled collider).
    bool isInWorld() const;
    // Creation order of colliders; overlap results come in this order.
    unsigned long long serial() const { return serial_; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    virtual Geometry LocalGeometry() const = 0;
    // Shape parameters changed: the world rebuilds the shape before its next use.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    bool isTrigger_ = false;
    Vector3 center_{};
    unsigned long long serial_ = 0;
    detail::ColliderProxy* proxy_ = nullptr;  // owned by the world
    PhysicsWorld* world_ = nullptr;
};

}  // namespace eng
