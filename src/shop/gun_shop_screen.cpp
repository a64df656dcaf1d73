#include "shop/gun_shop_screen.h"

#include <string>

#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "run/game_event_log.h"
#include "run/state_manager.h"
#include "shop/gun_card.h"
#include "shop/gun_shop_rewards.h"
#include "ui/icon_catalogue.h"
#include "ui/widgets.h"

// [SECTION] The screen's log and coin counter
// [SECTION] Element helpers
// [SECTION] Cards and offers

// [SECTION] The screen's log and coin counter

StateManager* GunShopScreen::Run() {
    if (!stateManager) stateManager = StateManager::Instance();
    return stateManager.get();
}

void GunShopScreen::ShowCoins(int coins) {
    if (eng::Text* t = coinText.get()) t->text = std::to_string(coins);
}

void GunShopScreen::OnEnable() {
    StateManager* run = Run();
    if (!run) return;
    ShowCoins(run->Coins);
    // Purchases and the coin offer change the coins while the screen is shown.
    run->onCoinCollected.AddListener(this, [this](int coins) {
        ShowCoins(coins);
        GunCard::UpdateAllGunCards(engine());  // what the coins now cover
    }, "gun shop coins");
    listeningTo_ = run;
    openedAt_ = run->CurrentWave;
    GameEventLog::Emit("gun_shop_opened", {{"wave", openedAt_}, {"coins", run->Coins}});
}

void GunShopScreen::OnDisable() {
    // Uses the run that was subscribed to, not a fresh lookup, so the listener is removed from the
    // right one. Clearing the reference afterwards keeps a second call from logging another
    // closing.
    StateManager* run = listeningTo_.get();
    if (!run) return;
    run->onCoinCollected.RemoveAllListeners(this);
    listeningTo_ = nullptr;
    // The next wave may have started already: the event names the wave the shop followed.
    GameEventLog::Emit("gun_shop_closed", {{"wave", openedAt_}, {"coins", run->Coins}});
}

// Removes spaces and nothing else: "Twin Pistol" becomes "GunCard_TwinPistol". Two guns whose
// names differ only in spaces would get the same object name.
std::string GunCardName(const std::string& gunName) {
    std::string name = "GunCard_";
    for (char c : gunName)
        if (c != ' ') name += c;
    return name;
}

