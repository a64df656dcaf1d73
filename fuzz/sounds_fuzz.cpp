// data/sounds.json (clips made by the synthesizer, effects): bad data must end in SoundBankError.
#include "fuzz_input.h"
#include "platform/audio/sound_bank.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    try {
        (void)eng::SoundBank::Parse(std::string(fuzz::Text(data, size)), "sounds.json");
    } catch (const eng::SoundBankError&) {
    }
    return 0;
}
