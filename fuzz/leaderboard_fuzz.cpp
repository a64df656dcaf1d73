// data/leaderboard.json: bad data must end in DesignDataError.
#include "fuzz_input.h"
#include "leaderboard/leaderboard_data.h"
#include "platform/core/design_data.h"

// Hands the input to the parser as a string, with no file written; any exception but
// DesignDataError escapes and stops the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    try {
        (void)LeaderboardTuning::Parse(std::string(fuzz::Text(data, size)), "leaderboard.json");
    } catch (const eng::DesignDataError&) {
    }
    return 0;
}
