/*
 * Builds the menu's outfit shop in one pass and keeps its worn-items line current while it runs.
 * BuildShopScreen creates the always-active shop and gift services first, then the screen's root
 * with the preview, tabs and three scrolling panels, and finally hides the root and hands it to
 * the UIService. The helpers in between take the same ShopManager and register their preview
 * holders and item buttons in its lists, so one shop drives all of them. Afterwards OpenShop and
 * ShopScreen::Close work through that UIService entry, while LateUpdate compares the shop's states
 * with the last ones shown.
 */
#include "shop/shop_screen.h"

#include <algorithm>
#include <exception>
#include <string>

#include "persistence/storage_data.h"
#include "persistence/storage_service.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"
#include "shop/currency_ui.h"
#include "shop/gems_every_day.h"
#include "shop/gifts.h"
#include "shop/purchase_gems.h"
#include "shop/shop_button_update_after_ad_reward.h"
#include "shop/shop_item_button_ui_data.h"
#include "shop/shop_item_object_holder.h"
#include "shop/shop_manager.h"
#include "shop/shop_widgets.h"
#include "shop/stored_balance.h"
#include "ui/scene_ui.h"
#include "ui/toast_system.h"
#include "ui/ui_service.h"
#include "upgrades/upgrade_panel.h"

using namespace shop_ui;
using eng::Color;
using eng::Object;
using eng::TextAnchor;
using eng::Vector2;

// [SECTION] The screen's root

void ShopScreen::OnEnable() { shownStates_.clear(); }

// Goes through the UIService by screen type instead of deactivating the root itself; when the
// service is already gone, nothing happens.
void ShopScreen::Close() {
    if (UIService* ui = uiService.get()) ui->UnLoadUIByType(UIType::Shop);
}

// The worn line follows the shop's states; a purchase elsewhere (a gift) shows too.
void ShopScreen::LateUpdate() {
    ShopManager* shop = shopManager.get();
    if (!shop) return;
    // A snapshot of the states in item order is compared with the last one shown, so the text is
    // rebuilt only after a change. OnEnable empties the stored snapshot, which forces a rebuild on
    // the first pass after each opening. A shop without items matches the empty snapshot and
    // leaves the text as it was.
    std::vector<int> states;
    states.reserve(shop->ShopItems.size());
    for (const ShopItem& i : shop->ShopItems) states.push_back(static_cast<int>(i.state));
    if (states == shownStates_) return;
    shownStates_ = std::move(states);
    // Names follow catalogue order, with a line break before each one but the first: worn items 0
    // and 4 give two lines, and nothing worn gives an empty text.
    std::string worn;
    for (const ShopItem& i : shop->ShopItems)
        if (i.state == ShopItemState::Equipped) worn += (worn.empty() ? "" : "\n") + i.Data.name;
    if (eng::Text* t = wornText.get()) t->text = worn;
}

// Finds the screen through its ShopUiManager, which BuildShopScreen puts on the same root object
// as the ShopScreen. Inactive objects must be included in the search, because the root is hidden
// whenever the shop is closed. Each link of the chain passes a null on, so the one test of `ui`
// covers a missing engine, manager, screen or service, and `panels` is known to be set below it.
bool OpenShop(std::optional<ShopUiManager::Panel> panel) {
    eng::Engine* e = eng::Engine::CurrentOrNull();
    ShopUiManager* panels = e ? e->FindObjectOfType<ShopUiManager>(/*includeInactive=*/true) : nullptr;
    ShopScreen* screen = panels ? panels->gameObject().GetComponent<ShopScreen>() : nullptr;
    UIService* ui = screen ? screen->uiService.get() : nullptr;
    if (!ui) return false;
    // An open screen switches at once; a closed one opens on the panel.
    if (panel && panels->gameObject().activeInHierarchy())
        panels->Open(*panel);
    else if (panel)
        panels->OpenOn(*panel);
    // Comes after the panel request: the manager picks its panel when the screen opens, so a
    // request made later would miss this opening and wait for the next.
    ui->LoadUIByType(UIType::Shop);
    return true;
}

