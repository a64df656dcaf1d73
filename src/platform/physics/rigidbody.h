#pragma once
// A simulated body. Its shape is the first of its colliders to enter the world: on
// its own object first, else on a child (then the body's object moves so that the
// child lands where the shape goes). Its other colliders, on the same object or on
// children, follow it and report their contacts to this object too. A body with no
// collider at all does not move (and logs a warning).
//
// Removing the component (Engine::Destroy(rb)) stops the motion: the colliders stay
// where they are, static. A deactivated body comes back at rest (velocities and
// pending moves are dropped), as pooled objects expect. Units: kg, m/s, rad/s.
#include <optional>

#include "platform/core/component.h"
#include "platform/core/quaternion.h"
#include "platform/core/vector3.h"
#include "platform/physics/physics_types.h"

namespace eng {

class PhysicsWorld;
namespace detail {
struct ColliderProxy;
}

class Rigidbody : public Component {
public:
    Rigidbody() = default;
    // A clone's body: the same settings and velocities, no pending moves, not simulated yet.
    Rigidbody(const Rigidbody& other);

    float mass() const { return mass_; }
    // Values below 1e-7 kg are raised to 1e-7.
    void SetMass(float kg);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool on);
    // A kinematic body is moved only by MovePosition/MoveRotation and its transform;
    // it pushes dynamic bodies and reports contacts, but nothing pushes it.
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool on);
    // Linear and angular damping per second (0 and 0.05 by default).
    float drag() const { return drag_; }
    void SetDrag(float d);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float d);
    unsigned constraints() const { return constraints_; }
    void SetConstraints(unsigned flags);
    bool freezeRotation() const {
        return (constraints_ & RigidbodyConstraints::FreezeRotation) == RigidbodyConstraints::FreezeRotation;
    }
    void SetFreezeRotation(bool on);

    Vector3 velocity() const;
    void SetVelocity(Vector3 v);
    Vector3 angularVelocity() const;
    void SetAngularVelocity(Vector3 w);

    // The body's pose: its object's pose (the body keeps them equal).
    Vector3 position() const;
    Quaternion rotation() const;

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    // A push away from `center`, along the line from the centre to the body's centre
    // of mass, whose size fades linearly from `force` at the centre to 0 at `radius`,
    // measured to the nearest point of the body's collider. Nothing beyond the radius.
    // `upwardsModifier` moves the centre down by that much for the direction only.
    void AddExplosionForce(float force, Vector3 center, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    // Moves the body to `p` during the next physics step. A dynamic body sweeps there
    // with its velocity and stops at whatever it collides with; its own velocity is
    // kept for later steps. A kinematic body goes exactly there and pushes dynamic ones.
    void MovePosition(Vector3 p);
    void MoveRotation(Quaternion q);

    bool IsSleeping() const;
    void WakeUp();
    // In the world with a collider of its own object.
    bool isSimulated() const { return primary_ != nullptr; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    void Changed();  // settings changed: the world applies them

    float mass_ = 1.0f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    unsigned constraints_ = RigidbodyConstraints::None;
    // Kept while no Bullet body exists (and carried across rebuilds).
    Vector3 velocity_{};
    Vector3 angularVelocity_{};
    std::optional<Vector3> movePosition_;
    std::optional<Quaternion> moveRotation_;
    detail::ColliderProxy* primary_ = nullptr;  // owned by the world
    PhysicsWorld* world_ = nullptr;
};

}  // namespace eng
