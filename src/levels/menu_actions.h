#pragma once
// The after-load actions the menu's controls hand to the backpack: each runs once,
// when the level manager has accepted the load.
#include <functional>
#include <string>

#include "platform/core/weak_ref.h"

class ToastSystem;

namespace MenuActions {

// Clears the saved run through the run's saved-run keeper (RunSavedGame). With none
// registered in this scene, the stored switch "SavedGame" is turned off instead, so
// a stale record is never offered or resumed.
void ClearSavedRun();
// Writes the stored request "EndlessMode" = true: the next level scene is an endless run.
void RequestEndless();

// The actions as the controls hand them over.
std::function<void()> ClearSavedRunAction();
std::function<void()> EndlessRunAction();  // clears the saved run, then requests endless

// Plays the sound effect `name` when the game has its sound service.
void PlaySound(const char* name);

// Pushes `text` to the toast system `cached` names, looking the scene's up (and
// remembering it) when it is unset or leaving; without one the text goes to the log,
// prefixed by `who`.
void Toast(eng::WeakRef<ToastSystem>& cached, const std::string& text, const std::string& who);

}  // namespace MenuActions