namespace {

// [SECTION] The 2D preview

constexpr Color kSkin{0.96f, 0.78f, 0.64f, 1.0f};
constexpr Color kBare{0.55f, 0.57f, 0.62f, 1.0f};

// Anchors the part to the parent's centre. The positions below are therefore offsets from the
// figure's origin, and they hold for any parent that sits at that origin, such as the bare figure
// or a piece.
Object& Rect(eng::Engine& e, const std::string& name, Object& parent, Vector2 size, Vector2 pos, eng::ImageShape shape,
             Color color) {
    Object& o = Node(e, name, parent, {0.5f, 0.5f}, size, pos);
    AddImage(o, name, shape, color);
    return o;
}

// The figure's parts, centred on the preview's figure origin (the hip line).
void Torso(eng::Engine& e, Object& parent, Color c) {
    // The torso is 190 high and centred at 95, so it spans 0 to 190 and rests on the hip line. The
    // legs mirror it from -190 to 0; changing one height means moving its centre by half as much
    // to keep the two joined.
    Rect(e, "Torso", parent, {170, 190}, {0, 95}, eng::ImageShape::RoundedPanel, c);
    Rect(e, "ArmLeft", parent, {48, 170}, {-112, 100}, eng::ImageShape::RoundedPanel, c);
    Rect(e, "ArmRight", parent, {48, 170}, {112, 100}, eng::ImageShape::RoundedPanel, c);
}
void Legs(eng::Engine& e, Object& parent, Color c) {
    Rect(e, "LegLeft", parent, {72, 190}, {-42, -95}, eng::ImageShape::RoundedPanel, c);
    Rect(e, "LegRight", parent, {72, 190}, {42, -95}, eng::ImageShape::RoundedPanel, c);
}
// Spans 268 to 332, overlapping the head, whose circle reaches from 185 to 315.
void Hat(eng::Engine& e, Object& parent, Color c) { Rect(e, "Hat", parent, {150, 64}, {0, 300}, eng::ImageShape::RoundedPanel, c); }

// Builds the hidden overlay of one item. Trousers and shirt each need both a colour in the look
// and their slot bit in the placement, so a colour for a slot the item does not cover draws
// nothing. The hat depends on the look's parts alone and takes the colour of the first one. The
// piece has no size and lies on the figure's origin, so its parts land exactly on the bare ones.
Object& PreviewPiece(eng::Engine& e, Object& figure, const ShopItemDataObject& item) {
    Object& piece = Node(e, "Preview" + std::to_string(item.id), figure, {0.5f, 0.5f}, {0, 0}, {0, 0});
    const int32_t slots = Bits(item.placement);
    if (item.look.pants && (slots & Bits(OutfitItemPlacement::Pants))) Legs(e, piece, *item.look.pants);
    if (item.look.shirt && (slots & Bits(OutfitItemPlacement::Shirt))) Torso(e, piece, *item.look.shirt);
    if (!item.look.parts.empty()) Hat(e, piece, item.look.parts.front().color);
    piece.SetActive(false);
    return piece;
}

void BuildPreview(eng::Engine& e, Object& screen, ShopManager& shop, const OutfitCatalogue& catalogue,
                  ShopScreen& root) {
    Object& box = Node(e, "OutfitPreview", screen, {0.5f, 1.0f}, {1000, 530}, {0, -180}, {0.5f, 1.0f});
    AddImage(box, "panel", eng::ImageShape::RoundedPanel, kPanel);
    Object& figure = Node(e, "Figure", box, {0.5f, 0.5f}, {0, 0}, {-230, -40});
    // The bare figure, under whatever is worn.
    Legs(e, figure, kBare);
    // The bare parts, hands and head are created before the item pieces, because the pieces have
    // to be drawn over them.
    Torso(e, figure, kBare);
    Rect(e, "HandLeft", figure, {44, 44}, {-112, -6}, eng::ImageShape::Circle, kSkin);
    Rect(e, "HandRight", figure, {44, 44}, {112, -6}, eng::ImageShape::Circle, kSkin);
    Rect(e, "Head", figure, {130, 130}, {0, 250}, eng::ImageShape::Circle, kSkin);
    for (const ShopItemDataObject& item : catalogue.items) {
        Object& piece = PreviewPiece(e, figure, item);
        // Each item gets its own holder on the box, not on the piece it controls. The piece starts
        // inactive and is switched on and off, and a holder sitting on it would be switched off
        // along with it.
        auto& holder = box.AddComponent<ShopItemObjectHolder>();
        holder.ItemDataObj = item;
        holder.id = item.id;
        holder.outfitObj = {eng::WeakRef<Object>(&piece)};
        shop.shopItemObjectHolders.emplace_back(&holder);
    }
    Label(e, "WornTitle", box, "WEARING", 40, {0.5f, 0.5f}, {420, 60}, {230, 180}, TextAnchor::MiddleCenter, kGold);
    root.wornText = &Label(e, "WornText", box, "", 38, {0.5f, 0.5f}, {440, 300}, {230, 0}, TextAnchor::UpperCenter);
}

// [SECTION] Item buttons

ShopItemButtonUIData& ItemButton(eng::Engine& e, Object& parent, const ShopItemDataObject& item, ShopManager& shop,
                                 const SceneUI& ui, Vector2 size, Vector2 pos, float font) {
    // Makes one item's cell with three alternative strips at the bottom: price, equip and worn.
    // They share one place and height, so no more than one should be active at a time. The cell
    // also joins the shop's button list, which is how the shop can reach it later.
    Object& cell = Node(e, "ShopItem" + std::to_string(item.id), parent, {0.5f, 1.0f}, size, pos, {0.5f, 1.0f});
    AddImage(cell, "panel", eng::ImageShape::RoundedPanel, kPanelLight, /*raycast=*/true);
    cell.AddComponent<eng::Button>();
    auto& b = cell.AddComponent<ShopItemButtonUIData>();
    b.ItemDataObj = item;
    // The button begins with its own unpurchased copy of the item whatever the shop has stored,
    // which agrees with the price strip being the one left visible below.
    b.Item = ShopItem{item.id, item, ShopItemState::UnPurchased};
    b.shopManager = &shop;
    b.toastSystem = ui.toasts;
    b.uiService = ui.uiService;
    b.isSpecialItem = item.isSpecial;
    b.specialItemMsg = item.specialItemMsg;
    b.specialItemMsgToast = item.specialItemMsgToast;

    // The swatch takes 40% of the cell's width: a 160-wide cell gives 64, centred 44 below the
    // top, so it ends at 76. The name's box starts 56 above the bottom, right on top of the
    // strips, which run from 8 to 56.
    const float swatch = size.x * 0.4f;
    Object& sw = Node(e, "Swatch", cell, {0.5f, 1.0f}, {swatch, swatch}, {0, -12 - swatch / 2}, {0.5f, 0.5f});
    AddIcon(sw, "outfit_icon", IconFile(IconFamily::Outfit, item.name));
    // One line under the swatch: a long name ("Royal Trousers") is set smaller, never
    // wrapped up into the swatch.
    Label(e, "Name", cell, item.name, widgets::FitFontSize(item.name, font, size.x - 14), {0.5f, 0.0f},
          {size.x - 8, font * 2.4f}, {0, 56 + font * 1.2f})
        .wrap = false;

    Object& purchase = Node(e, "PurchaseUI", cell, {0.5f, 0.0f}, {size.x - 16, 48}, {0, 32});
    b.PricePlate = &AddImage(purchase, "bar", eng::ImageShape::Bar, kButton);
    b.PricePlateColor = kButton;
    b.PurchaseUI = &purchase;
    // The gem and advertisement icons occupy the same spot on the plate and both start active; the
    // button data holds each of them so that one can be hidden.
    Object& gem = Node(e, "GemIcon", purchase, {0, 0.5f}, {34, 34}, {26, 0});
    AddIcon(gem, "gem", IconFile(IconFamily::Currency, "gems"));
    b.GemsIcon = &gem;
    Object& ad = Node(e, "AdIcon", purchase, {0, 0.5f}, {30, 30}, {26, 0});
    AddIcon(ad, "ad", IconFile(IconFamily::Currency, "ads"));
    b.AdIcon = &ad;
    // Right of the icon (which takes the plate's first 44 units), one line, a little
    // smaller than the names: "ADS 0/3" and "12,000" fit the narrowest plate.
    b.priceText = &Label(e, "Price", purchase, "", font * 0.85f, {0.5f, 0.5f}, {size.x - 66, 44}, {21, 0});
    // In a 160-wide cell the plate is 144 wide and the label 94, running from 46 to 140, so the
    // text clears the icon and keeps 4 units at the right edge.
    b.priceText->wrap = false;

    Object& equip = Node(e, "EquipUI", cell, {0.5f, 0.0f}, {size.x - 16, 48}, {0, 32});
    AddImage(equip, "bar", eng::ImageShape::Bar, kEquip);
    AddText(Fill(e, "Text", equip), "EQUIP", font);
    b.EquipUI = &equip;
    Object& worn = Node(e, "EquippedUI", cell, {0.5f, 0.0f}, {size.x - 16, 48}, {0, 32});
    AddText(worn, "✓ WORN", font, TextAnchor::MiddleCenter, kGold);
    b.EquippedUI = &worn;
    equip.SetActive(false);
    worn.SetActive(false);
    shop.shopItemButtons.emplace_back(&b);
    return b;
}

// Lays the rows out from the top with `y` as a running cursor that only moves down. A title takes
// 48 and each line of buttons 212, so eight shirts use 48 + 2 * 212 = 472. A slot without items
// still shows its title. Placement is compared whole, not bit by bit, so an item appears in at
// most one row, and one whose placement equals none of the four gets no button here.
void BuildCommonPanel(eng::Engine& e, Object& panel, ShopManager& shop, const OutfitCatalogue& catalogue,
                      const SceneUI& ui) {
    struct Row {
        const char* title;
        OutfitItemPlacement slot;
    };
    const Row rows[] = {{"HATS", OutfitItemPlacement::Hat},
                        {"SHIRTS", OutfitItemPlacement::Shirt},
                        {"TROUSERS", OutfitItemPlacement::Pants},
                        {"SKINS", OutfitItemPlacement::Everything}};
    constexpr Vector2 kCell{160, 200};
    constexpr float kStep = 170.0f;
    float y = 0.0f;
    for (const Row& row : rows) {
        Label(e, std::string("Row") + row.title, panel, row.title, 34, {0.5f, 1.0f}, {1000, 44}, {0, y},
              TextAnchor::MiddleLeft, kGold);
        y -= 48.0f;
        std::vector<const ShopItemDataObject*> items;
        for (const ShopItemDataObject& item : catalogue.items)
            if (item.placement == row.slot && !item.isSpecial) items.push_back(&item);
        // Rows of six, centred.
        for (size_t first = 0; first < items.size(); first += 6) {
            const size_t inRow = std::min<size_t>(6, items.size() - first);
            for (size_t k = 0; k < inRow; ++k) {
                // Centres the line around x = 0. Six items run from -2.5 * 170 = -425 to 425; a
                // last line of two sits at -85 and 85.
                const float x = (static_cast<float>(k) - (static_cast<float>(inRow) - 1) / 2) * kStep;
                ItemButton(e, panel, *items[first + k], shop, ui, kCell, {x, y}, 24);
            }
            y -= kCell.y + 12.0f;
        }
    }
}

void BuildSpecialPanel(eng::Engine& e, Object& panel, ShopManager& shop, const OutfitCatalogue& catalogue,
                       const SceneUI& ui, SpacialOccasionGifts& gifts) {
    Label(e, "SpecialTitle", panel, "GIFT SKINS", 44, {0.5f, 1.0f}, {1000, 60}, {0, -30}, TextAnchor::MiddleCenter, kGold);
    Label(e, "SpecialHint", panel, "Special skins are never sold: they are gifts.", 32, {0.5f, 1.0f}, {1000, 50},
          {0, -90});
    std::vector<const ShopItemDataObject*> items;
    for (const ShopItemDataObject& item : catalogue.items)
        if (item.isSpecial) items.push_back(&item);
    constexpr Vector2 kCell{235, 320};
    for (size_t i = 0; i < items.size(); ++i) {
        // `(i / 4) * 4` is the index of the first item in this row, so a short last row is centred
        // by its own count. With six items, i = 4 gives 6 - 4 = 2 in the row and x = -125, while a
        // full row starts at -375.
        const size_t inRow = std::min<size_t>(4, items.size() - (i / 4) * 4);
        const float x = (static_cast<float>(i % 4) - (static_cast<float>(inRow) - 1) / 2) * 250.0f;
        auto& b = ItemButton(e, panel, *items[i], shop, ui, kCell, {x, -150 - static_cast<float>(i / 4) * 340}, 28);
        // Only the notification gift's button carries an event of its own, which passes the press
        // to the gift service. The service must therefore exist before this panel is built.
        if (items[i]->id == catalogue.gifts.notification) {
            b.SpecialItemHavePurchaseEvent = true;
            b.OnSpatialItemPurchaseEvent.AddListener(&gifts, [&gifts] { gifts.NotificationRequest(); });
        }
    }
}

}  // namespace

