#pragma once
// The leaderboard's design data: the nickname list of the generated players
// (data/nicknames.json) and the board's numbers (data/leaderboard.json). A bad file
// throws eng::DesignDataError naming the file, the entry and the field.
#include <string>
#include <vector>

struct LeaderboardTuning {
    int totalTopPlayers = 5;
    int TopPlayersMinScoreDistance = 10000;
    int TopPlayersScoreRange = 5000;
    int PlayersScoreUpperRange = 400;
    int PlayersScoreLowerRange = 400;
    int playerRankError = 300;

    static LeaderboardTuning Load();
    static LeaderboardTuning Parse(const std::string& text, const std::string& name);
};

namespace LeaderBoardsKeys {
inline constexpr size_t kMinNameLength = 3;
inline constexpr size_t kMaxNameLength = 29;
// The nicknames, read once from data/nicknames.json before first use (throws the
// file's error on every use while the file is bad).
const std::vector<std::string>& UsernamesDataBase();
// Reads a nickname list; each entry 3 to 29 characters (code points), no control
// characters, the list not empty.
std::vector<std::string> ParseNicknames(const std::string& text, const std::string& name);
std::vector<std::string> LoadNicknames();
}  // namespace LeaderBoardsKeys
