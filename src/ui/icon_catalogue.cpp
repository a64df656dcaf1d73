/*
 * Maps a family and key, such as a gun's name, to the path of its SVG icon, as listed in
 * icons.json. Load checks the file's structure and that the icons exist; Check goes further,
 * comparing the keys with the game's content and rasterising every icon. ContentKeys gathers the
 * keys Check is given for guns, cards, upgrades, outfits and pickups, while offers, currencies and
 * HUD bars come from fixed lists. Screens use Game and File, which tolerate missing icons.
 */
#include "ui/icon_catalogue.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "enemies/enemy_data.h"
#include "platform/core/design_data.h"
#include "platform/core/log.h"
#include "platform/render/svg_raster.h"
#include "player/gun_content.h"
#include "shop/outfit_catalogue.h"
#include "upgrades/upgrade_data_files.h"

namespace {

struct FamilyInfo {
    IconFamily family;
    const char* field;
    const char* what;  // an entry of the family, for messages
};
// Load reads the families in this order and accepts no other field besides "_comment". A new
// family needs a row here, or Info falls back to the first row and messages name the wrong family,
// and also a cover call in Check.
constexpr FamilyInfo kFamilies[] = {
    {IconFamily::Gun, "guns", "gun"},         {IconFamily::Card, "cards", "card"},
    {IconFamily::Upgrade, "upgrades", "upgrade"}, {IconFamily::Outfit, "outfits", "outfit"},
    {IconFamily::Pickup, "pickups", "pickup"}, {IconFamily::Offer, "offers", "ad offer"},
    {IconFamily::Currency, "currencies", "currency"}, {IconFamily::Hud, "hud", "HUD bar"},
};

const FamilyInfo& Info(IconFamily family) {
    for (const FamilyInfo& f : kFamilies)
        if (f.family == family) return f;
    return kFamilies[0];
}

template <size_t N>
std::vector<std::string> Keys(const std::array<std::string_view, N>& fixed) {
    return {fixed.begin(), fixed.end()};
}

}  // namespace

std::string IconCatalogue::Path() { return eng::DesignData::PathOf("icons.json"); }

// Problems are reported through Fail on the node concerned, so the message can point at the entry
// in the file.
IconCatalogue IconCatalogue::Load(const std::string& path) {
    const eng::DataFile file = eng::DataFile::Load(path);
    const eng::DataNode root = file.root();
    std::vector<std::string_view> known{"_comment"};
    for (const FamilyInfo& f : kFamilies) known.push_back(f.field);
    // A misspelt family, say "gun" for "guns", is refused here rather than silently ignored.
    for (const std::string& key : root.Keys())
        if (std::find(known.begin(), known.end(), key) == known.end()) root.Field(key).Fail("unknown family");
    // Icons are looked up beside the catalogue: data/icons.json takes its files from data/icons.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path() / "icons";
    IconCatalogue catalogue;
    for (const FamilyInfo& f : kFamilies) {
        const eng::DataNode family = root.Field(f.field);
        for (const std::string& key : family.Keys()) {
            const eng::DataNode entry = family.Field(key);
            const std::string name = entry.NonEmptyText();
            // The comparison is case-sensitive, so "bow.SVG" is refused.
            if (std::filesystem::path(name).extension() != ".svg") entry.Fail("\"" + name + "\": not an .svg file");
            const std::filesystem::path full = folder / name;
            std::error_code ec;
            // With the error code a failed lookup does not throw but counts as no file, and is
            // reported against the entry.
            if (!std::filesystem::is_regular_file(full, ec)) entry.Fail("icons/" + name + ": no such file");
            catalogue.files_[{f.family, key}] = full.string();
        }
    }
    return catalogue;
}

