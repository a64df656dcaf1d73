// A sim --profile file: bad input must end in std::runtime_error naming the file.
#include <stdexcept>

#include "fuzz_input.h"
#include "tools/sim_command.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::string& path = fuzz::File("profile.json").Write(fuzz::Text(data, size));
    try {
        (void)tools::LoadSimProfile(path);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
