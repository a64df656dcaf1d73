// A level-like frame at N = 250, 1,000, 2,000 and 4,000 enemies, one frame of
// 1/60 s per iteration through Engine::Tick (so about five frames in six carry a
// physics step):
//   - enemies: a capsule on a dynamic, planar body; a world-space health-bar canvas
//     (background and fill images) turned to the camera every frame; an animator;
//     each physics step they walk at the hero with MovePosition, turn towards where
//     they walk by writing the transform, and cast the obstacle ray towards the
//     hero, with the fan of up to 18 side rays when it meets an obstacle (as the
//     game's enemies do);
//   - a pool churn of 5 % of the enemies per second: live ones parked, parked ones
//     taken out again at a spawn point around the hero;
//   - 200 bullets flying from the hero, each casting its look-ahead ray every frame;
//   - a hero walking a circle with a kinematic capsule, 60 static obstacles, the
//     UI system laying out every canvas twice a frame.
// BM_PoolCycle: one park-and-take-out of a pooled enemy among 4,000 (µs).
// BENCH_FRAMES=1 in the environment prints every measured frame's time to stderr.
// Reported per N: mean and p99 frame time (ms); the N = 2,000 run also reports the
// ratio of its mean and p99 to the N = 1,000 run's (close to 2 is linear). Where the
// time goes, as mean ms per frame: `fixed_ms` (the enemies' FixedUpdate with their
// rays), `physics_ms` (the world's step: sync, Bullet, write-back, contacts),
// `ui_ms` (the UI system's two passes) and `rest_ms` (bullets' Update and rays, the
// bars turned to the camera, the churn, removals).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench_arena.h"
#include "enemies/object_pool.h"
#include "frame_figures.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/mathf.h"
#include "platform/core/object.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/presentation/animator.h"
#include "platform/ui/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_system.h"
#include "run/game_layers.h"

namespace {

using eng::Object;
using eng::Quaternion;
using eng::Vector3;

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kArena = 120.0f;  // enemies and obstacles within kArena × kArena
constexpr int kObstacles = 60;
constexpr int kBullets = 200;
constexpr float kChurnPerSecond = 0.05f;
constexpr int kWarmupFrames = 240;  // the pool's advance clones appear after 1.5 s
constexpr int kMeasuredFrames = 600;

std::mt19937& Rng() {
    static std::mt19937 rng(11);
    return rng;
}
float Uniform(float a, float b) { return bench_support::Uniform(Rng(), a, b); }

Vector3 Flat(Vector3 v) { return {v.x, 0.0f, v.z}; }

// [SECTION] Timing probes: systems around the engine's own, stamping the clock

using Clock = std::chrono::steady_clock;

struct PhaseTimes {
    Clock::time_point frameStart, mark;
    double fixed = 0, physics = 0, ui = 0;
};

// Added before the UI and physics systems: opens the phases it stands before.
struct ProbeBefore : eng::EngineSystem {
    PhaseTimes* t = nullptr;
    void PhysicsStep(float) override {
        // From the frame's start (or the last step's end) to here: FixedUpdate.
        Clock::time_point now = Clock::now();
        t->fixed += std::chrono::duration<double, std::milli>(now - t->mark).count();
        t->mark = now;
    }
    void PreUpdate() override { t->mark = Clock::now(); }
    void LateUpdate() override { t->mark = Clock::now(); }
};
// Added after them: closes the phases.
struct ProbeAfter : eng::EngineSystem {
    PhaseTimes* t = nullptr;
    void PhysicsStep(float) override {
        Clock::time_point now = Clock::now();
        t->physics += std::chrono::duration<double, std::milli>(now - t->mark).count();
        t->mark = now;
    }
    void PreUpdate() override { t->ui += std::chrono::duration<double, std::milli>(Clock::now() - t->mark).count(); }
    void LateUpdate() override { t->ui += std::chrono::duration<double, std::milli>(Clock::now() - t->mark).count(); }
};

// [SECTION] Scene components

// The enemy's per-step work, as the game's base enemy does it.
struct Walker : eng::Behaviour {
    eng::Rigidbody* rb = nullptr;
    eng::Animator* animator = nullptr;
    eng::Transform* bar = nullptr;
    eng::Transform* hero = nullptr;
    eng::Transform* camera = nullptr;
    Vector3 movePosition{};
    bool findingNewPath = false;
    float speed = 3.0f, stopDistance = 1.2f, detection = 3.0f;

