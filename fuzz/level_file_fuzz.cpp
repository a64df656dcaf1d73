// A level runner's --level-file, read for a daily and for an endless run: bad data
// must end in DesignDataError.
#include "fuzz_input.h"
#include "platform/core/design_data.h"
#include "headless/level_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::string& path = fuzz::File("level.json").Write(fuzz::Text(data, size));
    for (const bool endless : {false, true}) {
        try {
            headless::CheckLevelFile(path, endless);
        } catch (const eng::DesignDataError&) {
        }
    }
    return 0;
}
