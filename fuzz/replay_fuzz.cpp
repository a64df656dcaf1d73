// A replay file: anything it cannot use must end in ReplayError.
#include "fuzz_input.h"
#include "sim/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::string& path = fuzz::File("run.replay").Write(fuzz::Text(data, size));
    try {
        (void)sim::Replay::Load(path);
    } catch (const sim::ReplayError&) {
    }
    return 0;
}
