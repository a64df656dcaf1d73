// A level-runner script: bad lines must end in LevelScriptError.
#include "fuzz_input.h"
#include "headless/level_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    try {
        (void)LevelScript::Parse(fuzz::Text(data, size), "script.txt");
    } catch (const LevelScriptError&) {
    }
    return 0;
}
