#include "player/player_scene.h"

#include "enemies/object_pool.h"
#include "platform/core/layers.h"
#include "platform/core/object.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/presentation/animator.h"
#include "platform/presentation/clip_animation.h"
#include "platform/presentation/particle_effect.h"
#include "platform/render/visual.h"
#include "platform/ui/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/image.h"
#include "player/aim.h"
#include "player/camera_controller.h"
#include "player/camera_shake.h"
#include "player/gun.h"
#include "player/gun_content.h"
#include "player/gun_manager.h"
#include "player/head_look.h"
#include "player/joystick.h"
#include "player/player_controller.h"
#include "run/game_layers.h"

namespace {

// Seen from behind and above, the hero low in the middle of the view.
constexpr eng::Vector3 kCameraOffset{0.0f, 14.0f, -9.0f};
constexpr float kCameraPitch = 57.0f;
constexpr float kRecoilLength = 0.12f;

eng::ParticleEffect& Effect(eng::Object& o, float duration, bool loop, eng::Color color, int count) {
    auto& fx = o.AddComponent<eng::ParticleEffect>();
    fx.duration = duration;
    fx.loop = loop;
    auto& v = o.AddComponent<eng::Visual>();
    v.shape = eng::VisualShape::Particles;
    v.color = color;
    v.emission = 1.0f;
    v.castShadow = false;
    v.particles.count = count;
    return fx;
}

struct Hand {
    Aim* aim;
    Gun* gun;
};

Hand BuildHand(eng::Engine& e, eng::Object& model, eng::Object& hero, eng::Animator& animator, bool right,
               float range) {
    eng::Object& hand = e.CreateObject(right ? "RightHand" : "LeftHand", &model);
    hand.transform().SetLocalPosition({right ? 0.35f : -0.35f, 1.1f, 0.15f});
    auto& arm = hand.AddComponent<eng::AimConstraint>();
    // The arm's aim point lives under the hero, so it does not turn with the model.
    eng::Object& point = e.CreateObject(right ? "RightAimPoint" : "LeftAimPoint", &hero);
    point.transform().SetLocalPosition(hand.transform().localPosition());

    // The sector is measured from the body's axis at the feet, not from the hand: from
    // the hand, 0.35 m out and 1.1 m up, an enemy pressed against the hero's back
    // 45 degrees behind his side reads as almost straight behind the hand, and the drop
    // to the enemy's feet bends every close angle towards 90 degrees. On the axis the
    // angles are the ones the ground shows. It turns with the model like the hand.
    eng::Object& sector = e.CreateObject(right ? "RightTargeting" : "LeftTargeting", &model);
    auto& aim = sector.AddComponent<Aim>();
    aim.handDirection = right ? Aim::HandDirection::Right : Aim::HandDirection::Left;
    aim.anim = &animator;
    aim.armConstraint = &arm;
    aim.aimPoint = &point;
    aim.range = range;
    // From the far side in front (180) round its own side to straight behind (-90):
    // two guns cover the whole circle between them (both the front), and a gun alone
    // covers all of it (Aim::otherHand).
    aim.aimRangeLimit = {180.0f, -90.0f};
    aim.enemyLayer = eng::LayerMask::Of(GameLayer::Enemy);
    // What stops the bullets short of an enemy: the map's obstacles and solid props.
    aim.sightBlockers = eng::LayerMask((1u << GameLayer::Obstacle) | (1u << GameLayer::Prop));

    eng::Object& holder = e.CreateObject("GunHolder", &hand);
    auto& recoil = holder.AddComponent<eng::ClipAnimation>();
    recoil.AddClip(Gun::kRecoilClip, kRecoilLength);
    recoil.defaultClip = Gun::kRecoilClip;

    auto& gun = hand.AddComponent<Gun>();
    gun.gunParent = &holder;
    gun.gunAnim = &recoil;
    gun.aim = &aim;
    // Until the loadout gives this hand a gun.
    gun.DisableFire = true;
    return {&aim, &gun};
}

Joystick& BuildJoystick(eng::Engine& e) {
    eng::Object& canvasObject = e.CreateObject("JoystickCanvas");
    // Under every screen: the HUD's controls get the pointer first.
    canvasObject.AddComponent<eng::Canvas>().sortingOrder = -1;

    // The touch zone: the lower part of the screen.
    eng::Object& zone = e.CreateObject("JoystickZone", &canvasObject);
    auto& zoneRect = eng::EnsureRect(zone);
    zoneRect.SetAnchors({0.0f, 0.0f}, {1.0f, 0.6f});
    zoneRect.SetSizeDelta({0.0f, 0.0f});
    zoneRect.SetAnchoredPosition({0.0f, 0.0f});
    auto& zoneImage = zone.AddComponent<eng::Image>();
    zoneImage.color = eng::Color::clear();
    auto& joystick = zone.AddComponent<Joystick>();
    auto& trigger = zone.AddComponent<eng::EventTrigger>();
    trigger.onPointerEnter.AddListener(&joystick, [&joystick](const eng::PointerEventData&) { joystick.inZone(); });
    trigger.onPointerExit.AddListener(&joystick, [&joystick](const eng::PointerEventData&) { joystick.outZone(); });

    eng::Object& bound = e.CreateObject("JoystickBound", &zone);
    auto& boundImage = bound.AddComponent<eng::Image>();
    boundImage.sprite = "joystick_base";
    boundImage.shape = eng::ImageShape::Circle;
    boundImage.color = {1.0f, 1.0f, 1.0f, 0.5f};
    boundImage.raycastTarget = false;
    eng::EnsureRect(bound).SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});

    eng::Object& knob = e.CreateObject("JoystickPointer", &bound);
    auto& knobImage = knob.AddComponent<eng::Image>();
    knobImage.sprite = "joystick_knob";
    knobImage.shape = eng::ImageShape::Circle;
    knobImage.raycastTarget = false;
    eng::EnsureRect(knob).SetSizeDelta({110.0f, 110.0f});

    joystick.joystickBound = &boundImage;
    joystick.joystickPointer = &knobImage;
    return joystick;
}

}  // namespace

