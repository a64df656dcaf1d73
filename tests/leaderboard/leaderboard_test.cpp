// The generated leaderboard from a fixed seed, the name entry and the menu button,
// and the nickname list.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "leaderboard/leader_board.h"
#include "leaderboard/leaderboard_screen.h"
#include "leaderboard/player_name.h"
#include "platform/core/design_data.h"
#include "platform/core/random.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "ui/ui_service.h"
#include "wheel/reward_fixture.h"

namespace {

using K = StorageCommonKeyType;

// Adds Board to the reward screens' fixture, for tests that need generated records without opening
// a screen.
class LeaderboardTest : public testing_support::RewardScreensTest {
protected:
    // Score and name go into storage first, because Generate takes no arguments and the rows are
    // expected to hold them. The ranges have to be set on the record before the call. By default
    // the lower range equals the upper one, 400 either side of the best.
    LeaderboardsRecords Board(int best, int lowerRange = 400) {
        Put(K::Score, best);
        Put(K::Name, "Pellor");
        LeaderboardsRecords r;
        r.TopPlayersScoreRange = 5000;
        r.PlayersScoreUpperRange = 400;
        r.PlayersScoreLowerRange = lowerRange;
        r.playerRankError = 300;
        r.Generate();
        return r;
    }
};

TEST_F(LeaderboardTest, TheBlocksRanksAndScoresFromAFixedSeed) {
    // The generator's state is shared by the whole program, so it is set right before the draw;
    // otherwise the rows would depend on which tests ran earlier.
    eng::Random::InitState(99);
    const LeaderboardsRecords r = Board(5000);
    ASSERT_EQ(r.TopPlayerRecords.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const auto& row = r.TopPlayerRecords[i];
        EXPECT_EQ(row.Rank, static_cast<int>(i + 1));
        EXPECT_GE(row.Score, 15000);
        EXPECT_LT(row.Score, 20000);
        if (i) {
            EXPECT_LE(row.Score, r.TopPlayerRecords[i - 1].Score);
        }
        EXPECT_FALSE(row.Name.empty());
    }
    // An assert, not an expect: the loop below indexes six rows and would read past the end of a
    // shorter list.
    ASSERT_EQ(r.PlayerRecords.size(), 6u);
    int players = 0;
    for (size_t i = 0; i < 6; ++i) {
        const auto& row = r.PlayerRecords[i];
        EXPECT_GT(row.Rank, 800);
        if (i) {
            EXPECT_EQ(row.Rank, r.PlayerRecords[i - 1].Rank + 1) << "consecutive ranks";
            EXPECT_LE(row.Score, r.PlayerRecords[i - 1].Score);
        }
        // 5000 - 400 = 4600 is still allowed, 5000 + 400 = 5400 is not.
        EXPECT_GE(row.Score, 4600);
        EXPECT_LT(row.Score, 5400);
        // Name and score must both match, so a generated row that shares only one of them isn't
        // taken for the player.
        if (row.Name == "Pellor" && row.Score == 5000) ++players;
    }
    EXPECT_EQ(players, 1);
}

TEST_F(LeaderboardTest, ABestOfZeroPutsThePlayerRightAfterTheTwoAbove) {
    eng::Random::InitState(5);
    const LeaderboardsRecords r = Board(0, 1000);
    EXPECT_EQ(r.PlayerRecords[2].Name, "Pellor");
    // With a best of 0 and a lower range of 1000, the rows below would fall under zero; they are
    // held at 0 instead. The player sits at index 2, so indexes 3 to 5 are the rows below.
    for (size_t i = 3; i < 6; ++i) EXPECT_EQ(r.PlayerRecords[i].Score, 0);
}

TEST_F(LeaderboardTest, AScoreAtTheThirtyTwoBitLimitNeverWraps) {
    eng::Random::InitState(3);
    const LeaderboardsRecords r = Board(INT_MAX - 3);
    // Any amount above 3 added to this best would pass INT_MAX, so the top scores must stop
    // exactly there.
    for (const auto& row : r.TopPlayerRecords) EXPECT_EQ(row.Score, INT_MAX);
    for (const auto& row : r.PlayerRecords) {
        // The best less the lower range: INT_MAX - 3 - 400. A sum that wrapped would be negative
        // and fail here.
        EXPECT_GE(row.Score, INT_MAX - 403);
        EXPECT_GT(row.Rank, 800);
    }
}

TEST_F(LeaderboardTest, RowObjectsPastTheRecordsStayEmpty) {
    Put(K::Score, 100);
    LeaderBoard* board = nullptr;
    LeaderboardTuning t;
    t.totalTopPlayers = 3;  // five top row objects are still made: two are left over
    E().Build([&] {
        board = &BuildLeaderboardScreens(E(), ui, t);
        // The builder's own rows are swapped for five made by hand, so there are more row objects
        // than the three records asked for.
        board->LeaderBoardsTopPlayers.clear();
        for (int k = 0; k < 5; ++k) {
            eng::Object& row = E().CreateObject("Extra" + std::to_string(k), &board->gameObject());
            // Cells start with a text, so a blank one afterwards shows that the board cleared it.
            // The order matters: the cell lambda below finds them by child index, 0 for rank, 1
            // for name and 2 for score.
            for (const char* cell : {"Rank", "Name", "Score"}) {
                E().CreateObject(cell, &row).AddComponent<eng::Text>().text = "old";
            }
            board->LeaderBoardsTopPlayers.emplace_back(&row);
        }
    });
    ui.uiService->LoadUIByType(UIType::Leaderboards);
    Frame();
    EXPECT_EQ(TextOf("Extra0"), "<no text Extra0>");
    auto cell = [&](int row, int col) {
        return board->LeaderBoardsTopPlayers[static_cast<size_t>(row)]->transform().children()[static_cast<size_t>(col)]
            ->gameObject().GetComponent<eng::Text>()->text;
    };
    EXPECT_EQ(cell(0, 0), "1");
    EXPECT_EQ(cell(2, 0), "3");
    EXPECT_EQ(cell(3, 0), "");
    EXPECT_EQ(cell(4, 2), "");
}

TEST(PlayerName, EntryRules) {
    struct Case {
        const char* entered;
        std::optional<std::string> stored;
    };
    // Length is counted in code points: 16 emoji take 64 bytes and pass, 17 plain letters fail.
    // Trimming covers the no-break space U+00A0 as well as tabs and spaces.
    const Case cases[] = {
        {"Pellor", "Pellor"},
        {"  Ann Lee \t", "Ann Lee"},
        {"\u00A0Zo\u00EB\u00A0", "Zo\u00EB"},
        {"\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"
         "\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600",
         "\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"
         "\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"},  // 16 code points
        {"ABCDEFGHIJKLMNOPQ", std::nullopt},  // 17
        {"   ", std::nullopt},
        {"", std::nullopt},
        {"Bad\nName", std::nullopt},
        {"Bell\x07", std::nullopt},
        {"Esc\xC2\x9B", std::nullopt},  // a C1 control
        {"\xFF\xFE", std::nullopt},      // not UTF-8
        {"Cut\xE2\x82", std::nullopt},   // a sequence cut short
        {"Sl\xC0\xAFsh", std::nullopt},  // an overlong '/'
        {"Half\xED\xA0\x80", std::nullopt},  // a surrogate half
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(PlayerName::Check(c.entered, &why), c.stored) << '"' << c.entered << '"';
        if (!c.stored) {
            EXPECT_FALSE(why.empty());
        }
    }
}

TEST_F(LeaderboardTest, TheButtonAsksForANameOnceAndThenOpensTheBoard) {
    Put(K::Score, 1234);
    E().Build([&] {
        BuildLeaderboardScreens(E(), ui, LeaderboardTuning::Load());
        eng::Object& button = E().CreateObject("LeaderboardButton", ui.canvas);
        eng::EnsureRect(button).SetSizeDelta({300, 150});
        button.AddComponent<eng::Image>();
        button.AddComponent<eng::Button>();
        MakeLeaderBoardButton(E(), button, ui);
    });
    Frame();
    EXPECT_EQ(TextOf("LeaderboardBestScore"), "Best: 1234");

    Click("LeaderboardButton");
    EXPECT_EQ(LastToast(), LeaderBoardButton::kEnterNameToast);
    ASSERT_TRUE(Shown("NameInputScreen"));
    EXPECT_FALSE(Shown("LeaderboardScreen"));

    // Typed into the real field; a refused name keeps the screen open.
    Click("NameInputField");
    input->TypeText("   ");
    Frame();
    Click("NameSubmitButton");
    EXPECT_TRUE(Shown("NameInputScreen"));
    EXPECT_EQ(Stored(K::Name), "");
    EXPECT_EQ(LastToast(), "Please enter a name.");

    Click("NameInputField");
    input->TypeText(" Mira ");
    Frame();
    // Return submits just as the button did. The frame between press and release gives the field a
    // chance to see the key go down.
    input->KeyPress("Return");
    Frame();
    input->KeyRelease("Return");
    EXPECT_EQ(Stored(K::Name), "Mira");
    EXPECT_FALSE(Shown("NameInputScreen"));

    Click("LeaderboardButton");
    ASSERT_TRUE(Shown("LeaderboardScreen"));
    EXPECT_EQ(TextOf("Rank"), "1");  // the first top row
    bool listed = false;
    for (int k = 0; k < 6; ++k) {
        eng::Object* row = E().Find("PlayerRow_" + std::to_string(k));
        ASSERT_NE(row, nullptr);
        listed |= row->transform().children()[1]->gameObject().GetComponent<eng::Text>()->text == "Mira";
    }
    EXPECT_TRUE(listed);

    // A name once stored is never replaced here.
    E().FindObjectOfType<NameInput>(true)->SaveName("Other");
    EXPECT_EQ(Stored(K::Name), "Mira");
}

// The name rules hold for a stored name as well as a typed one: a damaged name never
// reaches the board, counts as no name (so the player is asked again), and is named
// in the log.
TEST_F(LeaderboardTest, AStoredNameThatBreaksTheNameRulesNeverReachesTheBoard) {
    // Put writes straight to storage and skips the entry rules, which is how such names get in at
    // all. 10u << 20 is 10,485,760 characters.
    const std::vector<std::pair<const char*, std::string>> names = {
        {"ten megabytes", std::string(10u << 20, 'A')},
        {"line break", "Ann\nBob"},
        {"seventeen characters", "ABCDEFGHIJKLMNOPQ"},
        {"not UTF-8", "Ann\xff\xfe"},
    };
    for (const auto& [what, bad] : names) {
        // Without this the entry logged for one bad name would also pass the check for the next.
        log.Clear();
        Put(K::Name, bad);
        LeaderboardsRecords r;
        r.Generate();
        EXPECT_NE(r.PlayerName, bad) << what;
        for (const auto& row : r.PlayerRecords) EXPECT_NE(row.Name, bad) << what;
        EXPECT_FALSE(LeaderBoardButton::HasName()) << what;
        EXPECT_TRUE(log.Contains("CK_PN")) << what;
    }
    // Entering a name mends it.
    E().Build([&] { BuildLeaderboardScreens(E(), ui, LeaderboardTuning::Load()); });
    Frame();
    // The last bad name is still stored here. It counts as no name, so SaveName may replace it,
    // while a valid stored name stays as it is.
    E().FindObjectOfType<NameInput>(true)->SaveName("Mira");
    EXPECT_EQ(Stored(K::Name), "Mira");
    EXPECT_TRUE(LeaderBoardButton::HasName());
}

TEST(Nicknames, TheGameListHasItsSizeRepeatsAndLengths) {
    const auto& names = LeaderBoardsKeys::UsernamesDataBase();
    EXPECT_EQ(names.size(), 1022u);
    // 1022 entries with 931 distinct names leaves 91 repeats, and they are part of what is
    // expected.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 931u);
    for (const auto& n : names) {
        EXPECT_GE(PlayerName::CodePoints(n), 3u) << n;
        EXPECT_LE(PlayerName::CodePoints(n), 29u) << n;
    }
    // "Al" has two code points, one below the minimum, and a single short name is enough to refuse
    // the whole list.
    EXPECT_THROW(LeaderBoardsKeys::ParseNicknames(R"({"nicknames": ["Ok Name", "Al"]})", "nicknames.json"),
                 eng::DesignDataError);
    EXPECT_THROW(LeaderBoardsKeys::ParseNicknames(R"({"nicknames": []})", "nicknames.json"), eng::DesignDataError);
}

}  // namespace
