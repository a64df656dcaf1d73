#pragma once
// What a behaviour learns about a contact in OnCollisionEnter/Stay/Exit. Each side
// gets its own copy, describing the other side.
#include "platform/core/vector3.h"
#include "platform/core/weak_ref.h"
#include "platform/physics/physics_types.h"

namespace eng {

struct Collision {
    WeakRef<Collider> collider;    // the other collider
    WeakRef<Rigidbody> rigidbody;  // its attached body (null for a static collider)
    WeakRef<Object> gameObject;    // its object
    // The deepest contact point in world space and the normal pointing from the
    // other side towards this one. Zero on exit.
    Vector3 point{};
    Vector3 normal{};
    // The other side's velocity minus this side's, taken before the step in which
    // the contact began (on enter) or is reported (stay, exit).
    Vector3 relativeVelocity{};
    int contactCount = 0;
};

}  // namespace eng
