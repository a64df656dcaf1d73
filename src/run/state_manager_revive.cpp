// The revive offer and the revive itself.
#include "run/state_manager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <exception>
#include <optional>

#include "audio/sfx_service.h"
#include "persistence/storage_service.h"
#include "persistence/string_extensions.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "run/game_event_log.h"
#include "run/state_manager_stored.h"

using namespace state_manager_detail;

// [SECTION] Revive

void StateManager::ReviveFunc() {
    switch (reviveState) {
        case ReviveState::Canceled:
            // FinalLose puts the state back to NotStarted, so the next frame does not come here
            // again.
            FinalLose();
            break;
        case ReviveState::Revive:
            StartRoutine(Revive());
            // Without this the next frame would start a second revive. From here HeroIsDown() no
            // longer holds off hits, coins and gems.
            reviveState = ReviveState::NotStarted;
            break;
        default:
            break;
    }
}

void StateManager::ResetRevive() { reviveState = ReviveState::NotStarted; }

eng::Task<> StateManager::Revive() {
    // Runs at once up to its wait, so reviveState still reads Revive and the save counts.
    WithNeighbour<RunHero>([](RunHero& h) { h.Revive(); });
    // SetHp rather than ChangeHp, which does nothing while gameIsRunning is false, as Lose left
    // it.
    SetHp(MaxHP.finalValue);
    SetShield(MaxShield.finalValue);
    if (RunHud* hud = GetUIManager()) hud->OnRevive();
    // Must come before SaveGame, which returns at once while the game is not running. Lose removed
    // the record, so this save puts one back, with the refilled vitals.
    gameIsRunning = true;
    SaveGame();
    WithNeighbour<RunGuns>([](RunGuns& g) { g.ActiveGuns(true); });
    GameEventLog::Emit("revived", {{"hp", HP}, {"shield", Shield}});
    // The guns are back at once, but the spawners' enemies, stopped by Lose, are activated only
    // after this second.
    co_await eng::WaitForSeconds{1.0f};
    ForEachNeighbour<RunSpawner>([](RunSpawner& s) { s.ActiveEnemies(); });
}
