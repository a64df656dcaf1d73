#pragma once
// The after-load actions the menu's controls hand to the backpack: each runs once,
// when the level manager has accepted the load.
#include <functional>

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

}  // namespace MenuActions
