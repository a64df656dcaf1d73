#pragma once
// One hand's targeting. Every frame the hand keeps its enemy while it stays active,
// inside the radius and inside the hand's sector, or scans for the closest enemy
// that is; it blends the arm's aim constraint towards the target and tells the head
// which enemy to look at. The hand's Gun fires once the arm is raised (weight > 0.7).
//
// Enemies come first: a chest (tag "Chest", on the enemy layer too) is picked only
// when no enemy passes the tests, and a hand on a chest scans again every frame so
// that an enemy coming into range takes over at once.
//
// The sector is a signed angle measured from the hand's side axis (its right axis
// for the right hand, the left for the left hand): 0 straight out to the side,
// +180 through the front, -180 through the back; it holds
// aimRangeLimit.y <= angle <= aimRangeLimit.x.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/layers.h"
#include "platform/core/vector2.h"
#include "platform/core/vector3.h"
#include "platform/core/weak_ref.h"

namespace eng {
class Animator;
class AimConstraint;
class Collider;
class Object;
}  // namespace eng

class Aim : public eng::Behaviour {
public:
    enum class HandDirection : int32_t { Left = 0, Right = 1 };
    static constexpr size_t kMaxColliders = 20;
    static constexpr const char* kChestTag = "Chest";

    eng::WeakRef<eng::Animator> anim;
    eng::WeakRef<eng::AimConstraint> armConstraint;
    // The weight the arm is blended towards this frame (0 or 1).
    float armAimWeight = 0.0f;
    // The point the arm aims at.
    eng::WeakRef<eng::Object> aimPoint;
    eng::WeakRef<eng::Object> selectedEnemy;
    float range = 5.0f;
    // Degrees: x the upper bound, y the lower bound.
    eng::Vector2 aimRangeLimit{90.0f, -30.0f};
    HandDirection handDirection = HandDirection::Right;
    eng::LayerMask enemyLayer = eng::LayerMask::Of(eng::Layer::Enemy);
    // The other hand's targeting, when there is one. While it cannot aim (it holds no
    // gun, so its own sector is dead), this hand takes the whole circle: a lone gun
    // must not ignore an enemy biting the hero from the empty hand's side.
    eng::WeakRef<Aim> otherHand;
    // Layers that hide an enemy from the gun (Nothing: no sight test). A hidden enemy
    // is neither picked nor kept, so the gun does not empty itself into a gravestone
    // while a visible enemy bites the hero. Sight runs from the arm (the hand) to the
    // centre of the enemy's collider bounds, where the bullets go; triggers never hide.
    eng::LayerMask sightBlockers = eng::LayerMask::Nothing();
    // Candidates of the last scan (an enemy with two colliders is listed twice).
    std::vector<eng::WeakRef<eng::Object>> enemiesInRange;
    // Mirrored from the hand's gun every frame; while false the hand freezes.
    bool canAim = true;
    std::array<eng::WeakRef<eng::Collider>, kMaxColliders> hitColliders{};
    // Signed angle of the last enemy tested, degrees.
    float angle = 0.0f;

    // "Left" or "Right": the animator parameters are this followed by "Aim" (bool)
    // and "PistolFire" (trigger).
    const char* HandName() const { return handDirection == HandDirection::Left ? "Left" : "Right"; }

    void Update() override;

    // [SECTION] Steps, public for the gun and for tests
    void DetectEnemiesInRange();
    void SelectClosestEnemy();
    // Stores the signed angle in `angle`; true inside the sector (any angle while the
    // other hand cannot aim).
    bool EnemyInLimitRange(const eng::Object& enemy);
    // False releases the target (and the head's, when it looks at this one).
    bool EnemyStayOnRange();
    // Tagged "Chest": a target only while no enemy is in range.
    static bool IsChest(const eng::Object& target);
    // Whether nothing on sightBlockers stands between the hand and the enemy.
    bool EnemyInSight(const eng::Object& enemy) const;

private:
    std::string aimBoolName_;
};
