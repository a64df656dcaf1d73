#pragma once
// The upgrade panel of the shop: one card per permanent upgrade (an UpgradeUIButton
// named "Upgrade<id>"), two columns, in data order.
#include <vector>

#include "platform/core/engine.h"
#include "upgrades/upgrade_data_object.h"

class UpgradeUIButton;
class ToastSystem;

// Builds the cards under `panel` (inside a scene build).
std::vector<UpgradeUIButton*> BuildUpgradePanel(eng::Engine& engine, eng::Object& panel,
                                                const std::vector<UpgradeDataObject>& upgrades, ToastSystem* toasts);
