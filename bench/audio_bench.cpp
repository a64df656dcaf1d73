// The sound table is rendered when the game starts: the whole table's cost is part of
// the start-up time. And one frame's audio advance with a busy sound service.
#include <benchmark/benchmark.h>

#include "audio/sfx_service.h"
#include "audio/sound_table.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace {

void BM_RenderSoundTable(benchmark::State& state) {
    eng::Log::SetConsoleEnabled(false);
    size_t samples = 0;
    for (auto _ : state) {
        SoundTable t = SoundTable::Load();
        samples = 0;
        for (const auto& fx : t.effects)
            for (const auto& c : fx->Sounds) samples += c->samples().size();
        benchmark::DoNotOptimize(samples);
    }
    state.counters["seconds_of_sound"] = static_cast<double>(samples) / 44100.0;
}
BENCHMARK(BM_RenderSoundTable)->Unit(benchmark::kMillisecond);

// 64 sources, all playing, and 10 new effects a frame through the round robin.
void BM_FrameWithBusySoundService(benchmark::State& state) {
    eng::Log::SetConsoleEnabled(false);
    eng::Engine engine;
    eng::AudioSystem::Install(engine, "silent");
    SoundTable table = SoundTable::Load();
    table.sources = 64;
    SFXService& sfx = table.Spawn(engine);
    engine.Tick(1.0f / 60.0f);
    for (int i = 0; i < 64; ++i) sfx.Play("EnemyExplosion");
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) sfx.Play(i % 2 ? "EnemyHit" : "PistolShot");
        engine.Tick(1.0f / 60.0f);
    }
    state.counters["sources"] = 64;
}
BENCHMARK(BM_FrameWithBusySoundService)->Unit(benchmark::kMicrosecond);

}  // namespace
