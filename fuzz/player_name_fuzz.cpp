// A player's name as entered or stored: a name taken keeps the rules.
#include "fuzz_input.h"
#include "leaderboard/player_name.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    if (const auto name = PlayerName::Check(fuzz::Text(data, size), &why)) {
        const size_t n = PlayerName::CodePoints(*name);
        if (n < 1 || n > PlayerName::kMaxLength || PlayerName::HasControlCharacters(*name)) std::abort();
        if (PlayerName::Check(*name) != name) std::abort();  // a taken name is taken again as it is
    } else if (why.empty()) {
        std::abort();  // a refusal says why
    }
    return 0;
}
