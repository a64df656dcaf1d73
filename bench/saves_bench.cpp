// Saving in the game's frames, on the real store of a data folder:
//   BM_SavesInFrames/1  day 1 played headless from a script that pauses (and so saves
//                       the run) 30 times, three runs, each on a fresh data folder;
//                       every frame's time in the store's writes is taken (the store's
//                       own clock, PreferenceStore::timeInWrites). `frame_ms_max` is
//                       the most any gameplay frame of the three runs spent saving
//                       (goal: <= 1 ms), `write_ms_per_save` the level scene's
//                       time in writes over its saves, `saves` the saves per run (the pauses' and a
//                       wave end's);
//   BM_SavesInFrames/0  the same with storage.sync_in_background off: every commit
//                       waits for its disk sync, as the store did before its sync
//                       thread.
// The data folder is made under TARNWICK_BENCH_DIR, else the temporary folder: point it
// at the disk the game's data lives on, since the sync's cost is the disk's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "headless/level_run.h"
#include "headless/level_script.h"
#include "persistence/storage_setup.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/storage/preference_store.h"
#include "run/game_event_log.h"

namespace {

constexpr int kSaves = 30;

std::string FreshFolder() {
    const char* base = std::getenv("TARNWICK_BENCH_DIR");
    std::string templ =
        (std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) / "tarnwick-saves-XXXXXX")
            .string();
    return ::mkdtemp(templ.data()) ? templ : std::string();
}

// A pause saves the run; the resume after it plays on.
std::string PausingScript() {
    std::ostringstream s;
    for (int i = 0; i < kSaves; ++i) {
        const double at = 1.0 + 0.5 * i;
        s << "at " << at << " pause\nat " << at + 0.25 << " resume\n";
    }
    s << "until seconds " << 1.0 + 0.5 * kSaves + 1.0 << "\n";
    return s.str();
}

// The script's driver, taking each frame's time in the store's writes: from the end of
// one frame to the end of the next, so the inputs sent before a frame count with it.
class TimingDriver : public headless::ScriptDriver {
public:
    using ScriptDriver::ScriptDriver;

    void Begin(headless::LevelRun& run) override {
        ScriptDriver::Begin(run);
        last_ = eng::PreferenceStore::Current().timeInWrites();
        counting_ = GameEventLog::AddObserver([this](std::string_view event) {
            if (event == "run_saved") ++saves;
        });
    }
    void End(headless::LevelRun& run, int status) override {
        counting_.Reset();
        ScriptDriver::End(run, status);
    }
    void AfterFrame(headless::LevelRun& run) override {
        ScriptDriver::AfterFrame(run);
        const auto now = eng::PreferenceStore::Current().timeInWrites();
        const double ms = std::chrono::duration<double, std::milli>(now - last_).count();
        last_ = now;
        frameMsMax = std::max(frameMsMax, ms);
        totalMs += ms;
    }

    double frameMsMax = 0.0, totalMs = 0.0;
    int saves = 0;

private:
    std::chrono::nanoseconds last_{0};
    eng::Registration counting_;
};

void BM_SavesInFrames(benchmark::State& state) {
    eng::Log::SetConsoleEnabled(false);
    const bool background = state.range(0) != 0;
    eng::Settings::Global().Set("storage.sync_in_background", background ? "true" : "false");
    const LevelScript script = LevelScript::Parse(PausingScript(), "saves.txt");
    double frameMsMax = 0.0, totalMs = 0.0;
    int saves = 0, runs = 0;
    for (auto _ : state) {
        const std::string dir = FreshFolder();
        TimingDriver driver(script);
        headless::LevelRunOptions options;
        options.level = 1;
        headless::LevelRunContext context;
        context.quiet = true;
        context.seed = 1 + runs;
        context.openStore = [&] { StorageSetup::OpenForGame(dir); };
        std::ostringstream err;
        const int status = headless::RunLevel(options, context, driver, err);
        eng::PreferenceStore::Install(nullptr);  // closes the store: its last syncs land
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        if (status != 0) {
            state.SkipWithError(("the run failed: " + err.str()).c_str());
            break;
        }
        const int savesThisRun = driver.saves;
        // The pauses' saves, and any the run makes by itself (a wave's end).
        if (savesThisRun < kSaves) {
            state.SkipWithError(("the script saved " + std::to_string(savesThisRun) + " times, not " +
                                 std::to_string(kSaves)).c_str());
            break;
        }
        frameMsMax = std::max(frameMsMax, driver.frameMsMax);
        totalMs += driver.totalMs;
        saves += savesThisRun;
        ++runs;
    }
    eng::Settings::Global().Set("storage.sync_in_background", "true");
    state.counters["frame_ms_max"] = frameMsMax;
    state.counters["write_ms_per_save"] = saves > 0 ? totalMs / saves : 0.0;
    state.counters["saves"] = runs > 0 ? static_cast<double>(saves) / runs : 0.0;
}
BENCHMARK(BM_SavesInFrames)->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kSecond);

}  // namespace
