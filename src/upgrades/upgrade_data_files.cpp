#include "upgrades/upgrade_data_files.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <fstream>
#include <string_view>
#include <utility>

#include "platform/core/settings.h"

namespace {

using nlohmann::json;

// [SECTION] Member names

constexpr std::array<std::pair<std::string_view, EffectArea>, 19> kAreas{{
    {"None", EffectArea::None},
    {"Damage", EffectArea::Damage},
    {"Luck", EffectArea::Luck},
    {"Speed", EffectArea::Speed},
    {"FireSpeed", EffectArea::FireSpeed},
    {"HPRestore", EffectArea::HPRestore},
    {"Armor", EffectArea::Armor},
    {"Shield", EffectArea::Shield},
    {"ShieldProtectionAtOnce", EffectArea::ShieldProtectionAtOnce},
    {"ShieldRegainDelay", EffectArea::ShieldRegainDelay},
    {"PickupRange", EffectArea::PickupRange},
    {"BoostSpeed", EffectArea::BoostSpeed},
    {"BoostSpeedRechargeTime", EffectArea::BoostSpeedRechargeTime},
    {"BoostSpeedTime", EffectArea::BoostSpeedTime},
    {"CritDamage", EffectArea::CritDamage},
    {"CritChance", EffectArea::CritChance},
    {"HP", EffectArea::HP},
    {"ShieldRegainFactor", EffectArea::ShieldRegainFactor},
    {"Range", EffectArea::Range},
}};
constexpr std::array<std::pair<std::string_view, EffectType>, 4> kTypes{{
    {"IncreaseByAmount", EffectType::IncreaseByAmount},
    {"DecreaseByAmount", EffectType::DecreaseByAmount},
    {"IncreaseByPercentage", EffectType::IncreaseByPercentage},
    {"DecreaseByPercentage", EffectType::DecreaseByPercentage},
}};
constexpr std::array<std::pair<std::string_view, CardRarityLevel>, 4> kRarities{{
    {"Common", CardRarityLevel::Common},
    {"Rare", CardRarityLevel::Rare},
    {"Epic", CardRarityLevel::Epic},
    {"Legendry", CardRarityLevel::Legendry},
}};
constexpr std::array<std::pair<std::string_view, UsedCurrencyType>, 2> kCurrencies{{
    {"MainGameCurrency", UsedCurrencyType::MainGameCurrency},
    {"RewardAds", UsedCurrencyType::RewardAds},
}};

// [SECTION] Reading with a path for messages

class Reader {
public:
    explicit Reader(std::string file) : file_(std::move(file)) {}

    [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
        throw DesignDataError(file_ + ": " + where + ": " + what);
    }

    const json& Field(const json& obj, const std::string& where, const char* key) const {
        if (!obj.is_object()) Fail(where, "expected an object");
        auto it = obj.find(key);
        if (it == obj.end()) Fail(where, std::string("missing field \"") + key + "\"");
        return *it;
    }
    const json* Optional(const json& obj, const char* key) const {
        auto it = obj.find(key);
        return it == obj.end() ? nullptr : &*it;
    }
    std::string Text(const json& v, const std::string& where) const {
        if (!v.is_string()) Fail(where, "expected a text");
        return v.get<std::string>();
    }
    int32_t Int(const json& v, const std::string& where) const {
        if (!v.is_number_integer()) Fail(where, "expected an integer");
        // An unsigned number above the signed range would wrap when read as signed.
        if (v.is_number_unsigned() ? v.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX)
                                   : (v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX))
            Fail(where, "out of the 32-bit range");
        return static_cast<int32_t>(v.get<int64_t>());
    }
    float Float(const json& v, const std::string& where) const {
        if (!v.is_number()) Fail(where, "expected a number");
        return v.get<float>();
    }
    const json& Array(const json& v, const std::string& where) const {
        if (!v.is_array()) Fail(where, "expected a list");
        return v;
    }
    template <class E, size_t N>
    E Member(const json& v, const std::string& where, const std::array<std::pair<std::string_view, E>, N>& names) const {
        const std::string name = Text(v, where);
        for (const auto& [n, e] : names)
            if (n == name) return e;
        Fail(where, "unknown member \"" + name + "\"");
    }

