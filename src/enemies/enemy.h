#pragma once
// The common behaviour of every hostile object on the map: walks at the hero on the
// physics step, steers round walls with a fan of side rays, turns smoothly towards
// where it walks, shows a world-space health bar once hit, takes damage and dies
// (coin, kill, hit effect, sound, back to the pool). Kinds derive from it and change
// what happens through the four hooks, which are called in this order:
//   TakeDamage -> AdditionalDamageHits -> (health out) Death -> DestroyEnemy -> Additionaldeath
//
// [SECTION] Fields   [SECTION] Hooks   [SECTION] Queries for other subsystems
#include <string>
#include <string_view>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/layers.h"
#include "platform/core/vector3.h"
#include "platform/core/weak_ref.h"
#include "run/game_layers.h"

namespace eng {
class Animator;
class Canvas;
class Image;
class Rigidbody;
}  // namespace eng

class Enemy : public eng::Behaviour {
public:
    // Movement settings, copied as a whole.
    struct Movement {
        float speed = 3.0f;                      // world units per second
        float stopDistance = 1.0f;               // stops this close to its target on the direct path
        float obstacleDetectionDistance = 3.0f;  // length of every obstacle ray and detour leg
        float avoidanceForce = 0.0f;             // carried with the record; nothing reads it
    };

    // [SECTION] Fields (the template fills them; the rest are found at creation)
    eng::WeakRef<eng::Animator> hitAnimator;    // may be absent: receives "Hit"
    eng::WeakRef<eng::Animator> modelAnimator;  // may be absent: receives "Run"
    eng::WeakRef<eng::Image> healthBar;         // filled image: remaining health fraction
    eng::Template Coin;                         // dropped on death; an empty build drops nothing
    float health = 100.0f;
    float startHealth = 0.0f;  // captured from health at first activation
    Movement movementVars;
    Movement startMovementVars;  // captured at first activation
    bool followPlayer = true;
    bool DebugMode = false;
    bool DropCoin = true;
    eng::LayerMask obstacleLayer = eng::LayerMask::Of(GameLayer::Obstacle);
    eng::WeakRef<eng::Canvas> canvas;  // the health bar's canvas, found at first activation
    eng::WeakRef<eng::Rigidbody> rb;   // own body, found at creation
    eng::WeakRef<eng::Object> playerTransform;  // the hero's object, found at creation
    eng::Vector3 movePosition{};
    bool findingNewPath = false;

    // The design-data id of this kind ("runner", "tank", ...); names it in the event log.
    std::string kind;

    // [SECTION] Hooks, in slot order
    // Called by bullets and explosions with the final damage. Ignored while the enemy
    // is not live (parked in the pool, leaving the scene, or already dying this call).
    virtual void TakeDamage(float damageAmount);
    // After every hit, before a possible death. Nothing in the base.
    virtual void AdditionalDamageHits() {}
    // Health ran out, the wave ended, or a kind ends itself. Runs once per life.
    virtual void Death();
    // At the end of DestroyEnemy, before the object is parked. Nothing in the base.
    virtual void Additionaldeath() {}

    // The common end of a death: values restored, bar full and hidden, then back to
    // the pool (or removed when the pool does not hold it).
    void DestroyEnemy();

    // A hit that names its cause for the event log ("bullet", "explosion", ...).
    // TakeDamage alone counts as "bullet".
    void TakeDamageFrom(float damageAmount, std::string_view cause);
    // Death that names its cause ("wave_end" from the spawner).
    void DeathFrom(std::string_view cause);

    // [SECTION] Queries for other subsystems
    // Out in the scene and able to take hits: active, not leaving, not dying.
    bool IsLive() const;

    // [SECTION] Callbacks
    void Awake() override;
    void OnEnable() override;
    void FixedUpdate() override;
    void LateUpdate() override;

protected:
    // First activation (once per object, not per reuse): captures the start values,
    // finds the bar's canvas and hides it. Kinds extend it.
    virtual void FirstActivation();
    // The base's coin drop: (up + forward*u)*5 impulse, u in [-0.6, 0]; torque as given.
    void DropCoinItem(eng::Vector3 torque, bool torqueAsImpulse);
    // Counts a kill for the run and writes the event.
    void CountKill();
    // The first step of every Death: false (do nothing) when the enemy is not live;
    // otherwise it is dying from now on, so no later hit or Death in the same life counts.
    bool BeginDeath();
    void ShowHealthBar();
    std::string_view deathCause() const { return deathCause_; }
    // The hero's position (or the enemy's own when there is no hero).
    eng::Vector3 PlayerPosition() const;
    bool HasPlayer() const { return playerTransform.IsAlive(); }

    void MoveTowardsPlayer();
    // True once the body has barely moved for a few steps in a row.
    bool HeldBack(eng::Vector3 position);
    void FacePlayer();
    void CheckObstacle();
    void FindNewPath();

private:
    // One life runs from an activation to DestroyEnemy: Dying from the first Death,
    // Gone once parked or removed, so a second hit in the same step (two bullets, a
    // blast) neither counts nor dies twice.
    enum class Life { Alive, Dying, Gone };
    bool firstActivationDone_ = false;
    Life life_ = Life::Alive;
    eng::Vector3 lastStepFrom_{};
    float lastStepLength_ = 0.0f;  // 0: no step was asked for last time
    int heldSteps_ = 0;
    float detourSign_ = 1.0f;  // the side of the last detour leg (+1 positive turn)
    float detourAngle_ = 0.0f; // that leg's angle from the way to the hero, degrees
    float heldAngle_ = 0.0f;   // while a held leg looks for the next: its |angle|
    // The heading as an angle about the vertical (radians, 0 facing +z) and the pose it
    // was last written as.
    float yaw_ = 0.0f;
    eng::Quaternion heading_{0.0f, 0.0f, 0.0f, 1.0f};
    // A ball known to hold no obstacle, and the steps it is still trusted for.
    eng::Vector3 clearFrom_{};
    float clearRadius_ = 0.0f;
    int clearSteps_ = 0;
    int clearWait_ = 0;  // steps before the ball is asked about again
    std::string deathCause_ = "bullet";
};
