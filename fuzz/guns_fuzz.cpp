// data/guns.json through its loader: bad data must end in DesignDataError.
#include "fuzz_input.h"
#include "platform/core/design_data.h"
#include "player/gun_content.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::string& path = fuzz::File("guns.json").Write(fuzz::Text(data, size));
    try {
        (void)GunContent::Load(path);
    } catch (const eng::DesignDataError&) {
    }
    return 0;
}