PlayerScene BuildPlayer(eng::Engine& e, ObjectPool& pool, const GunContent& content, const PlayerSceneOptions& options) {
    PlayerScene out;
    content.RegisterPoolObjects(pool);
    content.RegisterTemplates(eng::TemplateRegistry::Global());

    // [SECTION] The hero
    eng::Object& hero = e.CreateObject("Pellor");
    hero.SetTag("Player");
    hero.SetLayer(GameLayer::Player);
    hero.transform().SetPosition(options.spawn);
    auto& capsule = hero.AddComponent<eng::CapsuleCollider>();
    capsule.SetRadius(0.4f);
    capsule.SetHeight(1.8f);
    capsule.SetCenter({0.0f, 0.9f, 0.0f});
    auto& body = hero.AddComponent<eng::Rigidbody>();
    body.SetMass(70.0f);
    unsigned constraints = eng::RigidbodyConstraints::FreezeRotation;
    if (options.planar) {
        body.SetUseGravity(false);
        constraints |= eng::RigidbodyConstraints::FreezePositionY;
    }
    body.SetConstraints(constraints);

    eng::Object& model = e.CreateObject("Model", &hero);
    eng::Object& figure = e.CreateObject("Body", &model);
    auto& animator = figure.AddComponent<eng::Animator>();
    auto& look = figure.AddComponent<eng::Visual>();
    look.shape = eng::VisualShape::Hero;
    look.color = {0.2f, 0.55f, 0.9f, 1.0f};
    // Walls and props never hide him: where they do, his outline shows.
    look.silhouette = true;
    look.silhouetteColor = {0.55f, 0.9f, 1.0f, 1.0f};
    look.animator = &animator;

    Hand left = BuildHand(e, model, hero, animator, false, options.aimRange);
    Hand right = BuildHand(e, model, hero, animator, true, options.aimRange);
    left.aim->otherHand = right.aim;
    right.aim->otherHand = left.aim;
    out.hands[0] = left.gun;
    out.hands[1] = right.gun;
    out.aims[0] = left.aim;
    out.aims[1] = right.aim;

    eng::Object& pickup = e.CreateObject("PickupTrigger", &hero);
    pickup.SetLayer(GameLayer::Player);
    pickup.transform().SetLocalPosition({0.0f, 0.9f, 0.0f});
    pickup.AddComponent<eng::SphereCollider>().SetIsTrigger(true);

    eng::Object& headObject = e.CreateObject("HeadLook", &hero);
    eng::Object& headPointer = e.CreateObject("HeadPointer", &hero);
    headPointer.transform().SetLocalPosition({0.0f, 1.6f, 1.0f});
    auto& head = headObject.AddComponent<HeadLook>();
    head.pointer = &headPointer;
    head.headConatraint = &headObject.AddComponent<eng::AimConstraint>();

    eng::Object& runFx = e.CreateObject("RunParticle", &hero);
    auto& run = Effect(runFx, 1.0f, true, {0.9f, 0.9f, 1.0f, 0.6f}, 16);
    eng::Object& poop = e.CreateObject("PoopParticle", &hero);
    Effect(poop, 1.0f, true, {0.6f, 0.6f, 0.65f, 0.8f}, 30).playOnAwake = true;
    poop.SetActive(false);

    auto& controller = hero.AddComponent<PlayerController>();
    controller.myRigidBody = &body;
    controller.characterTransform = &model;
    controller.myAnimator = &animator;
    controller.runParticle = &run;
    controller.poopParticle = &poop;
    controller.colliderChild = &pickup;
    out.hero = &controller;

    // [SECTION] Camera rig
    eng::Object& rig = e.CreateObject("CameraRig");
    rig.transform().SetPosition(options.spawn + kCameraOffset);
    auto& follow = rig.AddComponent<CameraController>();
    follow.squadController = &controller;
    follow.offset = kCameraOffset;
    eng::Object& cam = e.CreateObject("Main Camera", &rig);
    cam.SetTag("MainCamera");
    cam.transform().SetLocalEulerAngles({kCameraPitch, 0.0f, 0.0f});
    cam.AddComponent<eng::Camera>();
    auto& shake = rig.AddComponent<CameraShake>();
    shake.mainCamera = &cam;
    out.shake = &shake;

    // [SECTION] Joystick
    out.joystick = &BuildJoystick(e);
    controller.joystick = out.joystick;

    // [SECTION] Loadout
    auto& guns = e.CreateObject("GunManager").AddComponent<GunManager>();
    guns.defaultGun = content.DefaultGun();
    guns.GunRegistry = content.Registry();
    guns.Guns = {left.gun, right.gun};
    out.guns = &guns;
    return out;
}
