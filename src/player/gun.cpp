#include "player/gun.h"

#include <algorithm>
#include <string>

#include "audio/sfx_service.h"
#include "enemies/object_pool.h"
#include "platform/core/engine.h"
#include "platform/presentation/animator.h"
#include "platform/presentation/clip_animation.h"
#include "platform/presentation/particle_effect.h"
#include "player/aim.h"
#include "player/run_link.h"
#include "run/game_event_log.h"

void Gun::Start() {
    if (!gunAnim)
        if (eng::Object* parent = gunParent.get()) gunAnim = parent->GetComponent<eng::ClipAnimation>();
}

void Gun::Update() {
    Aim* hand = aim.get();
    if (!hand) return;
    hand->canAim = !DisableFire;
    eng::Object* target = hand->selectedEnemy.get();
    eng::AimConstraint* arm = hand->armConstraint.get();
    if (target && arm && arm->weight() > kFireWeight) Shoot(target->transform());
}

void Gun::Shoot(eng::Transform& targetTransform) {
    if (DisableFire || !GunData) return;
    // Every frame's time counts, the firing frame's too, and a shot keeps what its
    // frame ran past the interval: a gun of f volleys per second fires f a second at
    // any frame rate. (Dropping both once made a 10 per second gun fire 7.5 at 60 fps.)
    // The run's attack speed shortens the level's interval (run/state_manager.h).
    const float interval = run_link::FinalFireInterval(GunData->GetFireInterval());
    CurrentTime += eng::Time::deltaTime();
    // A few microseconds of slack: frame times add up in float, and 24 frames of
    // 1/60 s must make 0.4 s, not a hair less.
    if (CurrentTime + kIntervalSlack < interval) return;
    if (auto* recoil = gunAnim.get()) {
        recoil->Stop();
        recoil->Play(recoil->HasClip(kRecoilClip) ? kRecoilClip : std::string{});
    }
    // What carries on is this frame's overshoot: never more than the frame (a wait
    // stored beyond the interval fires once, not a burst) nor than the interval (at
    // most one volley a frame when frames are longer than the interval).
    CurrentTime = std::clamp(CurrentTime - interval, 0.0f, std::min(eng::Time::deltaTime(), interval));
    ObjectPool* pool = ObjectPool::Instance();
    if (!pool) throw std::runtime_error("Gun: the scene has no ObjectPool to take bullets from");
    GunData->GunFireFunc(*pool, targetTransform, MuzzlePoint());
    ++shots_;
    PlayMuzzleFlush();
    if (SFXService* sfx = SFXService::Instance()) GunData->PlaySound(*sfx);
    Aim* hand = aim.get();
    if (hand)
        if (auto* a = hand->anim.get()) a->SetTrigger(std::string(hand->HandName()) + "PistolFire");
    GameEventLog::Emit("shot_fired", {{"gun", GunData->gunName.empty() ? GunData->name : GunData->gunName},
                                      {"hand", hand ? hand->HandName() : "?"}});
}

eng::Vector3 Gun::MuzzlePoint() const {
    if (eng::ParticleEffect* flash = MuzzleFlash.get())
        return flash->transform().position() - flash->transform().forward();
    return transform().position();
}

void Gun::PlayMuzzleFlush() {
    if (eng::ParticleEffect* flash = MuzzleFlash.get()) flash->Play();
}

void Gun::UpdateModel() {
    eng::Object* parent = gunParent.get();
    if (!parent || !GunData) return;
    eng::Transform& holder = parent->transform();
    // The old model leaves at the end of the frame; detach it now so the new one is
    // the first child at once (the flash below is looked up there).
    if (holder.childCount() > 0) {
        eng::Object& old = holder.GetChild(0).gameObject();
        old.transform().SetParent(nullptr);
        old.SetActive(false);
        engine().Destroy(old);
    }
    MuzzleFlash = nullptr;
    if (!GunData->modelTemplate.build) return;
    eng::Object& model = engine().Instantiate(GunData->modelTemplate, parent);
    model.transform().SetLocalPosition({});
    model.transform().SetLocalRotation(eng::Quaternion::identity());
    model.transform().SetAsFirstSibling();
    if (model.transform().childCount() > 0)
        MuzzleFlash = model.transform().GetChild(0).gameObject().GetComponent<eng::ParticleEffect>();
}