namespace {

using eng::Color;
using eng::Object;
using eng::TextAnchor;
using eng::Vector2;

// [SECTION] Element helpers

constexpr Color kCard{0.16f, 0.2f, 0.33f, 1.0f};
constexpr Color kView{0.98f, 0.66f, 0.13f, 1.0f};
constexpr Color kEquip{0.3f, 0.7f, 0.4f, 1.0f};
constexpr Color kGold{1.0f, 0.84f, 0.25f, 1.0f};
constexpr Color kAd{0.25f, 0.55f, 0.95f, 1.0f};
constexpr Color kHealth{0.86f, 0.2f, 0.22f, 1.0f};

// Card grid: four columns, two rows, inside the 1000 x 1000 content area.
constexpr int kColumns = 4;
// Four cards of 235 with three gaps of 20 make exactly 1000, the width of the content area.
// Changing a size, the gap or the column count means checking that sum again.
constexpr Vector2 kCardSize{235, 400};
constexpr float kCardGap = 20.0f;

using widgets::AddImage;
using widgets::Node;

// A centred label; the shop passes its colour third.
eng::Text& Label(eng::Engine& e, const std::string& name, Object& parent, const std::string& text, float fontSize,
                 Vector2 size, Vector2 pos, Color color = Color::white()) {
    return widgets::Label(e, name, parent, text, fontSize, size, pos, TextAnchor::MiddleCenter, color);
}

// [SECTION] Cards and offers

// A view of the card in one gun state: a coloured plate with its caption (raised
// by `captionY` when the plate holds a second line).
Object& View(eng::Engine& e, Object& card, const std::string& name, const std::string& caption, Color color,
             Vector2 size = {205, 64}, float y = -95, float captionY = 0) {
    Object& view = Node(e, name, card, size, {0, y});
    AddImage(view, "card_action_plate", eng::ImageShape::RoundedPanel, color);
    Label(e, "Text", view, caption, 36, {205, captionY != 0 ? 44.0f : size.y}, {0, captionY});
    view.SetActive(false);
    return view;
}

void BuildCard(eng::Engine& e, Object& parent, const GunRef& gun, Vector2 pos) {
    Object& root = Node(e, GunCardName(gun->name), parent, kCardSize, pos);
    AddImage(root, "gun_card_frame", eng::ImageShape::RoundedPanel, kCard, /*raycast=*/true);
    root.AddComponent<eng::Button>();
    auto& card = root.AddComponent<GunCard>();
    card.Gun = gun;

    // One line, smaller for a long name ("Rocket Launcher"), never wrapped into the art.
    card.NameText = &Label(e, "Name", root, gun->name, widgets::FitFontSize(gun->name, 34, 215), {225, 50}, {0, 168});
    card.NameText->wrap = false;
    Object& art = Node(e, "Art", root, {170, 110}, {0, 90});
    card.Art = &widgets::AddIcon(art, gun->GetGunByLevel(0) ? gun->GetGunByLevel(0)->art : "gun",
                                 IconFile(IconFamily::Gun, gun->name));
    AddImage(Node(e, "StarTrack", root, {200, 34}, {0, 12}), "card_stars_track", eng::ImageShape::Bar, {0.05f, 0.05f, 0.08f, 1});
    card.FillStars = &AddImage(Node(e, "Stars", root, {200, 34}, {0, 12}), "card_stars_bar", eng::ImageShape::Bar, kGold);
    Label(e, "DPSCaption", root, "DPS", 26, {80, 40}, {-55, -30}, {0.75f, 0.78f, 0.85f, 1});
    card.DPSText = &Label(e, "DPSText", root, "0.00", 32, {130, 40}, {40, -30});

    card.GunCardUITransforms = {
        {GunState::NotPurchased, &View(e, root, "BuyView", "BUY", kView)},
        {GunState::PurchasedNotEquipped, &View(e, root, "EquipView", "EQUIP", kEquip)},
        {GunState::PurchasedAndEquipped, nullptr},
    };
    // Buying and upgrading spend coins: both plates show whether the coins cover the price.
    // The held gun's plate is taller: the hand it is in goes under its caption, clear
    // of the price below the plate.
    Object& held = View(e, root, "UpgradeView", "UPGRADE", kView, {205, 78}, -91, 14);
    card.PricePlateColor = kView;
    card.GunCardUITransforms.back().UITransform = &held;
    card.HandText = &Label(e, "HandText", held, "", 22, {205, 28}, {0, -23}, kGold);

    Object& coin = Node(e, "GunCoinIcon", root, {40, 40}, {-70, -158});
    widgets::AddIcon(coin, "icon_coin", IconFile(IconFamily::Currency, "coins"));
    card.CoinIconUI = &coin;
    card.PriceText = &Label(e, "GunPriceText", root, "", 34, {150, 46}, {20, -158}, kGold);
    card.maxLevel = &Label(e, "MaxLevel", root, "MAX LEVEL", 32, {220, 46}, {0, -158}, kGold);
    card.maxLevel->gameObject().SetActive(false);
}

void BuildOffer(eng::Engine& e, Object& parent, const std::string& name, const std::string& caption,
                GunShopRewardType type, Color color, float x, const std::string& icon) {
    Object& o = Node(e, name, parent, {460, 130}, {x, -540});
    AddImage(o, "offer_button", eng::ImageShape::RoundedPanel, color, /*raycast=*/true);
    widgets::AddIcon(Node(e, "AdIcon", o, {100, 100}, {-170, 0}), "offer_icon", IconFile(IconFamily::Offer, icon));
    Label(e, "Text", o, caption, 44, {330, 130}, {40, 0});
    o.AddComponent<eng::Button>();
    o.AddComponent<GunShopRewards>().rewardType = type;
}

}  // namespace

GunShopScreen& BuildGunShop(eng::Engine& e, Object& content, const std::vector<GunRegister>& guns) {
    Object& root = Node(e, "GunShop", content, {1000, 1000}, {0, 0});
    auto& screen = root.AddComponent<GunShopScreen>();

    Object& coins = Node(e, "ShopCoins", root, {400, 70}, {0, 470});
    widgets::AddIcon(Node(e, "ShopCoinIcon", coins, {60, 60}, {-120, 0}), "icon_coin", IconFile(IconFamily::Currency, "coins"));
    screen.coinText = &Label(e, "ShopCoinText", coins, "0", 52, {260, 70}, {40, 0}, kGold);

    const float width = kColumns * kCardSize.x + (kColumns - 1) * kCardGap;
    int i = 0;
    for (const GunRegister& reg : guns) {
        if (!reg.gun) continue;
        const int col = i % kColumns, row = i / kColumns;
        const Vector2 pos{-width / 2 + kCardSize.x / 2 + static_cast<float>(col) * (kCardSize.x + kCardGap),
                          215.0f - static_cast<float>(row) * (kCardSize.y + kCardGap)};
        BuildCard(e, root, reg.gun, pos);
        ++i;
    }

    BuildOffer(e, root, "DoubleCoinsButton", "x2 COINS", GunShopRewardType::Coin, kAd, -250, "DoubleCoins");
    BuildOffer(e, root, "RestoreHealthButton", "FULL HEALTH", GunShopRewardType::Health, kHealth, 250, "RestoreHealth");
    return screen;
}
