/*
 * Keeps one hand pointed at a target. Update either follows the selected object or scans for a new
 * one, then feeds the result to the aim point, the animator and the arm's constraint weight. A
 * scan gathers colliders within the radius, and the selection filters them by sector, kind,
 * distance and sight. The selected target persists between frames and is shared with the head
 * through HeadLook.
 */
#include "player/aim.h"

#include "platform/core/engine.h"
#include "platform/core/mathf.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/presentation/animator.h"
#include "platform/presentation/particle_effect.h"
#include "player/head_look.h"

namespace {

// The centre of the target's collider bounds, or its position when it has none.
eng::Vector3 AimCentre(const eng::Object& target) {
    if (auto* c = target.GetComponent<eng::Collider>()) return c->bounds().center;
    return target.transform().position();
}

}  // namespace

void Aim::Update() {
    if (!canAim) return;
    const float dt = eng::Time::deltaTime();
    eng::Object* enemy = selectedEnemy.get();
    // No usable target: scan again while the aim point drifts back to the hand. A target found
    // here sets the animator flag this frame, but the arm's weight starts rising only on the next
    // one.
    if (!enemy || !enemy->activeInHierarchy()) {
        selectedEnemy = nullptr;
        DetectEnemiesInRange();
        if (eng::Object* p = aimPoint.get())
            p->transform().SetPosition(
                eng::Vector3::Lerp(p->transform().position(), transform().position(), eng::Mathf::Clamp01(dt * 10.0f)));
        armAimWeight = 0.0f;
    } else {
        // Enemies first: a chest is shot only while no enemy is in range, so a hand on
        // a chest looks again every frame and turns to an enemy as soon as one comes.
        if (IsChest(*enemy)) {
            DetectEnemiesInRange();
            // Never null here: a scan that finds nothing better leaves the old selection, so the
            // chest stays.
            enemy = selectedEnemy.get();
        }
        if (eng::Object* p = aimPoint.get())
            p->transform().SetPosition(
                eng::Vector3::Lerp(p->transform().position(), AimCentre(*enemy), eng::Mathf::Clamp01(dt * 10.0f)));
        // Checked after the aim point has moved. If this drops the target, the weight still aims
        // at 1 for this frame and the next Update scans.
        EnemyStayOnRange();
        armAimWeight = 1.0f;
    }
    if (auto* a = anim.get()) {
        // Built once and kept, so a later change of handDirection does not change the parameter's
        // name.
        if (aimBoolName_.empty()) aimBoolName_ = std::string(HandName()) + "Aim";
        a->SetBool(aimBoolName_, static_cast<bool>(selectedEnemy));
    }
    if (auto* arm = armConstraint.get())
        arm->SetWeight(eng::Mathf::Lerp(arm->weight(), armAimWeight, eng::Mathf::Clamp01(dt * 5.0f)));
}

void Aim::DetectEnemiesInRange() {
    enemiesInRange.clear();
    hitColliders.fill(nullptr);
    const int n = eng::Physics::OverlapSphereNonAlloc(transform().position(), range, hitColliders, enemyLayer);
    for (int i = 0; i < n; ++i)
        if (eng::Collider* c = hitColliders[static_cast<size_t>(i)].get()) enemiesInRange.emplace_back(&c->gameObject());
    SelectClosestEnemy();
}

void Aim::SelectClosestEnemy() {
    // An empty scan leaves selectedEnemy as it was; releasing a target is the job of
    // EnemyStayOnRange and Update.
    if (enemiesInRange.empty()) return;
    const eng::Vector3 hand = transform().position();
    eng::Object* best = nullptr;
    bool bestIsChest = false;
    float bestDistance = 0.0f;
    for (auto& ref : enemiesInRange) {
        eng::Object* e = ref.get();
        if (!e || !EnemyInLimitRange(*e)) continue;
        const bool chest = IsChest(*e);
        // Any enemy beats every chest; among their own kind the nearest wins.
        if (best && chest && !bestIsChest) continue;
        const float d = eng::Vector3::Distance(hand, e->transform().position());
        // Strictly closer: ties go to the entry the scan returned first. Sight last:
        // only a candidate that would win costs a ray.
        const bool wins = !best || (bestIsChest && !chest) || d < bestDistance;
        // A hidden candidate leaves the best unchanged, so a farther visible one can still be
        // picked.
        if (wins && EnemyInSight(*e)) {
            best = e;
            bestIsChest = chest;
            bestDistance = d;
        }
    }
    if (!best) return;
    selectedEnemy = best;
    if (HeadLook* head = HeadLook::Instance()) head->target = best;
}

bool Aim::IsChest(const eng::Object& target) { return target.CompareTag(kChestTag); }

bool Aim::EnemyInLimitRange(const eng::Object& enemy) {
    const eng::Vector3 v = enemy.transform().position() - transform().position();
    const eng::Vector3 side = handDirection == HandDirection::Right ? transform().right() : -transform().right();
    const float a = eng::Vector3::Angle(v, side);
    // Angle gives 0 to 180, and the sign tells front from back. For the right hand with limits 90
    // and -30, a target straight ahead scores 90 and passes, one straight behind scores -90 and
    // fails.
    angle = eng::Vector3::Dot(v, transform().forward()) >= 0.0f ? a : -a;
    if (const Aim* other = otherHand.get(); other && !other->canAim) return true;
    return aimRangeLimit.y <= angle && angle <= aimRangeLimit.x;
}

bool Aim::EnemyStayOnRange() {
    eng::Object* enemy = selectedEnemy.get();
    // The sight ray comes last, so it is cast only when the cheaper tests have passed.
    if (enemy && enemy->activeInHierarchy() && EnemyInLimitRange(*enemy) &&
        eng::Vector3::Distance(transform().position(), enemy->transform().position()) < range && EnemyInSight(*enemy))
        return true;
    // The head is cleared only if it still looks at this enemy, so a target set by the other hand
    // survives.
    if (HeadLook* head = HeadLook::Instance())
        if (enemy && head->target.get() == enemy) head->target = nullptr;
    selectedEnemy = nullptr;
    return false;
}

bool Aim::EnemyInSight(const eng::Object& enemy) const {
    if (sightBlockers.value == 0) return true;
    const eng::AimConstraint* arm = armConstraint.get();
    const eng::Vector3 from = arm ? arm->transform().position() : transform().position();
    const eng::Vector3 to = AimCentre(enemy) - from;
    const float distance = to.Magnitude();
    // Too close to give a direction: dividing by this distance would be meaningless.
    if (distance < 1e-4f) return true;
    // The ray stops at the enemy's centre, so anything behind that point cannot hide it.
    return !eng::Physics::Raycast(from, to / distance, distance, sightBlockers, eng::QueryTriggerInteraction::Ignore);
}
