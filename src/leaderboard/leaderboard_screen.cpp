/*
 * Builds the leaderboard screen, the name-entry screen and the best-score part of the menu button
 * out of UI nodes, and links them to the components that run them. Each screen is a full-size root
 * under the canvas, entered in the UI service's list under its type and left inactive, so the
 * service can switch it by that type. Listeners hold weak references and test them at the click,
 * since the target may be gone by then.
 */
#include "leaderboard/leaderboard_screen.h"

#include <string>

#include "audio/sfx_service.h"
#include "leaderboard/leader_board.h"
#include "leaderboard/player_name.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "ui/toast_system.h"
#include "ui/ui_service.h"
#include "ui/widgets.h"

namespace {

using eng::Object;

const eng::Color kInk{0.95f, 0.96f, 1.0f, 1};
const eng::Color kGold{1.0f, 0.82f, 0.3f, 1};

using widgets::AddImage;
using widgets::Node;
using widgets::FitFontSize;

// Labels here are in the screen's ink unless told otherwise.
eng::Text& Label(eng::Engine& e, const std::string& name, Object& parent, const std::string& text, float size,
                 eng::Vector2 box, eng::Vector2 at, eng::TextAnchor align = eng::TextAnchor::MiddleCenter,
                 eng::Color color = kInk) {
    return widgets::Label(e, name, parent, text, size, box, at, align, color);
}

// The image goes on the button's own object and takes the pointer; the caption is a child whose
// box is as large as the button.
eng::Button& MakeButton(eng::Engine& e, const std::string& name, Object& parent, const std::string& text,
                        eng::Vector2 size, eng::Vector2 at, eng::Color color) {
    Object& o = Node(e, name, parent, size, at);
    AddImage(o, "button", eng::ImageShape::RoundedPanel, color, true);
    Label(e, "Text", o, text, 52, size, {0, 0});
    return o.AddComponent<eng::Button>();
}

// Positions are centres: the row spans -470..470, and the score, 240 wide at 330, ends at 450,
// which leaves a margin of 20 at the right. The texts start empty and are filled by
// LeaderBoard::SetRecordData, which finds them by child index.
Object& Row(eng::Engine& e, const std::string& name, Object& parent, float y, eng::Color tint) {
    Object& row = Node(e, name, parent, {940, 100}, {0, y});
    AddImage(row, "row_panel", eng::ImageShape::RoundedPanel, tint);
    // Children in this order: rank, name, score.
    Label(e, "Rank", row, "", 44, {160, 100}, {-370, 0}, eng::TextAnchor::MiddleCenter, kGold);
    Label(e, "Name", row, "", 44, {480, 100}, {-60, 0}, eng::TextAnchor::MiddleLeft);
    Label(e, "Score", row, "", 44, {240, 100}, {330, 0}, eng::TextAnchor::MiddleRight);
    return row;
}

// The overlay covers the whole canvas, so a click beside the controls does not reach the UI
// beneath. Without a UI service the screen is still built but is not entered in the list.
Object& Screen(eng::Engine& e, const std::string& name, const SceneUI& ui, UIType type) {
    Object& root = e.CreateObject(name, ui.canvas);
    eng::EnsureRect(root).StretchToParent();
    AddImage(root, "overlay", eng::ImageShape::Rect, {0.05f, 0.06f, 0.12f, 0.94f}, true);  // takes the pointer
    if (ui.uiService) ui.uiService->TogglableUis.push_back({eng::WeakRef<Object>(&root), type});
    return root;
}

// Its left edge, 420 - 65 = 355, is the limit the titles keep to: a title box 690 wide at 0 ends
// at 345. The type and the weak reference are captured by value because the listener outlives this
// call.
void CloseButton(eng::Engine& e, const std::string& name, Object& root, const SceneUI& ui, UIType type) {
    auto& close = MakeButton(e, name, root, "\u2715", {130, 130}, {420, 800}, {0.85f, 0.3f, 0.3f, 1});
    close.onClick.AddListener(&root, [s = eng::WeakRef<UIService>(ui.uiService), type] {
        if (SFXService* sfx = SFXService::Instance()) sfx->Play("Click1");
        if (UIService* u = s.get()) u->UnLoadUIByType(type);
    });
}

}  // namespace