// [SECTION] The whole shop

ShopScreenParts BuildShopScreen(eng::Engine& e, const SceneUI& ui, const OutfitCatalogue& catalogue,
                                const std::vector<UpgradeDataObject>& upgrades) {
    ShopScreenParts out;
    // The shop and the gifts are always active: the gifts and daily gems come at the
    // menu's start whether the screen is opened or not.
    ShopManager& shop = ShopManager::Create(e, catalogue);
    out.shop = &shop;
    // The services live on an object outside the screen's root, so hiding the root at the end does
    // not stop them.
    Object& services = e.CreateObject("ShopServices");
    services.AddComponent<ShopButtonUpdateAfterAdReward>().shopManager = &shop;
    out.dailyGems = &services.AddComponent<GemsEveryDay>();
    auto& gifts = services.AddComponent<SpacialOccasionGifts>();
    gifts.shopManager = &shop;
    gifts.toastManager = ui.toasts;
    gifts.firstDayGift = catalogue.gifts.firstDay;
    gifts.lastDayGift = catalogue.gifts.lastDay;
    gifts.NotificationGiftData = catalogue.gifts.notification;
    gifts.targetDay = catalogue.gifts.firstWeekStart;
    gifts.TotalAvailableDays = catalogue.gifts.firstWeekDays;
    out.gifts = &gifts;
    auto& premium = services.AddComponent<PremiumSkinGift>();
    premium.shopManager = &shop;
    premium.toastManager = ui.toasts;
    premium.skinDataObject = catalogue.gifts.premium;
    out.premium = &premium;

    Object& root = Fill(e, "ShopScreen", *ui.canvas);
    // The backdrop accepts raycasts so that a press beside the controls lands on it and not on the
    // menu behind.
    AddImage(root, "background", eng::ImageShape::Rect, kBackdrop, /*raycast=*/true);
    auto& screen = root.AddComponent<ShopScreen>();
    screen.shopManager = &shop;
    screen.uiService = ui.uiService;
    out.screen = &screen;

    Label(e, "ShopTitle", root, "SHOP", 72, {0.5f, 1.0f}, {400, 110}, {0, -85}, TextAnchor::MiddleCenter, kGold);
    Object& gems = Node(e, "ShopGems", root, {0.0f, 1.0f}, {330, 90}, {40, -90}, {0.0f, 0.5f});
    AddImage(gems, "bar", eng::ImageShape::Bar, kPanel);
    AddIcon(Node(e, "GemIcon", gems, {0, 0.5f}, {60, 60}, {45, 0}), "gem", IconFile(IconFamily::Currency, "gems"));
    screen.gemsText = &Label(e, "ShopGemsText", gems, "0", 44, {0.5f, 0.5f}, {220, 80}, {30, 0}, TextAnchor::MiddleCenter);
    // One of the scene's gem counters: the gem display refreshes it with the others.
    screen.gemsText->gameObject().AddComponent<CurrencyUIDataHolder>().text = screen.gemsText;
    auto& close = MakeButton(e, "ShopCloseButton", root, "", {1.0f, 1.0f}, {110, 110}, {-70, -90}, kClose, 48, eng::ImageShape::Cross);
    // The lambda refers to the component itself, not to the local name, so it remains usable after
    // this function returns for as long as the screen exists.
    close.onClick.AddListener(&screen, [&screen] { screen.Close(); });

    BuildPreview(e, root, shop, catalogue, screen);

    auto& panels = root.AddComponent<ShopUiManager>();
    panels.shopManager = &shop;
    screen.panels = &panels;
    out.panels = &panels;
    auto& common = MakeButton(e, "CommonSkinsButton", root, "OUTFITS", {0.5f, 1.0f}, {320, 100}, {-340, -730},
                              kButtonQuiet, 44);
    auto& special = MakeButton(e, "SpecialSkinsButton", root, "GIFTS", {0.5f, 1.0f}, {320, 100}, {0, -730},
                               kButtonQuiet, 44);
    auto& upgrade = MakeButton(e, "UpgradePanelButton", root, "UPGRADES", {0.5f, 1.0f}, {320, 100}, {340, -730},
                               kButtonQuiet, 44);
    common.onClick.AddListener(&panels, [&panels] { panels.OpenCommonSkinsPanel(); });
    special.onClick.AddListener(&panels, [&panels] { panels.OpenSpecialSkinsPanel(); });
    upgrade.onClick.AddListener(&panels, [&panels] { panels.OpenUpgradePanel(); });
    panels.commonSkinsButton = &common.gameObject();

    // Each panel reaches down to the screen's bottom at most and scrolls what does not
    // fit: more items than the box holds, a large UI scale or a low window.
    auto panelNode = [&](const std::string& name) -> Object& {
        Object& p = Node(e, name, root, {0.5f, 1.0f}, {1040, 1060}, {0, -850}, {0.5f, 1.0f});
        auto& fit = p.AddComponent<eng::FitHeightToParent>();
        fit.maxHeight = 1060;
        // Equals the panel's offset from the top of the root given above, just as `maxHeight`
        // repeats its height; change each pair together.
        fit.margin = 850;
        return p;
    };
    auto listIn = [&](Object& p, const std::string& name) -> eng::ScrollRect& {
        return widgets::ScrollList(e, name + "List", p, 0, 0, name + "Rows");
    };
    Object& commonPanel = panelNode("CommonSkinsPanel");
    eng::ScrollRect& commonList = listIn(commonPanel, "CommonSkins");
    BuildCommonPanel(e, commonList.content()->gameObject(), shop, catalogue, ui);
    // Has to follow the building of the rows, since the height is fitted to the content present at
    // this point. The other two lists keep the same order.
    commonList.FitContentHeight();
    panels.commonSkinsPanel = &commonPanel;
    Object& specialPanel = panelNode("SpecialSkinsPanel");
    eng::ScrollRect& specialList = listIn(specialPanel, "SpecialSkins");
    BuildSpecialPanel(e, specialList.content()->gameObject(), shop, catalogue, ui, gifts);
    specialList.FitContentHeight(12);
    panels.specialSkinsPanel = &specialPanel;
    Object& upgradePanel = panelNode("UpgradePanel");
    eng::ScrollRect& upgradeList = listIn(upgradePanel, "Upgrade");
    BuildUpgradePanel(e, upgradeList.content()->gameObject(), upgrades, ui.toasts);
    upgradeList.FitContentHeight(12);
    panels.upgradePanel = &upgradePanel;

    // The type given here is the key that OpenShop and Close use to show and hide this root.
    ui.uiService->TogglableUis.push_back({&root, UIType::Shop});
    root.SetActive(false);
    out.buyGems = &PurchaseGems::Build(e, ui);
    return out;
}
