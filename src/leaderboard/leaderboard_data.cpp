/*
 * Turns the leaderboard's design data into checked values. The loading functions open the data
 * files and the parsing ones take text from the caller, but both go through the same two readers,
 * so the same limits apply. The nickname list is cached on first use, while the tuning is read
 * again on each Load.
 */
#include "leaderboard/leaderboard_data.h"

#include "leaderboard/player_name.h"
#include "platform/core/design_data.h"

namespace {

LeaderboardTuning ReadTuning(const eng::DataFile& file) {
    eng::DataNode r = file.root();
    // A new setting has to be added to this list as well as read below.
    r.OnlyKeys({"_comment", "totalTopPlayers", "TopPlayersMinScoreDistance", "TopPlayersScoreRange",
                "PlayersScoreUpperRange", "PlayersScoreLowerRange", "playerRankError"});
    LeaderboardTuning t;
    constexpr int kBig = 100000000;
    // These two fall back on the struct's defaults, 5 and 10000.
    t.totalTopPlayers = r.IntOr("totalTopPlayers", t.totalTopPlayers, 0, 100);
    t.TopPlayersMinScoreDistance = r.IntOr("TopPlayersMinScoreDistance", t.TopPlayersMinScoreDistance, 0, kBig);
    t.TopPlayersScoreRange = r.Field("TopPlayersScoreRange").Int(1, kBig);
    t.PlayersScoreUpperRange = r.Field("PlayersScoreUpperRange").Int(1, kBig);
    t.PlayersScoreLowerRange = r.Field("PlayersScoreLowerRange").Int(0, kBig);
    t.playerRankError = r.Field("playerRankError").Int(1, kBig);
    return t;
}

std::vector<std::string> ReadNicknames(const eng::DataFile& file) {
    eng::DataNode list = file.root().Field("nicknames");
    std::vector<std::string> out;
    for (eng::DataNode n : list.Items()) {
        std::string text = n.Text();
        // Counted in code points, not bytes: three two-byte letters have length 3 and pass.
        const size_t length = PlayerName::CodePoints(text);
        if (length < LeaderBoardsKeys::kMinNameLength || length > LeaderBoardsKeys::kMaxNameLength)
            n.Fail("a nickname has 3 to 29 characters, this one " + std::to_string(length));
        if (PlayerName::HasControlCharacters(text)) n.Fail("a nickname has no control characters");
        out.push_back(std::move(text));
    }
    // An empty list would leave the random nickname draw without a valid index.
    if (out.empty()) list.Fail("the list of nicknames is empty");
    return out;
}

}  // namespace

LeaderboardTuning LeaderboardTuning::Load() { return ReadTuning(eng::DesignData::Open("leaderboard.json")); }
LeaderboardTuning LeaderboardTuning::Parse(const std::string& text, const std::string& name) {
    return ReadTuning(eng::DataFile::Parse(text, name));
}

namespace LeaderBoardsKeys {

std::vector<std::string> ParseNicknames(const std::string& text, const std::string& name) {
    return ReadNicknames(eng::DataFile::Parse(text, name));
}
std::vector<std::string> LoadNicknames() { return ReadNicknames(eng::DesignData::Open("nicknames.json")); }

const std::vector<std::string>& UsernamesDataBase() {
    // If loading throws, the static stays unset and the next call reads the file again.
    static const std::vector<std::string> names = LoadNicknames();
    return names;
}

}  // namespace LeaderBoardsKeys
