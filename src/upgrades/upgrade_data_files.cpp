/*
 * Turns the two JSON design files into vectors of upgrade and card records. Each loader walks one
 * array at the root of its file, and both pass their levels through ReadLevels, ReadLevel,
 * ReadEffect and Area, so a level has the same form in either file. Optional fields fall back to
 * the value the record was constructed with. Errors leave as exceptions, so a caller gets the
 * complete list or nothing.
 */
#include "upgrades/upgrade_data_files.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <string_view>
#include <utility>

#include "platform/core/design_data.h"

namespace {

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
// The strings are the exact spelling the design files must use, "Legendry" included; changing one
// here makes files with the old spelling fail to load.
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

// [SECTION] Reading

using eng::DataNode;

// The kind of the value picks the reading: a number is the enumeration's raw value and bypasses
// kAreas, a list is combined, and anything else must be a single name.
EffectArea Area(const DataNode& v) {
    if (v.IsInteger()) return static_cast<EffectArea>(v.Int());
    if (v.IsArray()) {
        EffectArea all = EffectArea::None;
        // An empty list leaves None. A combined area is later compared as a whole by
        // GetCertainEffectsTillLevel.
        for (const DataNode& item : v.Items()) all = all | item.Member(kAreas);
        return all;
    }
    return v.Member(kAreas);
}

Effect ReadEffect(const DataNode& v) {
    Effect e;
    e.effectArea = Area(v.Field("effectArea"));
    e.effectType = v.Field("effectType").Member(kTypes);
    e.amount = v.Field("amount").Float();
    return e;
}

UpgradeLevel ReadLevel(const DataNode& v) {
    UpgradeLevel level;
    if (auto c = v.Optional("UsedCurrency")) level.UsedCurrency = c->Member(kCurrencies);
    level.price = v.IntOr("price", level.price);
    if (auto r = v.Optional("cardRarityLevel")) level.cardRarityLevel = r->Member(kRarities);
    // File order is kept because it matters later: effects are applied in sequence, and the
    // upgrade button shows the first one.
    for (const DataNode& e : v.Field("effects").Items()) level.effects.push_back(ReadEffect(e));
    return level;
}

// The key is a parameter because upgrades call their list "Levels" and cards "upgradeLevels". An
// empty list is returned as it is; whether that is allowed is up to the caller.
std::vector<UpgradeLevel> ReadLevels(const DataNode& obj, const char* key) {
    std::vector<UpgradeLevel> out;
    for (const DataNode& l : obj.Field(key).Items()) out.push_back(ReadLevel(l));
    return out;
}

}  // namespace

std::string UpgradeDataFiles::UpgradesPath() { return eng::DesignData::PathOf("upgrades.json"); }

std::string UpgradeDataFiles::CardsPath() { return eng::DesignData::PathOf("cards.json"); }

std::vector<UpgradeDataObject> UpgradeDataFiles::LoadUpgrades(const std::string& path) {
    // A named local keeps the file alive through the loop; a temporary inside the range expression
    // could be destroyed before the first pass.
    const eng::DataFile file = eng::DataFile::Load(path);
    std::vector<UpgradeDataObject> out;
    for (const DataNode& v : file.root().Field("upgrades").Items()) {
        UpgradeDataObject u;
        u.title = v.Field("title").Text();
        u.icon = v.TextOr("icon", u.icon);
        // Stored levels refer to this number as "id@level". If it changes in the design file, the
        // player's stored text no longer finds its register and is dropped at the next repair.
        u.id = v.Field("id").Int();
        u.Levels = ReadLevels(v, "Levels");
        // Every upgrade needs a level: the upgrade button shows the next one.
        if (u.Levels.empty()) v.Field("Levels").Fail("an upgrade needs at least one level");
        out.push_back(std::move(u));
    }
    return out;
}

std::vector<CardDataObject> UpgradeDataFiles::LoadCards(const std::string& path) {
    const eng::DataFile file = eng::DataFile::Load(path);
    std::vector<CardDataObject> out;
    for (const DataNode& v : file.root().Field("cards").Items()) {
        CardDataObject c;
        c.title = v.Field("title").Text();
        // Unlike LoadUpgrades, an empty level list is accepted here.
        c.upgradeLevels = ReadLevels(v, "upgradeLevels");
        out.push_back(std::move(c));
    }
    return out;
}
