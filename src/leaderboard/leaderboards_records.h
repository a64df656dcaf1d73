#pragma once
// The generated leaderboard: five top players far above the player's best score and
// a block of six rows around the player (two above, the player, three below) with
// rank numbers above 800. No server: a new board is drawn each time its screen is
// made. Scores are computed in 64 bits and held at the 32-bit limit, so a best score
// near the limit never wraps.
#include <cstdint>
#include <string>
#include <vector>

#include "leaderboard/leaderboard_data.h"

struct LeaderboardsRecordDataObject {
    int32_t Rank = 0;
    std::string Name;
    int32_t Score = 0;

    // A nickname of the built-in list at a uniformly random index.
    void SetNameRandom();
    // A random integer in [lowerRange, upperRange); lowerRange when the range is empty.
    void SetScoreRandom(int64_t lowerRange, int64_t upperRange);
};

struct LeaderboardsRecords {
    bool generated = false;
    int32_t totalTopPlayers = 5;
    int32_t TopPlayersMinScoreDistance = 10000;
    int32_t TopPlayersScoreRange = 5000;
    int32_t PlayersScoreUpperRange = 400;
    int32_t PlayersScoreLowerRange = 400;
    std::vector<LeaderboardsRecordDataObject> TopPlayerRecords;
    std::vector<LeaderboardsRecordDataObject> PlayerRecords;
    int32_t PlayerScore = 0;
    int32_t playerRankError = 300;
    std::string PlayerName;  // the stored name, read with the score

    void Apply(const LeaderboardTuning& t);

    // GetPlayerScore, GenerateTopPlayers, GeneratePlayers, then `generated`.
    void Generate();
    // The stored best score and name; a stored score that is no integer throws.
    void GetPlayerScore();
    void GenerateTopPlayers();
    void GeneratePlayers();
    // The base of the player block's rank numbers (see the .cpp).
    int64_t RankBase() const;
};
