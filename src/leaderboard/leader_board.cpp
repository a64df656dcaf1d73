/*
 * Runs the leaderboard screens once they are built: the board copies its records into the row
 * objects at Start, the menu button leads to the board or to the name entry, and the name entry
 * checks and stores a name. The button and the name entry share no object; they meet in the stored
 * name, which decides where the next click leads. Services and screen objects are looked up at
 * each use and skipped when absent.
 */
#include "leaderboard/leader_board.h"

#include <exception>
#include <string>

#include "audio/sfx_service.h"
#include "leaderboard/player_name.h"
#include "persistence/storage_service.h"
#include "persistence/string_extensions.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "ui/toast_system.h"
#include "ui/ui_service.h"

namespace {

// Null both for a missing child and for a child without a Text, so callers fill whatever cells a
// row has.
eng::Text* Cell(eng::Object& row, size_t index) {
    const auto& children = row.transform().children();
    if (index >= children.size()) return nullptr;
    return children[index]->gameObject().GetComponent<eng::Text>();
}

// The linked toast system comes first, then the current one; with neither, the message is dropped.
void PushTo(const eng::WeakRef<ToastSystem>& ref, const std::string& text) {
    if (ToastSystem* t = ref ? ref.get() : ToastSystem::Current()) t->PushToast(text);
}

StorageData* StoredName() {
    StorageService* s = StorageService::Instance();
    return s ? s->GetData(StorageCommonKeyType::Name) : nullptr;
}

}  // namespace

// [SECTION] The board

LeaderboardsRecords& LeaderBoard::GetLeaderboardsData() {
    // Generates only once, so later calls return the same board, by reference to the member.
    if (!leaderboards.generated) leaderboards.Generate();
    return leaderboards;
}

void LeaderBoard::SetRecordData(eng::Object& row, const LeaderboardsRecordDataObject& record) {
    if (eng::Text* t = Cell(row, 0)) t->text = std::to_string(record.Rank);
    if (eng::Text* t = Cell(row, 1)) t->text = record.Name;
    if (eng::Text* t = Cell(row, 2)) t->text = std::to_string(record.Score);
}

void LeaderBoard::ClearRow(eng::Object& row) {
    for (size_t i = 0; i < 3; ++i)
        if (eng::Text* t = Cell(row, i)) t->text.clear();
}

void LeaderBoard::Start() {
    LeaderboardsRecords& data = GetLeaderboardsData();
    auto fill = [](const std::vector<eng::WeakRef<eng::Object>>& rows, const std::vector<LeaderboardsRecordDataObject>& records) {
        for (size_t k = 0; k < rows.size(); ++k) {
            eng::Object* row = rows[k].get();
            // A row that is gone is passed over but still uses up its index, so the rows after it
            // keep their own records.
            if (!row) continue;
            // More row objects than records: the extra rows stay empty.
            if (k < records.size()) SetRecordData(*row, records[k]);
            else ClearRow(*row);
        }
    };
    fill(LeaderBoardsTopPlayers, data.TopPlayerRecords);
    fill(LeaderBoardsPlayers, data.PlayerRecords);
}

// [SECTION] The menu button

bool LeaderBoardButton::HasName() { return PlayerName::Stored().has_value(); }

void LeaderBoardButton::Awake() {
    if (auto* button = gameObject().GetComponent<eng::Button>()) button->onClick.AddListener(this, [this] { OnClick(); });
}

// Reads the score again at each enabling, so a new best shows when the menu returns. Without a
// label or a stored score the text stays as it was.
void LeaderBoardButton::OnEnable() {
    eng::Text* label = bestScoreText.get();
    StorageService* s = StorageService::Instance();
    StorageData* score = s ? s->GetData(StorageCommonKeyType::Score) : nullptr;
    if (!label || !score) return;
    label->text = "Best: " + score->Read();
}

void LeaderBoardButton::OnClick() {
    if (SFXService* sfx = SFXService::Instance()) sfx->Play("Click1");
    UIService* ui = uiService.get();
    if (HasName()) {
        if (ui) ui->LoadUIByType(UIType::Leaderboards);
        return;
    }
    // The click ends at the name entry: saving a name there does not open the board, so the player
    // clicks this button again.
    PushTo(toastManager, kEnterNameToast);
    if (ui) ui->LoadUIByType(UIType::NameInput);
}

// [SECTION] Name entry

void NameInput::SaveName(const std::string& entered) {
    std::string whyNot;
    std::optional<std::string> name = PlayerName::Check(entered, &whyNot);
    if (!name) {
        PushTo(toastManager, whyNot);
        return;
    }
    // Stores the name as Check returned it, not as it was typed. If a name is already stored, the
    // new one is discarded and the screen closes all the same.
    if (!LeaderBoardButton::HasName())
        if (StorageData* stored = StoredName()) stored->Write(*name);
    Close();
}

// Shared by a successful save and the close button. The field lets go of the keyboard focus before
// its screen is unloaded.
void NameInput::Close() {
    if (eng::InputField* f = inputField.get()) f->Unfocus();
    if (UIService* ui = uiService.get()) ui->UnLoadUIByType(UIType::NameInput);
}
