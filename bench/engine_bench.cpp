// One frame of a scene of 10,000 objects, each with one per-frame behaviour doing
// trivial work, while 1,000 delayed invocations are pending.
#include <benchmark/benchmark.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace {

struct Spinner : eng::Behaviour {
    float angle = 0.0f;
    void Update() override { angle += eng::Time::deltaTime(); }
};

void BM_EngineFrame(benchmark::State& state) {
    eng::Log::SetConsoleEnabled(false);
    eng::Engine engine;
    const int objects = static_cast<int>(state.range(0));
    std::vector<Spinner*> spinners;
    engine.Build([&] {
        for (int i = 0; i < objects; ++i) spinners.push_back(&engine.CreateObject("o").AddComponent<Spinner>());
    });
    for (int i = 0; i < 1000; ++i) spinners[static_cast<size_t>(i)]->Invoke("later", 1e6f + static_cast<float>(i), [] {});
    engine.Tick(1.0f / 60.0f);
    for (auto _ : state) engine.Tick(1.0f / 60.0f);
    benchmark::DoNotOptimize(spinners[0]->angle);
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_EngineFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
