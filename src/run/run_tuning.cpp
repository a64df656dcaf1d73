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

UpgradableValue& Field(StateManager& run, size_t i) { return run.GetUpgradableValues().at(i).get(); }

}  // namespace

float& RunTuning::Value(std::string_view name) { return values[IndexOf(name)]; }
float RunTuning::Value(std::string_view name) const { return values[IndexOf(name)]; }

void RunTuning::ApplyTo(StateManager& run) const {
    run.CurrentLevel = CurrentLevel;
    run.LevelProgressGainInPercent = LevelProgressGainInPercent;
    run.LevelProgressDifficulty = LevelProgressDifficulty;
    run.RewardGemAmounts = RewardGemAmounts;
    run.CoinMultiplier = CoinMultiplier;
    run.ShieldPartCount = ShieldPartCount;
    run.HP = HP;
    run.Shield = Shield;
    for (size_t i = 0; i < values.size(); ++i) {
        UpgradableValue& v = Field(run, i);
        v.value = v.baseValue = v.finalValue = values[i];
    }
}

std::string RunTuning::DefaultPath() { return eng::DesignData::PathOf("run.json"); }

RunTuning RunTuning::Load(const std::string& path) {
    const eng::DataFile file = eng::DataFile::Load(path);
    const eng::DataNode root = file.root();
    root.OnlyKeys({"CurrentLevel", "LevelProgressGainInPercent", "LevelProgressDifficulty", "RewardGemAmounts",
                   "CoinMultiplier", "ShieldPartCount", "HP", "Shield", "values"});
    RunTuning t;
    const eng::DataNode level = root.Field("CurrentLevel");
    const eng::DataNode difficulty = root.Field("LevelProgressDifficulty");
    t.CurrentLevel = level.Int();
    // The progress per coin divides by both: a 0 would turn it into no number.
    if (t.CurrentLevel < 1) level.Fail("must be at least 1 (the level progress divides by it)");
    t.LevelProgressDifficulty = difficulty.Float();
    if (!(t.LevelProgressDifficulty > 0.0f)) difficulty.Fail("must be above 0 (the level progress divides by it)");
    t.LevelProgressGainInPercent = root.Field("LevelProgressGainInPercent").Float(0.0f);
    t.RewardGemAmounts = root.Field("RewardGemAmounts").Int(0);
    t.CoinMultiplier = root.Field("CoinMultiplier").Int(0);
    t.ShieldPartCount = root.Field("ShieldPartCount").Int(1);
    const eng::DataNode values = root.Field("values");
    for (const std::string& key : values.Keys())
        if (std::find(kValueNames.begin(), kValueNames.end(), key) == kValueNames.end())
            values.Field(key).Fail("no upgradable value has this name");
    for (size_t i = 0; i < kValueNames.size(); ++i) t.values[i] = values.Field(kValueNames[i]).Float();
    t.HP = root.Field("HP").Float(0.0f, t.Value("MaxHP"));
    t.Shield = root.Field("Shield").Float(0.0f, t.Value("MaxShield"));
    return t;
}
