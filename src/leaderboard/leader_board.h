#pragma once
// The leaderboard screen (UIType Leaderboards), its menu button and the name-entry
// screen (UIType NameInput).
#include <vector>

#include "leaderboard/leaderboards_records.h"
#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"

namespace eng {
class InputField;
class Object;
class Text;
}  // namespace eng
class ToastSystem;
class UIService;

// Shows a generated board: row object k of each block gets record k of its list;
// row objects beyond the records are left empty. Each row object has three text
// children: rank, name, score. The board is drawn once per screen object.
class LeaderBoard : public eng::Behaviour {
public:
    LeaderboardsRecords leaderboards;
    std::vector<eng::WeakRef<eng::Object>> LeaderBoardsTopPlayers;  // expected 5
    std::vector<eng::WeakRef<eng::Object>> LeaderBoardsPlayers;     // expected 6

    // The board, generated first when it has not been.
    LeaderboardsRecords& GetLeaderboardsData();
    void GetPlayerScore() { leaderboards.GetPlayerScore(); }
    void GenerateTopPlayers() { leaderboards.GenerateTopPlayers(); }
    void GeneratePlayers() { leaderboards.GeneratePlayers(); }
    // Rank and score in decimal, the name as it is, into the row's children 0, 1, 2.
    static void SetRecordData(eng::Object& row, const LeaderboardsRecordDataObject& record);
    // Blanks the row's three texts.
    static void ClearRow(eng::Object& row);

    void Start() override;
};

// The menu's leaderboard button: shows the best score and opens the board once a
// name is stored, else asks for one.
class LeaderBoardButton : public eng::Behaviour {
public:
    static constexpr const char* kEnterNameToast = "Please Enter your Name First";

    eng::WeakRef<eng::Text> bestScoreText;
    eng::WeakRef<UIService> uiService;
    eng::WeakRef<ToastSystem> toastManager;

    void OnClick();
    void Awake() override;
    void OnEnable() override;

    // Whether a name other than the entry's default is stored.
    static bool HasName();
};

// The name-entry screen. A name, once stored, is never replaced here.
class NameInput : public eng::Behaviour {
public:
    eng::WeakRef<UIService> uiService;
    eng::WeakRef<eng::InputField> inputField;
    eng::WeakRef<ToastSystem> toastManager;

    // Checks the entered name (trimmed, 1 to 16 characters, no control characters):
    // a refused one is told as a toast and the screen stays open. A good one is
    // stored when no name is stored yet; then the screen closes.
    void SaveName(const std::string& name);
    void Close();
};
