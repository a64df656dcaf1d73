#pragma once
// The hero: turns the joystick's value into a smoothed horizontal velocity of the
// hero's rigid body, turns the model towards the joystick direction, and plays the
// defeat flight (the model flies up and away) and the revive descent. One per level
// scene; the first instance wins.
#include <cstdint>

#include "platform/core/behaviour.h"
#include "platform/core/single_instance.h"
#include "platform/core/vector3.h"
#include "platform/core/weak_ref.h"
#include "run/run_neighbours.h"

class Joystick;
class StateManager;
namespace eng {
class Animator;
class Object;
class ParticleEffect;
class Rigidbody;
class SphereCollider;
}  // namespace eng

class PlayerController : public eng::Behaviour, public RunHero, public eng::SingleInstance<PlayerController> {
public:
    enum class CharacterState : int32_t {
        Revive = 0,  // the model is coming down after a revive
        Dead = 1,    // the model is flying away after a defeat
        Play = 2,    // normal play
    };

    // [SECTION] Scene fields
    eng::WeakRef<Joystick> joystick;
    // The speed used this frame, from the run.
    float FinalSpeed = 0.0f;
    // Rate at which the velocity approaches its target, per second.
    float damping = 5.0f;
    // Child of the hero placed at the joystick direction; made at start when unset.
    eng::WeakRef<eng::Object> targetPointer;
    eng::WeakRef<eng::Rigidbody> myRigidBody;
    // The smoothed velocity (its y only ever moves towards 0).
    eng::Vector3 _currentSpeed{};
    // The model root turned to face the movement.
    eng::WeakRef<eng::Object> characterTransform;
    // The model's animator; its object is what flies up and down.
    eng::WeakRef<eng::Animator> myAnimator;
    // Played while the run's speed boost is on (the run starts and stops it).
    eng::WeakRef<eng::ParticleEffect> runParticle;
    // Shown while the hero is defeated.
    eng::WeakRef<eng::Object> poopParticle;
    // Speed of the defeat flight, world units per second (the revive descends 3x).
    float flySpeed = 6.0f;
    // Child holding the hero's sphere trigger.
    eng::WeakRef<eng::Object> colliderChild;
    eng::WeakRef<eng::SphereCollider> col;
    // The pickup radius before the run's PickupRange (data/run.json's PickupRadius in
    // the level scene); the trigger's radius is their sum, kept up every frame.
    float colliderRadius = 1.0f;
    eng::WeakRef<StateManager> stateManager;
    CharacterState characterState = CharacterState::Play;

    // [SECTION] Operations
    // The run lost: the model flies away, input is ignored, the body stays still.
    void Poop() override;
    // The model comes down from 15 units up; the hero can be steered meanwhile.
    void Revive() override;
    // The speed boost's effect on or off.
    void SetRunParticle(bool play) override;
    // The trigger's radius = colliderRadius + the run's PickupRange (at least 0.1).
    void UpdatePickupRadius();

    // [SECTION] Callbacks
    void Awake() override;
    void Start() override;
    void Update() override;
    // A touching object tagged "Coin" is handed the hero to fly to.
    void OnTriggerEnter(eng::Collider& other) override;
};
