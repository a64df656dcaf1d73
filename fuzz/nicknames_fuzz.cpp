// data/nicknames.json: bad data must end in DesignDataError; what is taken keeps the
// list's rules (3 to 29 code points, no control characters).
#include "fuzz_input.h"
#include "leaderboard/leaderboard_data.h"
#include "leaderboard/player_name.h"
#include "platform/core/design_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    try {
        for (const std::string& name : LeaderBoardsKeys::ParseNicknames(std::string(fuzz::Text(data, size)), "nicknames.json")) {
            const size_t n = PlayerName::CodePoints(name);
            if (n < LeaderBoardsKeys::kMinNameLength || n > LeaderBoardsKeys::kMaxNameLength ||
                PlayerName::HasControlCharacters(name))
                std::abort();
        }
    } catch (const eng::DesignDataError&) {
    }
    return 0;
}