    void FixedUpdate() override {
        animator->SetBool("Run", true);
        const float dt = eng::Time::fixedDeltaTime();
        const Vector3 pos = transform().position();
        const float stop = findingNewPath ? 0.4f : stopDistance;
        if ((movePosition - pos).Magnitude() > stop) {
            rb->MovePosition(pos + (movePosition - pos).Normalized() * speed * dt);
        } else {
            CheckObstacle(pos);
        }
        const Vector3 face = Flat((movePosition - pos).Normalized());
        if (face.SqrMagnitude() > 1e-10f) {
            Quaternion target = Quaternion::LookRotation(face, Vector3::up());
            transform().SetRotation(Quaternion::Slerp(transform().rotation(), target, dt * 5.0f));
        }
        if (!findingNewPath) CheckObstacle(pos);
    }
    void CheckObstacle(Vector3 pos) {
        const Vector3 dir = (hero->position() - pos).Normalized();
        eng::RaycastHit hit;
        if (eng::Physics::Raycast(pos, dir, hit, detection) && hit.gameObject &&
            hit.gameObject->layer() == GameLayer::Obstacle) {
            FindNewPath(pos, dir);
            findingNewPath = true;
        } else {
            movePosition = hero->position();
            findingNewPath = false;
        }
    }
    void FindNewPath(Vector3 pos, Vector3 base) {
        const eng::LayerMask obstacles = eng::LayerMask::Of(GameLayer::Obstacle);
        const Vector3 from = pos + Vector3{0, 0.1f, 0};
        for (int a = 10; a <= 90; a += 10) {
            for (float sign : {1.0f, -1.0f}) {
                Vector3 d = Quaternion::Euler(0, sign * static_cast<float>(a), 0) * base;
                if (!eng::Physics::Raycast(from, d, detection, obstacles)) {
                    movePosition = pos + d * detection;
                    return;
                }
            }
        }
    }
    void LateUpdate() override {
        if (camera) bar->LookAt(camera->position());
    }
};

// [SECTION] The scene

eng::Template EnemyTemplate(eng::Transform* hero, eng::Transform* camera) {
    return eng::Template{"Enemy", [hero, camera](Object& root) {
                             eng::Engine& e = root.engine();
                             root.SetLayer(GameLayer::Enemy);
                             root.SetTag("Enemy");
                             auto& cap = root.AddComponent<eng::CapsuleCollider>();
                             cap.SetRadius(0.4f);
                             cap.SetHeight(1.8f);
                             cap.SetCenter({0, 0.9f, 0});
                             auto& rb = root.AddComponent<eng::Rigidbody>();
                             rb.SetMass(70.0f);
                             rb.SetUseGravity(false);
                             rb.SetConstraints(eng::RigidbodyConstraints::FreezeRotation |
                                               eng::RigidbodyConstraints::FreezePositionY);
                             Object& model = e.CreateObject("Model", &root);
                             auto& anim = model.AddComponent<eng::Animator>();
                             Object& bar = e.CreateObject("HealthBar", &root);
                             bar.transform().SetLocalPosition({0, 2.2f, 0});
                             bar.transform().SetLocalScale({0.01f, 0.01f, 0.01f});
                             auto& canvas = bar.AddComponent<eng::Canvas>();
                             canvas.renderMode = eng::Canvas::RenderMode::WorldSpace;
                             canvas.rectTransform().SetSizeDelta({100, 14});
                             Object& back = e.CreateObject("Background", &bar);
                             back.AddComponent<eng::Image>().sprite = "bar_back";
                             eng::EnsureRect(back).StretchToParent();
                             Object& fill = e.CreateObject("Fill", &bar);
                             auto& fillImage = fill.AddComponent<eng::Image>();
                             fillImage.sprite = "bar_fill";
                             fillImage.SetFillAmount(1.0f);
                             eng::EnsureRect(fill).StretchToParent();
                             auto& w = root.AddComponent<Walker>();
                             w.rb = &rb;
                             w.animator = &anim;
                             w.bar = &bar.transform();
                             w.hero = hero;
                             w.camera = camera;
                         }};
}

struct LevelScene {
    eng::Engine engine;
    ObjectPool* pool = nullptr;
    Object* hero = nullptr;
    std::vector<Object*> live;
    double churnDebt = 0.0;
    int enemies;

    PhaseTimes times;

