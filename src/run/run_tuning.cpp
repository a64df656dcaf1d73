#include "run/run_tuning.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>

#include "platform/core/settings.h"
#include "run/state_manager.h"
#include "upgrades/upgrade_data_files.h"

namespace {

using nlohmann::json;

size_t IndexOf(std::string_view name) {
    for (size_t i = 0; i < RunTuning::kValueNames.size(); ++i)
        if (RunTuning::kValueNames[i] == name) return i;
    throw std::invalid_argument("no upgradable value is named '" + std::string(name) + "'");
}

UpgradableValue& Field(StateManager& run, size_t i) {
    return run.GetUpgradableValues().at(i).get();
}

class Reader {
public:
    explicit Reader(std::string file) : file_(std::move(file)) {}
    [[noreturn]] void Fail(const std::string& field, const std::string& what) const {
        throw DesignDataError(file_, {}, {}, field, what);
    }
    const json& Get(const json& obj, const std::string& where, const char* key) const {
        auto it = obj.find(key);
        if (it == obj.end()) Fail(where.empty() ? key : where + "." + key, "missing field");
        return *it;
    }
    int Int(const json& v, const std::string& field) const {
        if (!v.is_number_integer()) Fail(field, "expected a whole number");
        if (v.is_number_unsigned() ? v.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX)
                                   : (v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX))
            Fail(field, "out of the 32-bit range");
        return static_cast<int>(v.get<int64_t>());
    }
    float Float(const json& v, const std::string& field) const {
        if (!v.is_number()) Fail(field, "expected a number");
        double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > 3.0e38) Fail(field, "out of the float range");
        return static_cast<float>(d);
    }
    void OnlyKnown(const json& obj, const std::string& where, std::initializer_list<std::string_view> known) const {
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            bool ok = false;
            for (std::string_view k : known) ok = ok || k == it.key();
            if (!ok) Fail(where.empty() ? it.key() : where + "." + it.key(), "unknown field");
        }
    }

private:
    std::string file_;
};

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

std::string RunTuning::DefaultPath() { return eng::Settings::Global().AssetsDir() + "/run.json"; }

RunTuning RunTuning::Load(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw DesignDataError(path, "cannot open the design data file");
    json root;
    try {
        root = json::parse(in);
    } catch (const json::parse_error& e) {
        throw DesignDataError(path, std::string("not valid JSON: ") + e.what());
    }
    const Reader r(path);
    if (!root.is_object()) r.Fail("(top)", "expected an object");
    r.OnlyKnown(root, "", {"CurrentLevel", "LevelProgressGainInPercent", "LevelProgressDifficulty", "RewardGemAmounts",
                           "CoinMultiplier", "ShieldPartCount", "HP", "Shield", "values"});
    RunTuning t;
    t.CurrentLevel = r.Int(r.Get(root, "", "CurrentLevel"), "CurrentLevel");
    t.LevelProgressGainInPercent = r.Float(r.Get(root, "", "LevelProgressGainInPercent"), "LevelProgressGainInPercent");
    t.LevelProgressDifficulty = r.Float(r.Get(root, "", "LevelProgressDifficulty"), "LevelProgressDifficulty");
    t.RewardGemAmounts = r.Int(r.Get(root, "", "RewardGemAmounts"), "RewardGemAmounts");
    t.CoinMultiplier = r.Int(r.Get(root, "", "CoinMultiplier"), "CoinMultiplier");
    t.ShieldPartCount = r.Int(r.Get(root, "", "ShieldPartCount"), "ShieldPartCount");
    t.HP = r.Float(r.Get(root, "", "HP"), "HP");
    t.Shield = r.Float(r.Get(root, "", "Shield"), "Shield");
    const json& values = r.Get(root, "", "values");
    if (!values.is_object()) r.Fail("values", "expected an object of the upgradable values by name");
    for (auto it = values.begin(); it != values.end(); ++it) {
        bool known = false;
        for (std::string_view n : kValueNames) known = known || n == it.key();
        if (!known) r.Fail("values." + it.key(), "unknown upgradable value");
    }
    for (size_t i = 0; i < kValueNames.size(); ++i) {
        std::string name(kValueNames[i]);
        t.values[i] = r.Float(r.Get(values, "values", name.c_str()), "values." + name);
    }
    // The progress per coin divides by both: a 0 would turn it into no number.
    if (t.CurrentLevel < 1) r.Fail("CurrentLevel", "must be at least 1 (the level progress divides by it)");
    if (!(t.LevelProgressDifficulty > 0.0f))
        r.Fail("LevelProgressDifficulty", "must be above 0 (the level progress divides by it)");
    if (t.ShieldPartCount < 1) r.Fail("ShieldPartCount", "must be at least 1");
    if (t.HP < 0.0f || t.HP > t.Value("MaxHP")) r.Fail("HP", "must lie between 0 and values.MaxHP");
    if (t.Shield < 0.0f || t.Shield > t.Value("MaxShield")) r.Fail("Shield", "must lie between 0 and values.MaxShield");
    return t;
}
