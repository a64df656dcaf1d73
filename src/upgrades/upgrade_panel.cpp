/*
 * Lays out the shop's upgrade cards in two columns and wires each card's widgets to its
 * UpgradeUIButton. The texts that depend on the player's progress are created empty, since
 * UpgradeUIButton::UpdateUI fills them and picks which of the overlapping parts to show. The
 * returned pointers follow the order of the data; the card objects themselves hang under the
 * panel.
 */
#include "upgrades/upgrade_panel.h"

#include <string>

#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "shop/shop_widgets.h"
#include "ui/toast_system.h"
#include "upgrades/upgrade_ui_button.h"

using namespace shop_ui;
using eng::TextAnchor;

namespace {

constexpr float kCardWidth = 505.0f;
constexpr float kCardHeight = 245.0f;
constexpr float kGap = 12.0f;

}  // namespace

std::vector<UpgradeUIButton*> BuildUpgradePanel(eng::Engine& e, eng::Object& panel,
                                                const std::vector<UpgradeDataObject>& upgrades, ToastSystem* toasts) {
    e.TrackComponentsOfType<UpgradeUIButton>();
    std::vector<UpgradeUIButton*> out;
    for (size_t i = 0; i < upgrades.size(); ++i) {
        const UpgradeDataObject& data = upgrades[i];
        const float col = static_cast<float>(i % 2), row = static_cast<float>(i / 2);
        // Columns sit half a step either side of the panel's centre line, and rows go down from
        // its top. Card 3 is column 1, row 1: x = 0.5 * 517 = 258.5, y = -257.
        const eng::Vector2 pos{(col - 0.5f) * (kCardWidth + kGap), -row * (kCardHeight + kGap)};
        eng::Object& card = Node(e, "Upgrade" + std::to_string(data.id), panel, {0.5f, 1.0f}, {kCardWidth, kCardHeight},
                                 pos, {0.5f, 1.0f});
        AddImage(card, "panel", eng::ImageShape::RoundedPanel, kPanelLight, /*raycast=*/true);
        AddIcon(Node(e, "Icon", card, {1, 0.5f}, {76, 76}, {-56, 18}), "upgrade_icon", IconFile(IconFamily::Upgrade, data.title));
        // Added before UpgradeUIButton, whose Awake looks for a Button on the same object and
        // binds the click to it.
        card.AddComponent<eng::Button>();
        auto& b = card.AddComponent<UpgradeUIButton>();
        b.DataAsset = data;
        b.toastManager = toasts;
        b.TitleText = &Label(e, "Title", card, data.title, 34, {0, 1}, {340, 56}, {24, -14}, TextAnchor::MiddleLeft);
        b.LevelText = &Label(e, "Level", card, "", 30, {1, 1}, {130, 56}, {-20, -14}, TextAnchor::MiddleRight, kGold);
        b.RarityText =
            &Label(e, "Rarity", card, "", 26, {0, 1}, {300, 40}, {24, -70}, TextAnchor::MiddleLeft, {0.7f, 0.75f, 0.9f, 1});
        // The change on the left, what it costs on the right, both on the bottom line.
        eng::Object& change = Node(e, "ChangeValue", card, {0, 0}, {220, 80}, {24, 24});
        b.ChangeValueGameObject = &change;
        b.ChangeValueText = &AddText(change, "", 52, TextAnchor::MiddleLeft, {0.5f, 0.95f, 0.5f, 1});

        eng::Object& price = Node(e, "Price", card, {1, 0}, {230, 70}, {-20, 28});
        b.PricePlate = &AddImage(price, "bar", eng::ImageShape::Bar, kButton);
        // The plate's normal colour, kept so that UpdateUI can hand it over each time it shows
        // whether the price can be paid.
        b.PricePlateColor = kButton;
        b.PriceGameObject = &price;
        eng::Object& gem = Node(e, "GemIcon", price, {0, 0.5f}, {46, 46}, {16, 0});
        AddIcon(gem, "gem", IconFile(IconFamily::Currency, "gems"));
        b.GemIcon = &gem;
        // Shares its place with the gem icon; UpdateUI shows one of the two, depending on the
        // currency of the next level.
        eng::Object& ad = Node(e, "AdIcon", price, {0, 0.5f}, {46, 46}, {16, 0});
        AddIcon(ad, "ad", IconFile(IconFamily::Currency, "ads"));
        b.AdIcon = &ad;
        b.PriceText = &Label(e, "PriceText", price, "", 34, {0.5f, 0.5f}, {170, 60}, {22, 0});

        // Takes the same place and size as the price, so the two must not be visible together. It
        // starts hidden, and UpdateUI swaps them once no level is left to buy.
        eng::Object& full = Node(e, "FullyUpgraded", card, {1, 0}, {230, 70}, {-20, 28});
        AddText(full, "MAX", 48, TextAnchor::MiddleCenter, kGold);
        full.SetActive(false);
        b.FullyUpgradeGameObject = &full;
        out.push_back(&b);
    }
    return out;
}
