// data/levels.json through its loader: bad data must end in DesignDataError.
#include "fuzz_input.h"
#include "platform/core/design_data.h"
#include "levels/level_data.h"
#include "run/run_tuning.h"

// Loads the input from a file rewritten each time, then cross-checks the levels; a load that
// throws skips both checks.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::string& path = fuzz::File("levels.json").Write(fuzz::Text(data, size));
    try {
        const LevelContent levels = LevelDataFiles::LoadLevels(path);
        LevelDataFiles::CheckStartingVitals(levels, 100.0f, 100.0f);
        LevelDataFiles::CheckEnemies(
            levels, [](const std::string& id) { return id.size() % 2 == 0; },
            [](const std::string& id) { return id.size() % 2 == 1; }, path);
    } catch (const eng::DesignDataError&) {
    }
    return 0;
}
