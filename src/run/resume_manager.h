#pragma once
// The menu's offer to resume an interrupted run: at the first menu start of a launch,
// when a run is saved, the ResumeSavedGame dialog is shown; Resume plays the saved
// level again with its saved run, Cancel discards the record.
//
// Dialog object names (stable, for scripts and tests): "ResumeSavedGameDialog",
// "ResumeSavedGameInfo" (the level and wave), "ResumeSavedGameButton",
// "CancelSavedGameButton".
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/weak_ref.h"

class LevelManager;
class UIService;
struct SceneUI;
namespace eng {
class Text;
}

class ResumeManager : public eng::Behaviour {
public:
    static constexpr float kLoadDelay = 0.1f;

    // Whether the menu's first start in `engine` (a launch) has passed: the offer is
    // made at most once per launch.
    static bool Offered(eng::Engine& engine);

    eng::WeakRef<::UIService> UIService;        // the menu's screen switcher
    eng::WeakRef<::LevelManager> LevelManager;  // LevelManager::Instance() when empty
    eng::WeakRef<eng::Text> infoText;           // "DAY 4 - WAVE 3"
    // The number of waves of each day (entry n-1: day n). A record whose wave lies
    // past its day's table, or whose day is none of these, is not offered. Empty: not
    // checked.
    std::vector<int> levelWaveCounts;

    void Start() override;
    // Loads the saved level as a resumed run. A load the level manager refuses (no
    // trusted time yet) clears the resume request again and shows the dialog once
    // more, so the player can try again once the time has come.
    void OnClickResume();
    // Discards the saved run.
    void OnClickCancel();

private:
    ::LevelManager* Levels();
    void ShowDialog();
};

// Builds the dialog (hidden, registered with the scene's UIService as
// ResumeSavedGame) and the ResumeManager that offers it. Call in the menu scene's
// build, after its other screens, so the dialog lies over them.
ResumeManager& BuildResumeSavedGameDialog(eng::Engine& engine, const SceneUI& ui,
                                          std::vector<int> levelWaveCounts = {});
