// The level frame again with the game's own enemies at N = 1,000 and 2,000 (and 250,
// 4,000 for the curve): the real Enemy kinds of data/enemies.json built by the real
// templates (walk and turn on the physics step, the obstacle ray and the fan of side
// rays, the world-space health bar shown once hit and turned to the camera, melee
// strikes, jumpers' charges, bombers' blasts), in the real pool, with a running
// StateManager. One frame of 1/60 s per iteration through Engine::Tick.
//   - 200 bullets fly from the hero, each casting its look-ahead ray every frame and
//     dealing 12 damage to the enemy it meets: enemies die with their real death
//     (coin dropped, kill counted, "Hit" effect from the pool, back to the pool) and
//     the benchmark puts a new one on the ring round the hero for each, so N stay live;
//   - coins live their six seconds (nobody collects them here);
//   - a hero walking a circle (kinematic capsule tagged "Player"), 60 static
//     obstacles, the UI system laying out every shown bar twice a frame.
// Reported per N: mean and p99 frame time (ms), kills per second; the N = 2,000 run
// also reports the ratio of its mean and p99 to the N = 1,000 run's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench_arena.h"
#include "frame_figures.h"
#include "enemies/enemy.h"
#include "enemies/enemy_data.h"
#include "enemies/enemy_physics.h"
#include "enemies/enemy_templates.h"
#include "enemies/object_pool.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/camera.h"
#include "platform/ui/ui_system.h"
#include "run/state_manager.h"

namespace {

using eng::Object;
using eng::Quaternion;
using eng::Vector3;

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kArena = 120.0f;
constexpr int kObstacles = 60;
constexpr int kBullets = 200;
constexpr float kBulletDamage = 12.0f;
constexpr int kWarmupFrames = 240;
constexpr int kMeasuredFrames = 600;

// The level's mix of regular kinds (ids of data/enemies.json) and their weights.
const std::vector<std::pair<std::string, int>> kMix = {
    {"walker", 6}, {"runner", 4}, {"swarmling", 4}, {"tank", 1}, {"brute", 2}, {"jumper", 2}, {"bomber", 1}};

std::mt19937& Rng() {
    static std::mt19937 rng(11);
    return rng;
}
float Uniform(float a, float b) { return bench_support::Uniform(Rng(), a, b); }

struct LevelScene {
    eng::Engine engine;
    EnemyTemplates templates{EnemyData::Load()};
    ObjectPool* pool = nullptr;
    Object* hero = nullptr;
    StateManager* run = nullptr;
    std::vector<eng::WeakRef<Object>> live;
    std::vector<std::string> bag;  // kinds by weight
    int enemies;
    long long spawned = 0;

    explicit LevelScene(int n) : enemies(n) {
        eng::Log::SetConsoleEnabled(false);
        eng::Random::InitState(5);
        eng::InstallUI(engine);
        ConfigureEnemyPhysics(engine);
        for (auto& [id, w] : kMix)
            for (int i = 0; i < w; ++i) bag.push_back(id);
        engine.Build([&] {
            hero = bench_support::BuildArena(engine, Rng(), kArena, kObstacles, 4.0f).hero;
            pool = &engine.CreateObject("Pool").AddComponent<ObjectPool>();
            for (PoolObject reg : templates.PoolRegistrations()) {
                // Advance clones in the level's proportions, so the measured frames clone nothing.
                int weight = 0;
                for (auto& [id, w] : kMix)
                    if (id == reg.ObjectId) weight = w;
                int total = 0;
                for (auto& m : kMix) total += m.second;
                if (weight > 0) reg.initialGeneration = n * weight / total + n / 10;
                pool->PoolObjectsReg.push_back(reg);
            }
            run = &engine.CreateObject("StateManager").AddComponent<StateManager>();
            run->Waves = {{100000, 1000.0f}, {0, 0.0f}};
            bench_support::AddBullets(engine, *hero, Rng(), kBullets, [](Object& o) {
                if (Enemy* e = o.GetComponent<Enemy>()) e->TakeDamage(kBulletDamage);
            });
        });
        bench_support::StartBullets(engine);
        engine.RunSeconds(1.6, kFrame);
        // The hero never falls: the benchmark measures the enemies, not the loss.
        run->MaxHP.finalValue = 1e12f;
        run->HP = 1e12f;
        for (int i = 0; i < n; ++i) Spawn();
        for (int i = 0; i < kWarmupFrames; ++i) Frame();
    }

    Vector3 SpawnPoint() {
        float a = Uniform(0.0f, 6.2831853f);
        float r = Uniform(12.0f, kArena / 2);
        return hero->transform().position() + Vector3{r * std::cos(a), 0.0f, r * std::sin(a)};
    }
    void Spawn() {
        const std::string& id = bag[std::uniform_int_distribution<size_t>(0, bag.size() - 1)(Rng())];
        live.emplace_back(pool->GetPoolObject(id, SpawnPoint(), Quaternion::identity()));
        ++spawned;
    }
    // Every enemy that died (or blew itself up) is replaced, as a spawner keeps a level full.
    void Refill() {
        size_t kept = 0;
        for (auto& e : live)
            if (e && e->activeInHierarchy()) live[kept++] = e;
        const size_t lost = live.size() - kept;
        live.resize(kept);
        for (size_t i = 0; i < lost; ++i) Spawn();
    }
    void Frame() {
        engine.Tick(kFrame);
        Refill();
    }
};

std::map<int, bench_support::FrameFigures>& Results() {
    static std::map<int, bench_support::FrameFigures> results;
    return results;
}

void BM_EnemyLevelFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    LevelScene scene(n);
    std::vector<double> ms;
    ms.reserve(kMeasuredFrames);
    const long long spawnedBefore = scene.spawned;
    const int killsBefore = scene.run->TotalKills;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        scene.Frame();
        auto t1 = std::chrono::steady_clock::now();
        double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1000.0);
    }
    const bench_support::FrameFigures f = bench_support::FiguresOf(ms);
    bench_support::ReportFrameFigures(state, Results(), n, f);
    const double seconds = static_cast<double>(ms.size()) * kFrame;
    state.counters["kills_per_s"] = (scene.run->TotalKills - killsBefore) / seconds;
    state.counters["replaced_per_s"] = static_cast<double>(scene.spawned - spawnedBefore) / seconds;
}
BENCHMARK(BM_EnemyLevelFrame)
    ->Arg(250)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Iterations(kMeasuredFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
