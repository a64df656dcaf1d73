#pragma once
// The saved run as the run and the level manager reach it (RunSavedGame): each call
// makes a fresh GameData over the storage service. One for as long as the app runs
// (made in the start-up scene, first instance wins, survives scene loads), so the
// menu (the level manager's endless start) and every level scene find it.
//
// A save or a clear that the store refuses is logged and the game goes on: a failed
// save must not keep the wave's end from freezing time. Inside a caller's group
// (the run's win or final loss) a failed clear is passed on, so the caller's whole
// group is abandoned and nothing of it lands.
#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/single_instance.h"
#include "run/run_neighbours.h"

class SavedGameService : public eng::Behaviour, public RunSavedGame, public eng::SingleInstance<SavedGameService> {
public:
    static SavedGameService& Create(eng::Engine& engine);

    void Awake() override;

    bool IsGameSaved() override;
    void SaveCurrentGame(StateManager& run) override;
    // Loads the record into the run when it fits this level (GameData::LoadSavedGame)
    // and always ends the level manager's resume request: it is used up by this start.
    void LoadSavedGame(StateManager& run) override;
    void ResetSavedData() override;
};
