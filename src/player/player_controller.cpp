/*
 * Steers the hero each frame and carries out his defeat and revive. Poop and Revive set up a
 * flight and its characterState; Update then moves the model by that state, ending the frame early
 * for Dead but going on into steering for Revive. Steering smooths the joystick value into the
 * body's velocity and also places the pointer child, from whose position the model's heading is
 * then taken.
 */
#include "player/player_controller.h"

#include "enemies/collectible.h"
#include "platform/core/desktop_settings.h"
#include "platform/core/engine.h"
#include "platform/core/mathf.h"
#include "platform/input/input_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/presentation/animator.h"
#include "platform/presentation/particle_effect.h"
#include "player/joystick.h"
#include "player/run_link.h"
#include "run/state_manager.h"

namespace {

constexpr int kFlightLayer = 3;
constexpr float kReviveHeight = 15.0f;
constexpr float kLandedHeight = 0.2f;
// The pointer sits 0.01 above the hero; a centred joystick stays below this.
constexpr float kTurnThreshold = 0.012f;
constexpr float kTurnRate = 7.0f;

}  // namespace

void PlayerController::Awake() {
    // Only the instance that wins the claim registers as the run's hero, so a duplicate does not
    // replace it.
    if (!ClaimInstance(this)) return;
    RunNeighbour<RunHero>::Register(*this);
}

void PlayerController::Start() {
    // The player's frame-rate cap (60 unless changed on the settings screen).
    engine().time().targetFrameRate = eng::DesktopSettings::Current().frameRateCap;
    if (!targetPointer) {
        eng::Object& p = engine().CreateObject("MovePointer", &gameObject());
        p.transform().SetLocalPosition({});
        targetPointer = &p;
    }
    if (eng::Object* child = colliderChild.get()) col = child->GetComponent<eng::SphereCollider>();
    if (!stateManager) stateManager = StateManager::Instance();
    UpdatePickupRadius();
}

void PlayerController::UpdatePickupRadius() {
    eng::SphereCollider* c = col.get();
    if (!c) return;
    const StateManager* run = stateManager.get();
    // The base passed in is colliderRadius, not the collider's current radius, so calling this
    // every frame does not add the run's bonus again and again.
    const float radius = run ? run->GetFinalPickupRadius(colliderRadius) : run_link::FinalPickupRadius(colliderRadius);
    // Only a change rebuilds the shape; pickups already inside a grown radius are
    // handed the hero in the next physics step like any that enters.
    if (radius != c->radius()) c->SetRadius(radius);
}

void PlayerController::Poop() {
    characterState = CharacterState::Dead;
    if (eng::Animator* a = myAnimator.get()) {
        a->SetLayerWeight(kFlightLayer, 1.0f);
        a->SetTrigger("Fly");
    }
    if (eng::Object* p = poopParticle.get()) p->SetActive(true);
}

void PlayerController::Revive() {
    if (eng::Animator* a = myAnimator.get()) {
        a->SetTrigger("Fly");
        eng::Transform& model = a->transform();
        const eng::Vector3 at = model.position();
        // Only the height is replaced, so the descent starts equally high however far the defeat
        // flight had risen. At the default flySpeed of 6 the model falls 18 units per second and
        // lands after about 0.8 s.
        model.SetPosition({at.x, kReviveHeight, at.z});
        a->SetLayerWeight(kFlightLayer, 1.0f);
    }
    if (eng::Object* p = poopParticle.get()) p->SetActive(false);
    characterState = CharacterState::Revive;
}

void PlayerController::SetRunParticle(bool play) {
    if (eng::ParticleEffect* p = runParticle.get()) {
        if (play)
            p->Play();
        else
            p->Stop();
    }
}

void PlayerController::Update() {
    const float dt = eng::Time::deltaTime();
    eng::Rigidbody* body = myRigidBody.get();
    eng::Animator* animator = myAnimator.get();

    if (characterState == CharacterState::Dead) {
        if (animator) animator->transform().Translate(eng::Vector3::up() * (flySpeed * dt), true);
        if (body) body->SetVelocity({});
        return;
    }
    if (characterState == CharacterState::Revive) {
        if (animator) animator->transform().Translate(eng::Vector3::down() * (3.0f * flySpeed * dt), true);
        if (body) body->SetVelocity({});
        // Without an animator there is no height to wait for, so the revive ends on its first
        // frame.
        if (!animator || animator->transform().position().y <= kLandedHeight) {
            characterState = CharacterState::Play;
            if (animator) animator->SetTrigger("Walk");
        }
        // Steering already works while the model comes down.
    }

    UpdatePickupRadius();
    StateManager* run = stateManager.get();
    // FinalSpeed is its own fallback: without a run the field keeps the speed it already had.
    FinalSpeed = run ? run->GetFinalPlayerSpeed() : run_link::FinalPlayerSpeed(FinalSpeed);
    Joystick* stick = joystick.get();
    const eng::Vector2 value = stick ? stick->JoystickValue() : eng::Vector2{};
    eng::Object* pointer = targetPointer.get();
    if (pointer) pointer->transform().SetLocalPosition({value.x, 0.01f, value.y});

    const eng::Vector3 targetVelocity{value.x * FinalSpeed, 0.0f, value.y * FinalSpeed};
    // At 60 frames per second and damping 5 this closes 1/12 of the gap per frame; the clamp makes
    // a frame of 0.2 s or longer land on the target instead of passing it.
    _currentSpeed = eng::Vector3::Lerp(_currentSpeed, targetVelocity, eng::Mathf::Clamp01(dt * damping));
    // Vertical motion (gravity, a landing) is the body's own.
    if (body) body->SetVelocity({_currentSpeed.x, body->velocity().y, _currentSpeed.z});
    if (animator) animator->SetFloat("Speed", _currentSpeed.Magnitude());

    eng::InputSystem* input = eng::CurrentInput();
    // Keys and gamepad sticks hold the stick without the pointer.
    const bool held = (input && input->pointerHeld()) || (stick && stick->DeviceValue().SqrMagnitude() > 0.0f);
    eng::Object* model = characterTransform.get();
    // The pointer's 0.01 lift counts in this length: a stick value of length 0.005 gives about
    // 0.0112 and is ignored, 0.01 gives about 0.0141 and turns the model. On release the model
    // keeps its last facing.
    if (held && pointer && model && pointer->transform().localPosition().Magnitude() > kTurnThreshold) {
        const eng::Vector3 heading = pointer->transform().position() - transform().position();
        float yaw = eng::Quaternion::LookRotation(heading).EulerAngles().y;
        yaw = eng::Mathf::Repeat(yaw, 360.0f);
        model->transform().SetRotation(eng::Quaternion::Slerp(model->transform().rotation(),
                                                              eng::Quaternion::Euler(0.0f, yaw, 0.0f), dt * kTurnRate));
    }
}

void PlayerController::OnTriggerEnter(eng::Collider& other) {
    eng::Object& o = other.gameObject();
    if (!o.CompareTag("Coin")) return;
    Collectible* c = o.GetComponent<Collectible>();
    // The tagged collider may sit on one part of a pickup while its Collectible is on the object
    // that holds the rigid body.
    if (!c && other.attachedRigidbody()) c = other.attachedRigidbody()->gameObject().GetComponent<Collectible>();
    if (!c) return;
    c->Collected(gameObject());
}
