#pragma once
// The icon of every gun, card, upgrade, outfit, pickup, ad offer, currency and HUD
// bar: data/icons.json names an SVG file (under data/icons/) per entry, by the
// entry's own key (a gun's or outfit's name, a card's or upgrade's title, a pickup's
// id; fixed keys for offers, currencies and the HUD). The start-up check wants an
// icon for every entry of the content, no icon for an entry that does not exist,
// and every file drawable (rasterised once); a bad file names the family, the entry
// and the SVG file.
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

enum class IconFamily { Gun, Card, Upgrade, Outfit, Pickup, Offer, Currency, Hud };

// The keys of the content entries that need an icon, per family (from the design data).
struct IconKeys {
    std::vector<std::string> guns, cards, upgrades, outfits, pickups;
};

class IconCatalogue {
public:
    // The fixed keys the game's screens ask for.
    static constexpr std::array<std::string_view, 7> kOffers{"DoubleCoins", "RestoreHealth", "ExtraSpin", "Reroll",
                                                             "Revive", "FreeGems", "UnlockLevel"};
    static constexpr std::array<std::string_view, 5> kCurrencies{"coins", "gems", "tokens", "spins", "ads"};
    static constexpr std::array<std::string_view, 4> kHud{"hp", "shield", "xp", "boost"};

    static std::string Path();  // <data>/icons.json
    // Reads the file: every family's entries, each an existing .svg under the
    // file's icons/ folder. Throws eng::DesignDataError.
    static IconCatalogue Load(const std::string& path = Path());
    // Load, then every content entry has an icon, no icon is for an unknown entry,
    // and every picture draws (librsvg). Throws eng::DesignDataError.
    static IconCatalogue Check(const IconKeys& keys, const std::string& path = Path());
    // The keys of the game's own content (guns, cards, upgrades, outfits, pickups).
    static IconKeys ContentKeys();
    // The game's catalogue, read on first use.
    static const IconCatalogue& Game();

    // The icon's SVG file (absolute); empty, with an error logged, for an unknown key
    // (the start-up check makes that a bug, not bad data).
    std::string File(IconFamily family, const std::string& key) const;
    // Every file, for the check.
    const std::map<std::pair<IconFamily, std::string>, std::string>& files() const { return files_; }

private:
    std::map<std::pair<IconFamily, std::string>, std::string> files_;
};

// Shorthand for the game's catalogue.
inline std::string IconFile(IconFamily family, const std::string& key) { return IconCatalogue::Game().File(family, key); }
