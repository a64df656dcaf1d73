// Request-and-return cycles on a pool of 5,000 entries of 20 ids, half of them held
// by callers. Layout 0: entries grouped by id, as the advance clones are made, the
// older half of each id held (what first-free reuse leads to). Layout 1: ids
// interleaved, a random half held.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "enemies/object_pool.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace {

constexpr int kIds = 20;
constexpr int kEntries = 5000;

struct PoolScene {
    eng::Engine engine;
    ObjectPool* pool = nullptr;
    std::vector<std::string> ids;

    explicit PoolScene(int layout) {
        eng::Log::SetConsoleEnabled(false);
        pool = &engine.CreateObject("Pool").AddComponent<ObjectPool>();
        for (int i = 0; i < kIds; ++i) {
            ids.push_back("Enemy" + std::to_string(i));
            PoolObject reg;
            reg.ObjectId = ids.back();
            reg.Template = eng::Template{"Enemy" + std::to_string(i), nullptr};
            reg.initialGeneration = layout == 0 ? kEntries / kIds : 0;
            pool->PoolObjectsReg.push_back(reg);
        }
        if (layout == 0) {
            pool->InitialInstantiate();
            for (int i = 0; i < kIds; ++i)
                for (int k = 0; k < kEntries / kIds / 2; ++k) Get(i);
        } else {
            std::mt19937 rng(7);
            std::vector<eng::Object*> made;
            for (int k = 0; k < kEntries; ++k) made.push_back(&Get(k % kIds));
            std::shuffle(made.begin(), made.end(), rng);
            for (int k = 0; k < kEntries / 2; ++k) pool->Pool(*made[static_cast<size_t>(k)]);
        }
    }
    eng::Object& Get(int id) { return pool->GetPoolObject(ids[static_cast<size_t>(id)], {1, 0, 1}, {}); }
};

void BM_PoolCycleByObject(benchmark::State& state) {
    PoolScene scene(static_cast<int>(state.range(0)));
    int id = 0;
    for (auto _ : state) {
        eng::Object& o = scene.Get(id);
        scene.pool->Pool(o);
        id = (id + 1) % kIds;
    }
    if (scene.pool->Pooled().size() != kEntries) state.SkipWithError("the pool grew");
}
BENCHMARK(BM_PoolCycleByObject)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The return path of callers that know only the object's name.
void BM_PoolCycleByName(benchmark::State& state) {
    PoolScene scene(static_cast<int>(state.range(0)));
    int id = 0;
    for (auto _ : state) {
        const std::string& name = scene.Get(id).name();
        if (scene.pool->CanGetPooled(name)) scene.pool->Pool(name);
        id = (id + 1) % kIds;
    }
    if (scene.pool->Pooled().size() != kEntries) state.SkipWithError("the pool grew");
}
BENCHMARK(BM_PoolCycleByName)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
