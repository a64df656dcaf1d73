/*
 * Offers a saved run once per launch and carries out the player's answer. Start reads the record,
 * checks its day and wave against the table given by the builder, fills in the info text and opens
 * the dialog. The click handlers then load the level as a resumed run or clear the record.
 * BuildResumeSavedGameDialog creates the manager and the hidden dialog together; showing and
 * hiding go through the UIService by screen type, so the dialog has to be registered there first.
 */
#include "run/resume_manager.h"

#include <exception>
#include <string>
#include <utility>

#include "audio/sfx_service.h"
#include "levels/level_manager.h"
#include "persistence/storage_service.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "run/game_data.h"
#include "run/game_event_log.h"
#include "ui/scene_ui.h"
#include "ui/ui_service.h"
#include "ui/ui_type.h"
#include "ui/widgets.h"

// [SECTION] The offer

namespace {
// Kept by the engine: one launch, one offer.
struct OfferState {
    bool made = false;
};
}  // namespace

// Asking before the first Start gives false, the flag's default, and does not use up the offer.
bool ResumeManager::Offered(eng::Engine& engine) { return engine.Owned<OfferState>().made; }
// [SECTION] The dialog

namespace {

void PlayClick() {
    if (SFXService* sfx = SFXService::Instance()) sfx->Play("Click1");
}

}  // namespace

// [SECTION] The offer

::LevelManager* ResumeManager::Levels() {
    // Looks the manager up only while the reference is empty, then keeps it. The leading :: names
    // the class, which the member of the same name hides inside this class.
    if (!LevelManager) LevelManager = ::LevelManager::Instance();
    return LevelManager.get();
}

void ResumeManager::Start() {
    Levels();
    // The flag is set before the other checks, so a first start without storage or without a saved
    // run uses up the offer too: a run saved later in the same launch is not offered on the return
    // to the menu.
    const bool first = !std::exchange(engine().Owned<OfferState>().made, true);
    StorageService* storage = StorageService::Instance();
    if (!first || !storage) return;
    GameData record;
    if (!record.IsGameSaved(*storage)) return;
    int level = 0, wave = 0;
    try {
        record.LoadGameDataFromMemory(*storage);
        level = record.levelNumber;
        // Zero-based index of the wave to play, one after the stored waveIndex. A waveIndex of 1
        // gives wave 2, which the dialog shows as WAVE 3.
        wave = record.waveIndex + 1;
    } catch (const std::exception& e) {
        // Nothing could be resumed from it (the level scene would discard it): no offer.
        eng::Log::Warningf("ResumeManager: the saved run cannot be read ({}); no resume is offered", e.what());
        return;
    }
    // The level scene would refuse a wave past its table: offering it would promise a
    // run that is never resumed.
    if (!levelWaveCounts.empty()) {
        // Days count from 1 and waves from 0. With a table of {5, 8}, day 2 passes with wave 7 and
        // is refused with wave 8, while day 3 is unknown. The range test comes first because it
        // guards the index on the next line.
        const bool known = level >= 1 && level <= static_cast<int>(levelWaveCounts.size());
        const int waves = known ? levelWaveCounts[static_cast<size_t>(level - 1)] : 0;
        if (!known || wave >= waves) {
            eng::Log::Warningf("ResumeManager: the saved run's {}; no resume is offered",
                               known ? "wave " + std::to_string(wave + 1) + " is past the " + std::to_string(waves) +
                                           " waves of day " + std::to_string(level)
                                     : "day " + std::to_string(level) + " is no day of the game");
            return;
        }
    }
    if (eng::Text* info = infoText.get()) info->text = "DAY " + std::to_string(level) + " - WAVE " + std::to_string(wave + 1);
    // The event carries the zero-based wave, one less than the number in the text.
    GameEventLog::Emit("resume_offered", {{"level", level}, {"wave", wave}});
    ShowDialog();
}

void ResumeManager::ShowDialog() {
    if (::UIService* screens = UIService.get())
        screens->LoadUIByType(UIType::ResumeSavedGame);
    else
        eng::Log::Error("ResumeManager: no UIService to show the resume dialog on");
}

void ResumeManager::OnClickResume() {
    PlayClick();
    if (::UIService* screens = UIService.get()) screens->UnLoadUIByType(UIType::ResumeSavedGame);
    ::LevelManager* levels = Levels();
    // The dialog is already closed here and stays closed; the saved record is left untouched.
    if (!levels) {
        eng::Log::Error("ResumeManager: there is no LevelManager; the saved run cannot be loaded");
        return;
    }
    // Set before the load is requested, so the resume request already stands when the level scene
    // opens.
    levels->SetSavedGame(true);
    if (levels->LoadLevel(LoadLevelType::currentLevel, kLoadDelay)) return;
    // A refused load must not leave the request behind: the next level started from
    // the menu would take this run's record.
    levels->SetSavedGame(false);
    ShowDialog();
}

