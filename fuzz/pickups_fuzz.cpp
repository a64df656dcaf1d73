// data/pickups.json through its loader: bad data must end in DesignDataError.
#include "fuzz_input.h"
#include "platform/core/design_data.h"
#include "enemies/enemy_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::string& path = fuzz::File("pickups.json").Write(fuzz::Text(data, size));
    try {
        (void)EnemyData::Load(EnemyData::EnemiesPath(), path);
    } catch (const eng::DesignDataError&) {
    }
    return 0;
}