IconCatalogue IconCatalogue::Check(const IconKeys& keys, const std::string& path) {
    IconCatalogue catalogue = Load(path);
    // Read a second time because the catalogue keeps only paths, while the messages below need the
    // nodes.
    const eng::DataFile file = eng::DataFile::Load(path);
    const eng::DataNode root = file.root();
    // Checks both directions: each wanted key must have an icon, and each icon must belong to a
    // wanted key. Removing or renaming content therefore also requires an edit to icons.json.
    auto cover = [&](IconFamily family, const std::vector<std::string>& wanted) {
        const FamilyInfo& f = Info(family);
        const eng::DataNode node = root.Field(f.field);
        const std::set<std::string> want(wanted.begin(), wanted.end());
        for (const std::string& key : wanted)
            if (!node.Has(key)) node.Fail(std::string("no icon for the ") + f.what + " \"" + key + "\"");
        for (const std::string& key : node.Keys())
            if (!want.count(key)) node.Field(key).Fail(std::string("no ") + f.what + " is called \"" + key + "\"");
    };
    cover(IconFamily::Gun, keys.guns);
    cover(IconFamily::Card, keys.cards);
    cover(IconFamily::Upgrade, keys.upgrades);
    cover(IconFamily::Outfit, keys.outfits);
    cover(IconFamily::Pickup, keys.pickups);
    cover(IconFamily::Offer, Keys(kOffers));
    cover(IconFamily::Currency, Keys(kCurrencies));
    cover(IconFamily::Hud, Keys(kHud));
    // Rasterised side by side (librsvg's parsing is most of the start's design data
    // check); the first bad one in the catalogue's order is reported.
    std::vector<std::string> paths;
    for (const auto& entry : catalogue.files_) paths.push_back(entry.second);
    const std::vector<eng::render::SvgResult> results = eng::render::RasterizeSvgs(paths, 48);
    size_t i = 0;
    for (const auto& [id, full] : catalogue.files_) {
        // Results are matched to entries by position, so the index has to advance for good icons
        // too, before the continue.
        const std::string& what = results[i++].error;
        if (what.empty()) continue;
        const std::string name = std::filesystem::path(full).lexically_relative(std::filesystem::path(path).parent_path()).string();
        root.Field(Info(id.first).field).Field(id.second).Fail(name + ": " + what.substr(what.find(": ") + 2));
    }
    return catalogue;
}

// The keys are the content's own names, titles or ids, so they must match icons.json exactly.
// Registry entries without a gun are passed over.
IconKeys IconCatalogue::ContentKeys() {
    IconKeys keys;
    const GunContent guns = GunContent::Load();
    for (const GunRegister& reg : guns.Registry())
        if (reg.gun) keys.guns.push_back(reg.gun->name);
    for (const CardDataObject& card : UpgradeDataFiles::LoadCards()) keys.cards.push_back(card.title);
    for (const UpgradeDataObject& upgrade : UpgradeDataFiles::LoadUpgrades()) keys.upgrades.push_back(upgrade.title);
    const OutfitCatalogue outfits = OutfitCatalogue::Load();
    for (const ShopItemDataObject& item : outfits.items) keys.outfits.push_back(item.name);
    const EnemyContent enemies = EnemyData::Load();
    for (const PickupKind& pickup : enemies.pickups) keys.pickups.push_back(pickup.id);
    return keys;
}

const IconCatalogue& IconCatalogue::Game() {
    // The start-up check has refused bad icons; a folder without them (a tool's own
    // data) shows no icons rather than stopping a screen from being built.
    static const IconCatalogue catalogue = [] {
        // Runs once, on the first call. After a DesignDataError the empty catalogue is kept for
        // the rest of the run and loading is not tried again.
        try {
            return Load();
        } catch (const eng::DesignDataError& e) {
            eng::Log::Warning(std::string("Icons: ") + e.what() + "; screens show no icons");
            return IconCatalogue{};
        }
    }();
    return catalogue;
}

std::string IconCatalogue::File(IconFamily family, const std::string& key) const {
    if (auto it = files_.find({family, key}); it != files_.end()) return it->second;
    // An empty catalogue stays quiet, as Game has already warned about it once; otherwise every
    // lookup would log an error.
    if (!files_.empty()) eng::Log::Errorf("No icon for the {} \"{}\"", Info(family).what, key);
    return {};
}
