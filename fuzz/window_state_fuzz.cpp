// window.json: a damaged file gives none (the defaults); what is taken is a size the
// window can have.
#include "fuzz_input.h"
#include "platform/window/window_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::string& path = fuzz::File("window.json").Write(fuzz::Text(data, size));
    if (const auto state = eng::WindowState::Load(path))
        if (state->width <= 0 || state->height <= 0) std::abort();
    return 0;
}
