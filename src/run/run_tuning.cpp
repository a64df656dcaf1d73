/*
 * Turns the run's JSON file into a checked set of starting numbers and copies them onto a
 * StateManager. Names are resolved while loading or looking up; ApplyTo then pairs values with the
 * run's fields purely by position.
 */
#include "run/run_tuning.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/design_data.h"
#include "run/state_manager.h"

namespace {

size_t IndexOf(std::string_view name) {
    for (size_t i = 0; i < RunTuning::kValueNames.size(); ++i)
        if (RunTuning::kValueNames[i] == name) return i;
    throw std::invalid_argument("no upgradable value is named '" + std::string(name) + "'");
}

// Index 2 is "Armor" in kValueNames and must be Armor in the run's list too; reordering just one
// of them silently swaps values.
UpgradableValue& Field(StateManager& run, size_t i) { return run.GetUpgradableValues().at(i).get(); }

}  // namespace

float& RunTuning::Value(std::string_view name) { return values[IndexOf(name)]; }
float RunTuning::Value(std::string_view name) const { return values[IndexOf(name)]; }

// PickupRadius is not copied here.
void RunTuning::ApplyTo(StateManager& run) const {
    run.CoinMultiplier = CoinMultiplier;
    run.ShieldPartCount = ShieldPartCount;
    for (size_t i = 0; i < values.size(); ++i) {
        UpgradableValue& v = Field(run, i);
        // Overwrites finalValue too, so upgrades already calculated into it are lost.
        v.value = v.baseValue = v.finalValue = values[i];
    }
}

std::string RunTuning::DefaultPath() { return eng::DesignData::PathOf("run.json"); }

RunTuning RunTuning::Load(const std::string& path) {
    const eng::DataFile file = eng::DataFile::Load(path);
    const eng::DataNode root = file.root();
    root.OnlyKeys({"CoinMultiplier", "ShieldPartCount", "PickupRadius", "values"});
    RunTuning t;
    t.CoinMultiplier = root.Field("CoinMultiplier").Int(0);
    // The minimum of 1 keeps ShieldSegmentSize from dividing by zero.
    t.ShieldPartCount = root.Field("ShieldPartCount").Int(1);
    t.PickupRadius = root.Field("PickupRadius").Float(0.1f);
    const eng::DataNode values = root.Field("values");
    // Runs before the values are read, so a misspelt key is reported itself, not as a missing
    // field.
    for (const std::string& key : values.Keys())
        if (std::find(kValueNames.begin(), kValueNames.end(), key) == kValueNames.end())
            values.Field(key).Fail("no upgradable value has this name");
    for (size_t i = 0; i < kValueNames.size(); ++i) t.values[i] = values.Field(kValueNames[i]).Float();
    return t;
}