    EffectArea Area(const json& v, const std::string& where) const {
        if (v.is_number_integer()) return static_cast<EffectArea>(Int(v, where));
        if (v.is_array()) {
            EffectArea all = EffectArea::None;
            for (size_t i = 0; i < v.size(); ++i) all = all | Member(v[i], where + "[" + std::to_string(i) + "]", kAreas);
            return all;
        }
        return Member(v, where, kAreas);
    }

    Effect ReadEffect(const json& v, const std::string& where) const {
        Effect e;
        e.effectArea = Area(Field(v, where, "effectArea"), where + ".effectArea");
        e.effectType = Member(Field(v, where, "effectType"), where + ".effectType", kTypes);
        e.amount = Float(Field(v, where, "amount"), where + ".amount");
        return e;
    }

    UpgradeLevel ReadLevel(const json& v, const std::string& where) const {
        UpgradeLevel level;
        if (!v.is_object()) Fail(where, "expected an object");
        if (const json* c = Optional(v, "UsedCurrency")) level.UsedCurrency = Member(*c, where + ".UsedCurrency", kCurrencies);
        if (const json* p = Optional(v, "price")) level.price = Int(*p, where + ".price");
        if (const json* r = Optional(v, "cardRarityLevel"))
            level.cardRarityLevel = Member(*r, where + ".cardRarityLevel", kRarities);
        const std::string at = where + ".effects";
        const json& effects = Array(Field(v, where, "effects"), at);
        for (size_t i = 0; i < effects.size(); ++i) level.effects.push_back(ReadEffect(effects[i], at + "[" + std::to_string(i) + "]"));
        return level;
    }

    std::vector<UpgradeLevel> ReadLevels(const json& obj, const std::string& where, const char* key) const {
        const std::string at = where + "." + key;
        const json& levels = Array(Field(obj, where, key), at);
        std::vector<UpgradeLevel> out;
        for (size_t i = 0; i < levels.size(); ++i) out.push_back(ReadLevel(levels[i], at + "[" + std::to_string(i) + "]"));
        return out;
    }

    const json& Top(const json& root, const char* key) const { return Array(Field(root, "(top)", key), key); }

private:
    std::string file_;
};

json ParseFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw DesignDataError(path + ": cannot open the design data file");
    try {
        return json::parse(in);
    } catch (const json::parse_error& e) {
        throw DesignDataError(path + ": not valid JSON: " + e.what());
    }
}

}  // namespace

std::string UpgradeDataFiles::UpgradesPath() { return eng::Settings::Global().AssetsDir() + "/upgrades.json"; }

std::string UpgradeDataFiles::CardsPath() { return eng::Settings::Global().AssetsDir() + "/cards.json"; }

std::vector<UpgradeDataObject> UpgradeDataFiles::LoadUpgrades(const std::string& path) {
    const json root = ParseFile(path);
    const Reader r(path);
    const json& list = r.Top(root, "upgrades");
    std::vector<UpgradeDataObject> out;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = "upgrades[" + std::to_string(i) + "]";
        const json& v = list[i];
        UpgradeDataObject u;
        u.title = r.Text(r.Field(v, where, "title"), where + ".title");
        if (const json* icon = r.Optional(v, "icon")) u.icon = r.Text(*icon, where + ".icon");
        u.id = r.Int(r.Field(v, where, "id"), where + ".id");
        u.Levels = r.ReadLevels(v, where, "Levels");
        // Every upgrade needs a level: the upgrade button shows the next one.
        if (u.Levels.empty()) r.Fail(where + ".Levels", "an upgrade needs at least one level");
        out.push_back(std::move(u));
    }
    return out;
}

std::vector<CardDataObject> UpgradeDataFiles::LoadCards(const std::string& path) {
    const json root = ParseFile(path);
    const Reader r(path);
    const json& list = r.Top(root, "cards");
    std::vector<CardDataObject> out;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = "cards[" + std::to_string(i) + "]";
        CardDataObject c;
        c.title = r.Text(r.Field(list[i], where, "title"), where + ".title");
        c.upgradeLevels = r.ReadLevels(list[i], where, "upgradeLevels");
        out.push_back(std::move(c));
    }
    return out;
}
