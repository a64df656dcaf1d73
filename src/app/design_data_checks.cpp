/*
 * Registers named checks over the design data and runs them together before the game starts. A
 * check returns nothing and drops what it loads, so a loader can report bad data only by throwing.
 * CheckDesignData asks for the data folder first, then registers, runs the checks and prints what
 * failed; its result tells the caller whether to go on.
 */
#include "app/design_data_checks.h"

#include "enemies/enemy_data.h"
#include "leaderboard/leaderboard_data.h"
#include "levels/level_data.h"
#include "platform/core/design_data.h"
#include "player/gun_content.h"
#include "run/run_tuning.h"
#include "shop/outfit_catalogue.h"
#include "ui/icon_catalogue.h"
#include "upgrades/card_manager.h"
#include "upgrades/upgrade_data_files.h"
#include "wheel/wheel_data.h"

namespace app {

// Registering reads no file: the loaders are called inside the lambdas, when a check runs.
void RegisterDesignDataChecks() {
    eng::DesignData::AddCheck("upgrades", [] { UpgradeDataFiles::LoadUpgrades(); });
    eng::DesignData::AddCheck("cards", [] { UpgradeDataFiles::LoadCards(); });
    eng::DesignData::AddCheck("outfits", [] { OutfitCatalogue::Load(); });
    eng::DesignData::AddCheck("enemies", [] { EnemyData::Load(); });
    eng::DesignData::AddCheck("run", [] { RunTuning::Load(); });
    eng::DesignData::AddCheck("card deal", [] { CardDeal::Load(UpgradeDataFiles::CardsPath()); });
    eng::DesignData::AddCheck("guns", [] { GunContent::Load(); });
    eng::DesignData::AddCheck("wheel", [] { WheelData::Load(); });
    eng::DesignData::AddCheck("icons", [] { IconCatalogue::Check(IconCatalogue::ContentKeys()); });
    // Two loads share this check, so a throw from the first leaves the nicknames unread.
    eng::DesignData::AddCheck("leaderboard", [] {
        LeaderboardTuning::Load();
        LeaderBoardsKeys::LoadNicknames();
    });
    eng::DesignData::AddCheck("levels and maps", [] {
        const LevelSceneContent levels = LevelDataFiles::Load();
        const RunTuning run = RunTuning::Load();
        // The starting values come from the run's data, so this rule needs both files loaded
        // together.
        LevelDataFiles::CheckStartingVitals(levels.levels, run.Value("MaxHP"), run.Value("MaxShield"));
        const EnemyContent enemies = EnemyData::Load();
        // Pooled enemies and bosses are looked up separately. Both lookups hold the local
        // `enemies` by reference and must not outlive this call.
        LevelDataFiles::CheckEnemies(
            levels.levels, [&](const std::string& id) { return enemies.FindPooled(id) != nullptr; },
            [&](const std::string& id) { return enemies.FindBoss(id) != nullptr; });
    });
    // Every enemy kind and boss a level names exists in the enemies' data.
    eng::DesignData::AddCheck("level enemies", [] {
        const EnemyContent enemies = EnemyData::Load();
        LevelDataFiles::CheckEnemies(
            LevelDataFiles::LoadLevels(), [&](const std::string& id) { return enemies.FindPooled(id) != nullptr; },
            [&](const std::string& id) { return enemies.FindBoss(id) != nullptr; });
    });
}

bool CheckDesignData(std::ostream& err) {
    // A missing folder throws here, once, rather than as every check's unreadable file.
    eng::DesignData::Folder();
    RegisterDesignDataChecks();
    // Failures are collected rather than stopping at the first, so one start lists them together.
    const auto failures = eng::DesignData::CheckAll();
    for (const auto& f : failures) err << "tarnwick: bad design data: " << f << "\n";
    if (!failures.empty()) err << "tarnwick: the game does not start until the design data is fixed\n";
    return failures.empty();
}

}  // namespace app
