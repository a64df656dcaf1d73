#include "app/design_data_checks.h"

#include "platform/core/design_data.h"
#include "upgrades/upgrade_data_files.h"

namespace app {

void RegisterDesignDataChecks() {
    eng::DesignData::AddCheck("upgrades", [] { UpgradeDataFiles::LoadUpgrades(); });
    eng::DesignData::AddCheck("cards", [] { UpgradeDataFiles::LoadCards(); });
}

bool CheckDesignData(std::ostream& err) {
    RegisterDesignDataChecks();
    const auto failures = eng::DesignData::CheckAll();
    for (const auto& f : failures) err << "tarnwick: bad design data: " << f << "\n";
    if (!failures.empty()) err << "tarnwick: the game does not start until the design data is fixed\n";
    return failures.empty();
}

}  // namespace app
