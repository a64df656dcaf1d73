/*
 * Holds a body's settings, pending move targets and fallback velocities, and passes velocity
 * changes, forces and wake-ups to the Bullet body reached through primary_. Setting changes go
 * through Changed() to the physics world, which OnEnable looks up and attaches to. While there is
 * no Bullet body, velocities and move targets are still stored in the members, but forces and
 * torques are dropped.
 */
#include "platform/physics/rigidbody.h"

#include <algorithm>

#include "platform/core/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/collider_proxy.h"
#include "platform/physics/physics_world.h"

namespace eng {

using detail::FromBt;
using detail::ToBt;

namespace {
btRigidBody* Body(detail::ColliderProxy* p) { return p ? p->rigid() : nullptr; }
}  // namespace

// Reads velocity() and angularVelocity() rather than the members, because Bullet holds the current
// values while the source is simulated. world_ and primary_ stay null until the clone is enabled.
Rigidbody::Rigidbody(const Rigidbody& other)
    : Component(other),
      mass_(other.mass_),
      useGravity_(other.useGravity_),
      isKinematic_(other.isKinematic_),
      drag_(other.drag_),
      angularDrag_(other.angularDrag_),
      constraints_(other.constraints_),
      velocity_(other.velocity()),
      angularVelocity_(other.angularVelocity()) {}

void Rigidbody::OnEnable() {
    world_ = &PhysicsWorld::Of(engine());
    world_->AttachBody(*this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->DetachBody(*this);
    // A parked (pooled) body comes back at rest, without a move left over from before.
    velocity_ = {};
    angularVelocity_ = {};
    movePosition_.reset();
    moveRotation_.reset();
}

void Rigidbody::Changed() {
    // Without a primary_ the new setting simply waits in its member.
    if (world_ && primary_) world_->BodyChanged(*this);
}

void Rigidbody::SetMass(float kg) {
    mass_ = std::max(kg, 1e-7f);
    Changed();
}
void Rigidbody::SetUseGravity(bool on) {
    useGravity_ = on;
    Changed();
}
void Rigidbody::SetIsKinematic(bool on) {
    // Setting the same value again must not clear velocities or trigger a world update.
    if (isKinematic_ == on) return;
    if (on) {
        velocity_ = {};
        angularVelocity_ = {};
    }
    isKinematic_ = on;
    Changed();
}
void Rigidbody::SetDrag(float d) {
    drag_ = std::max(d, 0.0f);
    Changed();
}
void Rigidbody::SetAngularDrag(float d) {
    angularDrag_ = std::max(d, 0.0f);
    Changed();
}
void Rigidbody::SetConstraints(unsigned flags) {
    constraints_ = flags & RigidbodyConstraints::FreezeAll;
    Changed();
}
void Rigidbody::SetFreezeRotation(bool on) {
    // Turning this off also clears rotation axes that were frozen singly through SetConstraints;
    // the other flags stay.
    SetConstraints(on ? (constraints_ | RigidbodyConstraints::FreezeRotation)
                      : (constraints_ & ~RigidbodyConstraints::FreezeRotation));
}

Vector3 Rigidbody::velocity() const {
    if (btRigidBody* b = Body(primary_)) return FromBt(b->getLinearVelocity());
    return velocity_;
}
void Rigidbody::SetVelocity(Vector3 v) {
    if (isKinematic_) return;
    velocity_ = v;
    if (btRigidBody* b = Body(primary_)) {
        b->setLinearVelocity(ToBt(v));
        // Setting a velocity does not wake a sleeping Bullet body, so it is activated explicitly.
        b->activate(true);
    }
}
Vector3 Rigidbody::angularVelocity() const {
    if (btRigidBody* b = Body(primary_)) return FromBt(b->getAngularVelocity());
    return angularVelocity_;
}
void Rigidbody::SetAngularVelocity(Vector3 w) {
    if (isKinematic_) return;
    angularVelocity_ = w;
    if (btRigidBody* b = Body(primary_)) {
        b->setAngularVelocity(ToBt(w));
        b->activate(true);
    }
}

Vector3 Rigidbody::position() const { return transform().position(); }
Quaternion Rigidbody::rotation() const { return transform().rotation(); }

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    btRigidBody* b = Body(primary_);
    if (!b || isKinematic_) return;
    btVector3 f = ToBt(force);
    // Bullet divides by mass, so the two modes that ignore mass multiply by it first: with mass 2,
    // a VelocityChange of 3 becomes an impulse of 6 and adds 3 m/s. Forces accumulate until the
    // step, while impulses change the velocity at once.
    switch (mode) {
        case ForceMode::Force: b->applyCentralForce(f); break;
        case ForceMode::Acceleration: b->applyCentralForce(f * mass_); break;
        case ForceMode::Impulse: b->applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: b->applyCentralImpulse(f * mass_); break;
    }
    b->activate(true);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    btRigidBody* b = Body(primary_);
    if (!b || isKinematic_) return;
    btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force: b->applyTorque(t); break;
        case ForceMode::Acceleration: b->applyTorque(b->getInvInertiaTensorWorld().inverse() * t); break;
        case ForceMode::Impulse: b->applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange:
            // setAngularVelocity does not apply the angular factor, so it is multiplied in here to
            // keep locked axes from turning.
            b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor());
            break;
    }
    b->activate(true);
}

void Rigidbody::AddExplosionForce(float force, Vector3 center, float radius, float upwardsModifier, ForceMode mode) {
    // The direction comes from Bullet's centre of mass: bring a pose just set by game
    // code over first (nothing to do when no transform changed).
    if (world_ && primary_) world_->SyncTransforms();
    btRigidBody* b = Body(primary_);
    // Written as a negation so that a NaN radius is rejected too.
    if (!b || isKinematic_ || !(radius > 0.0f)) return;
    Vector3 com = FromBt(b->getCenterOfMassPosition());
    Vector3 nearest = primary_->collider->ClosestPoint(center);
    float distance = (nearest - center).Magnitude();
    if (distance >= radius) return;
    // Lowering the centre tilts the push upwards: centre (0,0,0), centre of mass (3,0,0) and
    // modifier 3 give (3,3,0), 45 degrees up.
    Vector3 dir = (com - (center - Vector3{0, upwardsModifier, 0})).Normalized();
    if (dir == Vector3{}) dir = Vector3::up();
    // Linear fade: force 100, radius 5 and distance 2 give 60.
    AddForce(dir * (force * (1.0f - distance / radius)), mode);
}

void Rigidbody::MovePosition(Vector3 p) {
    // Only the latest target is kept; a second call before the step replaces the first.
    movePosition_ = p;
    if (btRigidBody* b = Body(primary_)) b->activate(true);
}
void Rigidbody::MoveRotation(Quaternion q) {
    moveRotation_ = q;
    if (btRigidBody* b = Body(primary_)) b->activate(true);
}

bool Rigidbody::IsSleeping() const {
    btRigidBody* b = Body(primary_);
    // A body that is kinematic or not simulated never counts as sleeping.
    return b && !isKinematic_ && !b->isActive();
}
void Rigidbody::WakeUp() {
    if (btRigidBody* b = Body(primary_)) b->activate(true);
}

}  // namespace eng
