/*
 * Turns a collider's local shape into world-scaled geometry for bounds and nearest-point queries,
 * and ties the component's life cycle to the physics world. Enabling registers it, disabling lets
 * the world park or remove its proxy, and destroying removes it.
 */
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/object.h"
#include "platform/physics/collider_proxy.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/shape_math.h"

namespace eng {

namespace {
unsigned long long g_nextSerial = 1;
}

Collider::Collider() : serial_(g_nextSerial++) { SetHearsContacts(false); }

Collider::Collider(const Collider& other)
    : Behaviour(other), isTrigger_(other.isTrigger_), center_(other.center_), serial_(g_nextSerial++) {}

Collider::Geometry Collider::geometry() const {
    Geometry g = LocalGeometry();
    Vector3 s = transform().lossyScale();
    Vector3 a{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    // The signed scale puts a mirrored object's centre on the mirrored side; sizes use absolute
    // values so they cannot turn negative.
    g.center = Vector3::Scale(center_, s);
    switch (g.shape) {
        case Shape::Sphere:
            g.radius *= std::max({a.x, a.y, a.z});
            break;
        case Shape::Box:
            g.halfExtents = Vector3::Scale(g.halfExtents, a);
            break;
        case Shape::Capsule: {
            float along = g.axis == 0 ? a.x : (g.axis == 2 ? a.z : a.y);
            float across = g.axis == 0 ? std::max(a.y, a.z) : (g.axis == 2 ? std::max(a.x, a.y) : std::max(a.x, a.z));
            // Scale 2 along and 3 across turn radius 0.5 and half segment 0.5 into half height 2,
            // radius 1.5 and half segment 0.5.
            float halfHeight = (g.halfSegment + g.radius) * along;
            g.radius *= across;
            g.halfSegment = std::max(0.0f, halfHeight - g.radius);
            break;
        }
    }
    return g;
}

void Collider::SetIsTrigger(bool trigger) {
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    ShapeChanged();
}

void Collider::SetCenter(Vector3 c) {
    center_ = c;
    ShapeChanged();
}

Bounds Collider::bounds() const {
    Geometry g = geometry();
    Quaternion r = transform().rotation();
    return detail::ShapeBounds(g, transform().position() + r * g.center, r);
}

Vector3 Collider::ClosestPoint(Vector3 p) const {
    Geometry g = geometry();
    Quaternion r = transform().rotation();
    return detail::ClosestPointOnShape(g, transform().position() + r * g.center, r, p);
}

bool Collider::isInWorld() const { return proxy_ && !proxy_->parked; }

Rigidbody* Collider::attachedRigidbody() const { return GetComponentInParent<Rigidbody>(); }

void Collider::OnEnable() {
    world_ = &PhysicsWorld::Of(engine());
    world_->AddCollider(*this);
}

void Collider::OnDisable() {
    if (world_) world_->DisableCollider(*this);
}

void Collider::OnDestroy() {
    // The world pointer outlives OnDisable, so a proxy that was only parked is still freed here.
    if (world_) world_->RemoveCollider(*this);
}

void Collider::ShapeChanged() {
    // Without a proxy there is nothing to update: AddCollider reads the current settings when it
    // makes one.
    if (world_ && proxy_) world_->ColliderChanged(*this);
}

}  // namespace eng
