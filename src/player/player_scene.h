#pragma once
// The hero's part of the level scene: the hero Pellor with his two hands and guns,
// the head look, the camera rig, the on-screen joystick on its own canvas, the gun
// loadout, and the bullets and hit effects registered with the scene's pool.
//
//   Pellor (tag "Player", layer Player; body, capsule, PlayerController)
//     Model (turned to face the movement)
//       Body (Animator, the figure; flies up on a defeat)
//       LeftHand / RightHand (Gun, arm AimConstraint)
//         GunHolder (recoil ClipAnimation; the gun model is its first child)
//       LeftTargeting / RightTargeting (the hand's Aim, on the body's axis at the feet)
//     PickupTrigger (sphere trigger that hands coins the hero)
//     HeadLook, HeadPointer, AimPoints, RunParticle, PoopParticle
//   CameraRig (CameraController, CameraShake) / Main Camera
//   JoystickCanvas / JoystickZone (Joystick) / JoystickBound / JoystickPointer
//   GunManager
#include "platform/core/engine.h"
#include "platform/core/vector3.h"

class CameraShake;
class GunContent;
class GunManager;
class Joystick;
class ObjectPool;
class PlayerController;
class Gun;
class Aim;

struct PlayerSceneOptions {
    eng::Vector3 spawn{0.0f, 0.0f, 0.0f};
    // Targeting radius of each hand, world units.
    float aimRange = 7.0f;
    // The hero walks on flat ground: no gravity, height held. Off, he falls and lands.
    bool planar = true;
};

struct PlayerScene {
    PlayerController* hero = nullptr;
    Joystick* joystick = nullptr;
    GunManager* guns = nullptr;
    CameraShake* shake = nullptr;
    Gun* hands[2] = {nullptr, nullptr};
    Aim* aims[2] = {nullptr, nullptr};
};

// Call from a scene builder (inside the build). Registers the content's bullets and
// effects with `pool` and its templates with the global template registry.
PlayerScene BuildPlayer(eng::Engine& engine, ObjectPool& pool, const GunContent& content,
                        const PlayerSceneOptions& options = {});
