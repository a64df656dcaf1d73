#pragma once
// The level-like arena the level-frame benchmarks share: a ground slab, static rocks
// kept off the hero's circle, a hero walking that circle (kinematic capsule tagged
// "Player"), the main camera above it, and bullets that fly from the hero casting
// their look-ahead ray every frame. Each benchmark passes its own random source, so
// its draws do not depend on which other benchmark ran first.
#include <cmath>
#include <functional>
#include <random>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/camera.h"
#include "run/game_layers.h"

namespace bench_support {

inline float Uniform(std::mt19937& rng, float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }

// The hero: a circle of 8 m round the middle.
struct CircleWalk : eng::Behaviour {
    float angle = 0.0f;
    void FixedUpdate() override {
        angle += 0.3f * eng::Time::deltaTime();
        transform().SetPosition({8.0f * std::cos(angle), 0.0f, 8.0f * std::sin(angle)});
    }
};

// A bullet leaving the hero in a random direction; at what its ray meets (an enemy or
// an obstacle), or past its range, it starts again from the hero.
struct ArenaBullet : eng::Behaviour {
    static constexpr float kSpeed = 25.0f, kRange = 20.0f;
    eng::Transform* hero = nullptr;
    std::mt19937* rng = nullptr;
    std::function<void(eng::Object&)> onHit;  // none: the hit only ends the flight
    float travelled = 0.0f;

    void Restart() {
        travelled = 0.0f;
        transform().SetPositionAndRotation(hero->position() + eng::Vector3{0, 1, 0},
                                           eng::Quaternion::Euler(0, Uniform(*rng, 0.0f, 360.0f), 0));
    }
    void Update() override {
        const float step = kSpeed * eng::Time::deltaTime();
        const eng::Vector3 pos = transform().position();
        const eng::Vector3 fwd = transform().forward();
        eng::RaycastHit hit;
        const eng::LayerMask mask(eng::LayerMask::Of(GameLayer::Enemy).value |
                                  eng::LayerMask::Of(GameLayer::Obstacle).value);
        if (eng::Physics::Raycast(pos, fwd, hit, step, mask)) {
            if (onHit)
                if (eng::Object* o = hit.gameObject.get()) onHit(*o);
            Restart();
            return;
        }
        if ((travelled += step) > kRange) {
            Restart();
            return;
        }
        transform().SetPosition(pos + fwd * step);
    }
};

struct Arena {
    eng::Object* hero = nullptr;
    eng::Object* camera = nullptr;
};

// Builds the arena (inside Engine::Build): `rocks` boxes `rockHeight` tall within
// size × size, the hero and the camera.
inline Arena BuildArena(eng::Engine& engine, std::mt19937& rng, float size, int rocks, float rockHeight) {
    eng::Object& ground = engine.CreateObject("Ground");
    ground.SetLayer(GameLayer::Ground);
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<eng::BoxCollider>().SetSize({size + 40, 1, size + 40});
    for (int i = 0; i < rocks; ++i) {
        eng::Object& o = engine.CreateObject("Rock");
        o.SetLayer(GameLayer::Obstacle);
        eng::Vector3 c{Uniform(rng, -size / 2, size / 2), 1.0f, Uniform(rng, -size / 2, size / 2)};
        if (std::hypot(c.x, c.z) < 12.0f) c = c + eng::Vector3{15, 0, 15};
        o.transform().SetPosition(c);
        o.AddComponent<eng::BoxCollider>().SetSize({Uniform(rng, 1.5f, 4.0f), rockHeight, Uniform(rng, 1.5f, 4.0f)});
    }
    Arena a;
    a.hero = &engine.CreateObject("Hero");
    a.hero->SetTag("Player");
    a.hero->SetLayer(GameLayer::Player);
    a.hero->AddComponent<eng::CapsuleCollider>().SetCenter({0, 0.9f, 0});
    a.hero->AddComponent<eng::Rigidbody>().SetIsKinematic(true);
    a.hero->AddComponent<CircleWalk>();
    a.camera = &engine.CreateObject("Main Camera");
    a.camera->SetTag("MainCamera");
    a.camera->AddComponent<eng::Camera>();
    a.camera->transform().SetPositionAndRotation({0, 18, -14}, eng::Quaternion::Euler(50, 0, 0));
    return a;
}

// `n` bullets of the hero (inside Engine::Build); start them with StartBullets after.
inline void AddBullets(eng::Engine& engine, eng::Object& hero, std::mt19937& rng, int n,
                       const std::function<void(eng::Object&)>& onHit = {}) {
    for (int i = 0; i < n; ++i) {
        eng::Object& b = engine.CreateObject("Bullet");
        b.SetLayer(GameLayer::Projectile);
        auto& bullet = b.AddComponent<ArenaBullet>();
        bullet.hero = &hero.transform();
        bullet.rng = &rng;
        bullet.onHit = onHit;
    }
}

inline void StartBullets(eng::Engine& engine) {
    for (ArenaBullet* b : engine.FindObjectsOfType<ArenaBullet>()) b->Restart();
}

}  // namespace bench_support