void ResumeManager::OnClickCancel() {
    PlayClick();
    if (::UIService* screens = UIService.get()) screens->UnLoadUIByType(UIType::ResumeSavedGame);
    StorageService* storage = StorageService::Instance();
    if (!storage) return;
    try {
        GameData().ResetSavedData(*storage);
        // Logged only once the reset has returned. If it throws, the event is skipped and the
        // error is logged instead.
        GameEventLog::Emit("resume_declined");
    } catch (const std::exception& e) {
        eng::Log::Errorf("ResumeManager: the saved run could not be discarded ({})", e.what());
    }
}

// [SECTION] The dialog

namespace {

using eng::Color;
using eng::Object;
using eng::Vector2;

using widgets::Label;
using widgets::Node;

// The dialog's buttons: a "button" panel 340 × 140 with its label in 52.
eng::Button& MakeButton(eng::Engine& e, const std::string& name, Object& parent, const std::string& label, Vector2 pos,
                        Color color) {
    return widgets::MakeButton(e, name, parent, label, {0.5f, 0.5f}, {340, 140}, pos, color, 52.0f);
}

}  // namespace

ResumeManager& BuildResumeSavedGameDialog(eng::Engine& e, const SceneUI& ui, std::vector<int> levelWaveCounts) {
    auto& manager = e.CreateObject("ResumeManager").AddComponent<ResumeManager>();
    manager.UIService = ui.uiService;
    manager.levelWaveCounts = std::move(levelWaveCounts);

    Object& dialog = e.CreateObject("ResumeSavedGameDialog", ui.canvas);
    eng::EnsureRect(dialog).StretchToParent();
    eng::EnsureRect(dialog).SetAnchoredPosition({0, 0});
    // Hidden from the start: the menu opens without it, and ShowDialog is what reveals it.
    dialog.SetActive(false);
    // The scene's UIService must exist by now, since this entry is what links the screen type to
    // the dialog object.
    ui.uiService->TogglableUis.push_back({eng::WeakRef<Object>(&dialog), UIType::ResumeSavedGame});

    // The dim takes the pointer: nothing of the menu under it can be pressed.
    Object& dim = e.CreateObject("ResumeSavedGameDim", &dialog);
    eng::EnsureRect(dim).StretchToParent();
    eng::EnsureRect(dim).SetAnchoredPosition({0, 0});
    auto& dimImage = dim.AddComponent<eng::Image>();
    dimImage.sprite = "overlay_dim";
    dimImage.shape = eng::ImageShape::Rect;
    dimImage.color = {0, 0, 0, 0.65f};

    Object& panel = Node(e, "ResumeSavedGamePanel", dialog, {860, 620}, {0, 0});
    auto& panelImage = panel.AddComponent<eng::Image>();
    panelImage.sprite = "panel";
    panelImage.shape = eng::ImageShape::RoundedPanel;
    panelImage.color = {0.08f, 0.09f, 0.13f, 0.95f};
    Label(e, "ResumeSavedGameTitle", panel, "CONTINUE YOUR RUN?", 64, {800, 110}, {0, 210});
    manager.infoText = &Label(e, "ResumeSavedGameInfo", panel, "", 48, {800, 80}, {0, 80});
    Label(e, "ResumeSavedGameHint", panel, "The wave starts again from its beginning.", 34, {800, 60}, {0, -10});
    // The two buttons are 340 wide with their centres 400 apart, which leaves a gap of 60. Each
    // handler holds the manager weakly and tests it, because button and manager are separate
    // objects and the manager may go first.
    MakeButton(e, "CancelSavedGameButton", panel, "DISCARD", {-200, -190}, {0.35f, 0.37f, 0.45f, 1})
        .onClick.AddListener(&manager, [m = eng::WeakRef<ResumeManager>(&manager)] {
            if (m) m->OnClickCancel();
        });
    MakeButton(e, "ResumeSavedGameButton", panel, "RESUME", {200, -190}, {0.30f, 0.70f, 0.35f, 1})
        .onClick.AddListener(&manager, [m = eng::WeakRef<ResumeManager>(&manager)] {
            if (m) m->OnClickResume();
        });
    return manager;
}