LeaderBoard& BuildLeaderboardScreens(eng::Engine& e, const SceneUI& ui, const LeaderboardTuning& tuning) {
    // [SECTION] The board
    Object& root = Screen(e, "LeaderboardScreen", ui, UIType::Leaderboards);
    auto& board = root.AddComponent<LeaderBoard>();
    // Must come before the board is generated, which happens at the first GetLeaderboardsData, as
    // the numbers are used there.
    board.leaderboards.Apply(tuning);
    // Titles stay clear of the close button at their right (x 355 and beyond).
    Label(e, "LeaderboardTitle", root, "\U0001F3C6 LEADERBOARD", FitFontSize("\U0001F3C6 LEADERBOARD", 84, 680),
          {690, 120}, {0, 800});
    // Five rows are all that fit: they sit at 620, 505, 390, 275 and 160, each 100 high with 15
    // between. A sixth at 45 would run into the dots at 0. A smaller total gives fewer rows and
    // leaves the space below them free.
    for (int k = 0; k < tuning.totalTopPlayers && k < 5; ++k)
        board.LeaderBoardsTopPlayers.emplace_back(
            &Row(e, "TopPlayerRow_" + std::to_string(k), root, 620.0f - 115.0f * k, {0.25f, 0.22f, 0.40f, 1}));
    Label(e, "LeaderboardGap", root, "\u2022 \u2022 \u2022", 60, {400, 80}, {0, 0});
    // This block has six rows whatever the tuning says, from -110 down to -685.
    for (int k = 0; k < 6; ++k) {
        // The player's row (third of the block once sorted) stands out.
        const eng::Color tint = k == 2 ? eng::Color{0.30f, 0.55f, 0.35f, 1} : eng::Color{0.18f, 0.22f, 0.34f, 1};
        board.LeaderBoardsPlayers.emplace_back(&Row(e, "PlayerRow_" + std::to_string(k), root, -110.0f - 115.0f * k, tint));
    }
    CloseButton(e, "LeaderboardCloseButton", root, ui, UIType::Leaderboards);
    // Switched off only after everything is attached; from here on the UI service decides when it
    // shows.
    root.SetActive(false);

    // [SECTION] Name entry
    Object& entry = Screen(e, "NameInputScreen", ui, UIType::NameInput);
    auto& input = entry.AddComponent<NameInput>();
    input.uiService = ui.uiService;
    input.toastManager = ui.toasts;
    Label(e, "NameInputTitle", entry, "ENTER YOUR NAME", FitFontSize("ENTER YOUR NAME", 76, 680), {690, 120}, {0, 300});
    Object& fieldObject = Node(e, "NameInputField", entry, {800, 130}, {0, 120});
    AddImage(fieldObject, "input_panel", eng::ImageShape::RoundedPanel, {0.9f, 0.92f, 1.0f, 1}, true);
    eng::Text& typed = Label(e, "Text", fieldObject, "", 56, {760, 130}, {0, 0}, eng::TextAnchor::MiddleLeft,
                             {0.1f, 0.1f, 0.15f, 1});
    auto& field = fieldObject.AddComponent<eng::InputField>();
    // Stops the typing at the longest name PlayerName allows. SaveName still checks the text,
    // since length is not the only rule.
    field.characterLimit = static_cast<int>(PlayerName::kMaxLength);
    field.textComponent = &typed;
    input.inputField = &field;
    // Submitting from the field and pressing OK both end in SaveName, so the same checks hold for
    // either way.
    field.onSubmit.AddListener(&input, [n = eng::WeakRef<NameInput>(&input)](const std::string& text) {
        if (NameInput* x = n.get()) x->SaveName(text);
    });
    auto& submit = MakeButton(e, "NameSubmitButton", entry, "OK", {420, 150}, {0, -80}, {0.30f, 0.70f, 0.35f, 1});
    // The text is read at the click, not when the listener is made; a field that is gone counts as
    // no text.
    submit.onClick.AddListener(&input, [n = eng::WeakRef<NameInput>(&input), f = eng::WeakRef<eng::InputField>(&field)] {
        if (NameInput* x = n.get()) x->SaveName(f ? f->text() : std::string());
    });
    // Not made with CloseButton: this one goes through NameInput::Close, which also takes the
    // focus from the field, and it sits at the height of this screen's title, 300 instead of 800.
    auto& close = MakeButton(e, "NameCloseButton", entry, "\u2715", {130, 130}, {420, 300}, {0.85f, 0.3f, 0.3f, 1});
    close.onClick.AddListener(&input, [n = eng::WeakRef<NameInput>(&input)] {
        if (NameInput* x = n.get()) x->Close();
    });
    entry.SetActive(false);
    return board;
}

// `button` needs an eng::Button of its own by the time the component's Awake runs, because Awake
// looks for it on the same object and adds no listener when there is none. The "Best: 0" caption
// stands until OnEnable finds a stored score.
LeaderBoardButton& MakeLeaderBoardButton(eng::Engine& e, eng::Object& button, const SceneUI& ui) {
    auto& b = button.AddComponent<LeaderBoardButton>();
    b.uiService = ui.uiService;
    b.toastManager = ui.toasts;
    // Inside the button's lower edge, as the wheel's countdown sits in its button (the
    // links row is at the foot of the screen: below the button it was cut off).
    b.bestScoreText = &Label(e, "LeaderboardBestScore", button, "Best: 0", 26, {300, 32}, {0, -58},
                             eng::TextAnchor::MiddleCenter, kInk);
    return b;
}