    explicit LevelScene(int n) : enemies(n) {
        eng::Log::SetConsoleEnabled(false);
        // The probes stand around the UI and physics systems (see ProbeBefore).
        engine.AddSystem<ProbeBefore>().t = &times;
        eng::InstallUI(engine);
        eng::PhysicsWorld::Of(engine).IgnoreLayerCollision(GameLayer::Enemy, GameLayer::Ground);
        engine.AddSystem<ProbeAfter>().t = &times;
        Object* camera = nullptr;
        engine.Build([&] {
            const bench_support::Arena arena = bench_support::BuildArena(engine, Rng(), kArena, kObstacles, 2.0f);
            hero = arena.hero;
            camera = arena.camera;
            Object& p = engine.CreateObject("Pool");
            pool = &p.AddComponent<ObjectPool>();
            PoolObject reg;
            reg.ObjectId = "Enemy";
            reg.Template = EnemyTemplate(&hero->transform(), &camera->transform());
            reg.initialGeneration = n;
            pool->PoolObjectsReg.push_back(reg);
            bench_support::AddBullets(engine, *hero, Rng(), kBullets);
        });
        bench_support::StartBullets(engine);
        // The advance clones appear 1.5 s in; then every enemy is put on the map.
        engine.RunSeconds(1.6, kFrame);
        for (int i = 0; i < n; ++i) Spawn();
        for (int i = 0; i < kWarmupFrames; ++i) Frame();
    }

    Vector3 SpawnPoint() {
        // A ring around the hero, wide enough that density stays level-like at 4,000.
        float a = Uniform(0.0f, 6.2831853f);
        float r = Uniform(12.0f, kArena / 2);
        return hero->transform().position() + Vector3{r * std::cos(a), 0.0f, r * std::sin(a)};
    }
    void Spawn() { live.push_back(&pool->GetPoolObject("Enemy", SpawnPoint(), Quaternion::identity())); }

    void Frame() {
        times.mark = times.frameStart = Clock::now();
        churnDebt += static_cast<double>(enemies) * kChurnPerSecond * kFrame;
        while (churnDebt >= 1.0 && !live.empty()) {
            churnDebt -= 1.0;
            size_t i = std::uniform_int_distribution<size_t>(0, live.size() - 1)(Rng());
            pool->Pool(*live[i]);
            live[i] = live.back();
            live.pop_back();
            Spawn();
        }
        engine.Tick(kFrame);
    }
};

// [SECTION] The benchmark

std::map<int, bench_support::FrameFigures>& Results() {
    static std::map<int, bench_support::FrameFigures> results;
    return results;
}

void BM_LevelFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    LevelScene scene(n);
    scene.times = {};
    std::vector<double> ms;
    ms.reserve(kMeasuredFrames);
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        scene.Frame();
        auto t1 = std::chrono::steady_clock::now();
        double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1000.0);
    }
    if (std::getenv("BENCH_FRAMES")) {
        for (size_t k = 0; k < ms.size(); ++k) std::fprintf(stderr, "%zu %.3f\n", k, ms[k]);
    }
    const bench_support::FrameFigures f = bench_support::FiguresOf(ms);
    bench_support::ReportFrameFigures(state, Results(), n, f);
    const double frames = static_cast<double>(ms.size());
    state.counters["fixed_ms"] = scene.times.fixed / frames;
    state.counters["physics_ms"] = scene.times.physics / frames;
    state.counters["ui_ms"] = scene.times.ui / frames;
    state.counters["touching_pairs"] = static_cast<double>(eng::PhysicsWorld::Of(scene.engine).touchingPairCount());
    state.counters["rest_ms"] = f.mean - (scene.times.fixed + scene.times.physics + scene.times.ui) / frames;
}
BENCHMARK(BM_LevelFrame)
    ->Arg(250)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Iterations(kMeasuredFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One pool cycle in the 4,000-enemy level: a live enemy parked and one taken out
// again at a spawn point (its capsule, body and health bar come back with it). A
// frame runs every 100 cycles so the world takes the changes in.
void BM_PoolCycle(benchmark::State& state) {
    LevelScene scene(static_cast<int>(state.range(0)));
    int cycles = 0;
    for (auto _ : state) {
        size_t i = std::uniform_int_distribution<size_t>(0, scene.live.size() - 1)(Rng());
        scene.pool->Pool(*scene.live[i]);
        scene.live[i] = &scene.pool->GetPoolObject("Enemy", scene.SpawnPoint(), Quaternion::identity());
        if (++cycles % 100 == 0) {
            state.PauseTiming();
            scene.engine.Tick(kFrame);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_PoolCycle)->Arg(4000)->Iterations(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
