#pragma once
// The registry of permanent upgrades bought between runs: one register per upgrade
// (its design data and the number of its levels bought), stored under
// `CharacterUpgrade` as "id@level" texts joined by "&" (0@3&1@0&2@1). One for the
// whole app: the first instance wins and survives scene loads.
//
// It is the run's source of bought levels: UpgradableValue::Reset asks it (through
// SavedUpgradeSource) for every value's starting number, so a level bought in the
// menu raises the next run's starting values.
//
// A damaged stored text (not "id@level", an id without a register, a level outside
// the upgrade's levels, an id twice) is reported once, in one error line, when the
// registry reads its store; what can be read is kept (a level past the last counts
// as the last) and the stored form is written again whole.
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/single_instance.h"
#include "platform/core/weak_ref.h"
#include "upgrades/saved_upgrade_source.h"
#include "upgrades/upgrade_register.h"

class StorageService;

class UpgradeManager : public eng::Behaviour,
                       public eng::SingleInstance<UpgradeManager>,
                       public SavedUpgradeSource {
public:
    eng::WeakRef<StorageService> Memory;  // StorageService::Instance() at the start
    std::vector<UpgradeRegister> Upgrades;  // in scene order (the data file's order)

    // The first register with that id, or nullptr.
    UpgradeRegister* GetRegister(int Id);
    // Restores currentLevel of every stored register (and repairs a damaged store).
    void UpdateDataFromMemory();
    // Writes the stored form of every register, in list order. Throws when the
    // store refuses the write (inside a group, the group fails with it).
    void SaveDataToMemory();
    // `baseValue` changed by every bought level's effects on exactly `effect`, register
    // by register in list order, level by level, each level's effects in order.
    float GetSavedUpgradedValue(EffectArea effect, float baseValue) const override;

    // "id@level" texts of `registers`, in order.
    static std::vector<std::string> StoredTexts(const std::vector<UpgradeRegister>& registers);
    // Registers at level 0 for the upgrades' design data.
    static std::vector<UpgradeRegister> RegistersFor(const std::vector<UpgradeDataObject>& upgrades);
    // The registry's object with the upgrades of data/upgrades.json (or `upgrades`).
    static UpgradeManager& Create(eng::Engine& engine);
    static UpgradeManager& Create(eng::Engine& engine, const std::vector<UpgradeDataObject>& upgrades);

protected:
    void Awake() override;
    void Start() override;

private:
    StorageService* Storage();
};
