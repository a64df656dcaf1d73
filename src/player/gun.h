#pragma once
// The gun in one hand. While the hand's Aim holds a target and the arm is raised
// past 0.7, time accumulates towards the level's fire interval and each due frame
// fires one volley (one pooled bullet per fire direction) with the recoil, the
// muzzle flash, the shot sound and the hand's fire trigger.
//
// Cadence: time accumulates only in frames that try to shoot (the firing frame
// included); the interval is the level's 1 / FireRateFrequency divided by
// 1 + the run's attack speed / 100. A shot is due once a whole interval has
// gathered and keeps the rest, so the gun fires its rate per second at any frame
// rate (at most one volley a frame). Time left when a target is lost carries over
// to the next target.
#include "platform/core/behaviour.h"
#include "platform/core/vector3.h"
#include "platform/core/weak_ref.h"
#include "player/gun_data.h"

class Aim;
namespace eng {
class ClipAnimation;
class Object;
class ParticleEffect;
class Transform;
}  // namespace eng

class Gun : public eng::Behaviour {
public:
    static constexpr float kFireWeight = 0.7f;
    // Seconds of tolerance in the interval test, against float accumulation.
    static constexpr float kIntervalSlack = 1e-5f;
    // The recoil clip on gunParent's animation.
    static constexpr const char* kRecoilClip = "Recoil";

    // Seconds accumulated towards the next shot.
    float CurrentTime = 0.0f;
    // Holder of the gun model in the hand.
    eng::WeakRef<eng::Object> gunParent;
    // Recoil on gunParent, found when the gun starts.
    eng::WeakRef<eng::ClipAnimation> gunAnim;
    // The current model's muzzle flash (its first child's effect).
    eng::WeakRef<eng::ParticleEffect> MuzzleFlash;
    // The equipped level, set by the loadout.
    GunLevelRef GunData;
    eng::WeakRef<Aim> aim;
    bool DisableFire = false;

    void Start() override;
    void Update() override;

    // One shooting step at the target.
    void Shoot(eng::Transform& targetTransform);
    // Replaces the model in the hand with GunData's template.
    void UpdateModel();
    void PlayMuzzleFlush();
    // Where bullets start: one unit behind the muzzle flash (the hand without one).
    eng::Vector3 MuzzlePoint() const;
    // Volleys fired so far, for the run's statistics and tests.
    int shotsFired() const { return shots_; }

private:
    int shots_ = 0;
};
