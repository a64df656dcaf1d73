#include "leaderboard/leaderboards_records.h"

#include <algorithm>
#include <limits>

#include "leaderboard/player_name.h"
#include "persistence/storage_service.h"
#include "persistence/stored_counter.h"
#include "platform/core/random.h"

namespace {

constexpr int64_t kMaxScore = std::numeric_limits<int32_t>::max();

int64_t Clamp32(int64_t v) { return std::clamp<int64_t>(v, 0, kMaxScore); }

// Sorted by score, highest first; equal scores keep their creation order.
void SortByScore(std::vector<LeaderboardsRecordDataObject>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.Score > b.Score; });
}

}  // namespace

void LeaderboardsRecordDataObject::SetNameRandom() {
    const auto& names = LeaderBoardsKeys::UsernamesDataBase();
    Name = names[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(names.size())))];
}

void LeaderboardsRecordDataObject::SetScoreRandom(int64_t lowerRange, int64_t upperRange) {
    const int64_t lo = Clamp32(lowerRange);
    const int64_t hi = Clamp32(upperRange);
    if (hi <= lo) {
        Score = static_cast<int32_t>(lo);
        return;
    }
    // The engine's draw is over 32-bit ints; the width of any range here fits one.
    const int64_t width = std::min<int64_t>(hi - lo, kMaxScore);
    Score = static_cast<int32_t>(lo + eng::Random::Range(0, static_cast<int>(width)));
}

void LeaderboardsRecords::Apply(const LeaderboardTuning& t) {
    totalTopPlayers = t.totalTopPlayers;
    TopPlayersMinScoreDistance = t.TopPlayersMinScoreDistance;
    TopPlayersScoreRange = t.TopPlayersScoreRange;
    PlayersScoreUpperRange = t.PlayersScoreUpperRange;
    PlayersScoreLowerRange = t.PlayersScoreLowerRange;
    playerRankError = t.playerRankError;
}

void LeaderboardsRecords::Generate() {
    GetPlayerScore();
    GenerateTopPlayers();
    GeneratePlayers();
    generated = true;
}

void LeaderboardsRecords::GetPlayerScore() {
    StorageService* s = StorageService::Instance();
    StoredCounter score(s, StorageCommonKeyType::Score);
    StorageData* name = s ? s->GetData(StorageCommonKeyType::Name) : nullptr;
    const int stored = score.IsStored() ? score.Read() : 0;
    PlayerScore = std::max(stored, 0);  // a best score is never below 0
    // The rules of a typed name hold for the stored one: a damaged name never reaches the board.
    PlayerName = name ? ::PlayerName::Stored().value_or(std::string()) : std::string();
}

void LeaderboardsRecords::GenerateTopPlayers() {
    TopPlayerRecords.clear();
    const int64_t from = int64_t{PlayerScore} + TopPlayersMinScoreDistance;
    for (int i = 0; i < totalTopPlayers; ++i) {
        LeaderboardsRecordDataObject row;
        row.SetNameRandom();
        row.SetScoreRandom(from, from + TopPlayersScoreRange);
        TopPlayerRecords.push_back(std::move(row));
    }
    SortByScore(TopPlayerRecords);
    for (size_t i = 0; i < TopPlayerRecords.size(); ++i) TopPlayerRecords[i].Rank = static_cast<int32_t>(i + 1);
}

void LeaderboardsRecords::GeneratePlayers() {
    PlayerRecords.clear();
    for (int i = 0; i < 2; ++i) {
        LeaderboardsRecordDataObject row;
        row.SetNameRandom();
        row.SetScoreRandom(PlayerScore, int64_t{PlayerScore} + PlayersScoreUpperRange);
        PlayerRecords.push_back(std::move(row));
    }
    PlayerRecords.push_back({0, PlayerName, PlayerScore});
    // Below the player: from the lower bound (inclusive) up to the player's score.
    const int64_t lower = std::max<int64_t>(0, int64_t{PlayerScore} - PlayersScoreLowerRange);
    for (int i = 0; i < 3; ++i) {
        LeaderboardsRecordDataObject row;
        row.SetNameRandom();
        row.SetScoreRandom(lower, PlayerScore);
        PlayerRecords.push_back(std::move(row));
    }
    SortByScore(PlayerRecords);
    const int64_t b = RankBase();
    const int64_t r = b + eng::Random::Range(0, playerRankError);
    for (size_t i = 0; i < PlayerRecords.size(); ++i)
        PlayerRecords[i].Rank = static_cast<int32_t>(r + 801 + static_cast<int64_t>(i));
}

// Grows from 0 towards the nickname count as the player's score falls from the best
// top score to the lowest score of the block: the integer quotient (best top −
// player) ÷ (best top − lowest of the block) times the nickname count; 800 without
// top rows, 0 for a zero divisor.
int64_t LeaderboardsRecords::RankBase() const {
    if (TopPlayerRecords.empty()) return 800;
    const int64_t top = TopPlayerRecords.front().Score;
    int64_t lowest = PlayerScore;
    for (const auto& row : PlayerRecords) lowest = std::min<int64_t>(lowest, row.Score);
    const int64_t divisor = top - lowest;
    if (divisor == 0) return 0;
    const int64_t count = static_cast<int64_t>(LeaderBoardsKeys::UsernamesDataBase().size());
    return (top - PlayerScore) / divisor * count;
}
