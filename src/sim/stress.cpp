/*
 * Measures how long an engine step takes with a crowd of a fixed size on the map. Stress writes a
 * small level to a temporary file, plays it through headless::RunLevel with a StressDriver, and
 * adds the process's peak memory; RunStress prints the result. Before a frame the driver refills
 * the crowd, steers the hero and starts the timer, and after the frame it stores the time. Seed,
 * store and steering are fixed, so that runs with the same arguments can be compared by their end
 * state.
 */
#include "sim/stress.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <vector>

#include "enemies/enemy_spawner.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/render/visual.h"
#include "run/state_manager.h"
#include "sim/replay.h"
#include "headless/level_run.h"
#include "sim/state_hash.h"

namespace sim {

namespace {

// The main thread's CPU time, not the wall clock: on a shared machine the time the
// thread waits for a core would otherwise land in the figures.
double ThreadCpuMs() {
    // Joins seconds and nanoseconds into milliseconds: 2 s and 500000 ns give 2000.5.
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

// Seconds of the run's clock that are left out of the step times and of the fewest-enemies count.
constexpr double kWarmup = 2.0;
// One endless wave of walkers, none spawned by the wave itself, and no level-ups
// (a card choice would stop the clock).
constexpr const char* kStressLevel = R"({
  "id": "stress",
  "enemyRegistry": [{"enemy": "walker", "chance": 1}],
  "boss": "",
  "LevelProgressGainInPercent": 0,
  "waves": [{"Time": 86400, "SpawnRate": 3600}]
})";

int EnemiesOnMap(const eng::Engine& e) {
    return static_cast<int>(eng::Visual::CountIn(e, eng::VisualShape::Enemy));
}

class StressDriver : public headless::LevelDriver {
public:
    StressDriver(int enemies, double seconds, StressResult& result) : enemies_(enemies), seconds_(seconds), r_(result) {}

    void BeforeFrame(headless::LevelRun& run) override {
        const double now = run.Now();
        StateManager* state = StateManager::Instance();
        if (state && run.Frame() > 0) {
            // Untouchable: every hit is taken whole by the armour.
            state->Armor.finalValue = 1.0e9f;
            if (now >= nextTopUp_) {
                TopUp(run.engine());
                nextTopUp_ = now + 1.0;
                if (now >= kWarmup) {
                    const int on = EnemiesOnMap(run.engine());
                    r_.fewestEnemies = r_.fewestEnemies == 0 ? on : std::min(r_.fewestEnemies, on);
                }
            }
        }
        // A slow circle.
        const float a = static_cast<float>(now * 0.6);
        // The angle grows by 0.6 radians a second, so one turn takes about 10.5 s. It follows the
        // run's clock, not the wall clock, which keeps the path the same on a slow machine.
        run.HoldJoystick(std::cos(a), std::sin(a));
        // Taken last, so that spawning the missing enemies is not counted as part of the step.
        start_ = ThreadCpuMs();
    }
    void AfterFrame(headless::LevelRun& run) override {
        if (run.Now() >= kWarmup) steps_.push_back(ThreadCpuMs() - start_);
    }
    bool Finished(headless::LevelRun& run) override { return run.Now() >= kWarmup + seconds_; }
    void End(headless::LevelRun& run, int) override {
        // Comes before the early return, so a run too short for any timed step still has its
        // digest.
        r_.endState = sim::StateHash(run.engine());
        if (steps_.empty()) return;
        double sum = 0;
        for (double s : steps_) sum += s;
        r_.meanMs = sum / static_cast<double>(steps_.size());
        std::vector<double> sorted = steps_;
        std::sort(sorted.begin(), sorted.end());
        // Nearest rank, turned into an index from 0: 250 steps give ceil(247.5) = 248, so index
        // 247. The list is not empty here, so the subtraction cannot wrap.
        r_.p99Ms = sorted[std::min(sorted.size() - 1, static_cast<size_t>(std::ceil(0.99 * static_cast<double>(sorted.size()))) - 1)];
        r_.maxMs = sorted.back();
    }

private:
    // Spawns what is missing and removes nothing when there are too many. The spawner's own radius
    // is borrowed for each spawn and put back afterwards. The distances come from the engine's
    // random source, so a changed number of draws here changes the end state.
    void TopUp(eng::Engine& engine) {
        EnemySpawner* spawner = engine.FindObjectOfType<EnemySpawner>();
        if (!spawner) return;
        const float radius = spawner->spawnRadius;
        for (int missing = enemies_ - EnemiesOnMap(engine); missing > 0; --missing) {
            // Spread over the map rather than on one ring.
            spawner->spawnRadius = eng::Random::Range(6.0f, 26.0f);
            spawner->SpawnEnemy();
        }
        spawner->spawnRadius = radius;
    }

    int enemies_;
    double seconds_;
    StressResult& r_;
    double nextTopUp_ = 0.0;
    double start_ = 0.0;
    std::vector<double> steps_;
};

}  // namespace

const char* StressLevelText() { return kStressLevel; }

StressResult Stress(int enemies, float frameTime, double seconds) {
    StressResult result;
    result.enemies = enemies;
    // The process id keeps two stress runs at the same time from sharing a file. The block below
    // closes it, and so flushes it, before the runner reads it.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("tarnwick-stress-" + std::to_string(::getpid()) + ".json");
    {
        std::ofstream out(file);
        out << kStressLevel;
        if (!out) throw std::runtime_error("cannot write '" + file.string() + "'");
    }
    headless::LevelRunOptions o;
    o.level = 1;  // map 0
    o.levelFile = file.string();
    // The driver finishes first, at 62 s for the default 60; the limit of 72 s is a backstop, and
    // reaching it gives a status that is reported as a failure.
    o.maxSeconds = kWarmup + seconds + 10.0;
    headless::LevelRunContext ctx;
    ctx.frameTime = frameTime;
    ctx.seed = 1;
    ctx.quiet = true;
    // Starts without stored values, so that earlier games do not change the figures.
    ctx.openStore = [] { InstallMemoryStore({}); };
    StressDriver driver(enemies, seconds, result);
    std::ostringstream err;
    const int status = headless::RunLevel(o, ctx, driver, err);
    std::error_code ec;
    std::filesystem::remove(file, ec);
    if (status != 0) throw std::runtime_error(err.str().empty() ? "the stress run failed" : err.str());
    rusage usage{};
    if (::getrusage(RUSAGE_SELF, &usage) == 0) result.peakResidentKiB = usage.ru_maxrss;
    return result;
}

int RunStress(int enemies, float frameTime, std::ostream& out, std::ostream& err) {
    try {
        StressResult r = Stress(enemies, frameTime);
        char line[256];
        std::snprintf(line, sizeof line,
                      "stress: %d enemies chasing the hero on map 0 for 60 s (at least %d on the map)\n"
                      "step: mean %.3f ms, p99 %.3f ms, max %.3f ms (the main thread's CPU time)\n"
                      "peak resident memory: %.1f MiB\nend state: %016llx\n",
                      r.enemies, r.fewestEnemies, r.meanMs, r.p99Ms, r.maxMs, static_cast<double>(r.peakResidentKiB) / 1024.0,
                      static_cast<unsigned long long>(r.endState));
        out << line;
        return 0;
    } catch (const std::exception& e) {
        err << "tarnwick sim --stress: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace sim
