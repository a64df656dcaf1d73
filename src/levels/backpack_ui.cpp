/*
 * Drives the screen between choosing a level and loading it, and builds its widgets. A Display
 * call records the target and the pending action, then LoadUI shows the screen and Refresh fills
 * it from storage and the gem balance. The buy buttons go through Purchase, which refreshes the
 * screen again once paid; play hands the recorded target to the level manager and runs the action
 * if the load is accepted. The target and action fields are shared by these steps, so they must be
 * set before LoadUI.
 */
#include "levels/backpack_ui.h"

// [SECTION] Set-up and lifecycle
// [SECTION] Opening
// [SECTION] Purchases and play
// [SECTION] The screen

#include <exception>
#include <string>
#include <utility>

#include "levels/level_manager.h"
#include "levels/menu_actions.h"
#include "ui/affordability.h"
#include "ui/icon_catalogue.h"
#include "ui/widgets.h"
#include "persistence/storage_service.h"
#include "persistence/stored_counter.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "shop/currency_ui.h"
#include "shop/currency_utils.h"
#include "shop/gem_wallet.h"
#include "ui/toast_system.h"
#include "ui/ui_service.h"
#include "ui/widgets.h"


// [SECTION] Set-up and lifecycle

void BackpackUI::SetUp() {
    // Only empty references are filled, so one assigned beforehand is kept and repeated calls are
    // harmless. Manager and Entry call this again because a service may not have existed yet when
    // the component was enabled.
    if (!levelManager) levelManager = LevelManager::Instance();
    if (!storageService) storageService = StorageService::Instance();
}

void BackpackUI::OnEnable() { SetUp(); }
void BackpackUI::Start() { SetUp(); }

void BackpackUI::OnDisable() {
    // The endless label lasts until the screen is hidden; the next opening names its level.
    if (eng::Text* label = targetLevelText.get()) label->text.clear();
}

LevelManager* BackpackUI::Manager() {
    SetUp();
    LevelManager* m = levelManager.get();
    if (!m) eng::Log::Error("BackpackUI: there is no LevelManager; no level can be loaded");
    return m;
}

// Null when there is no service or it has no such entry. A non-null result also means
// storageService is filled, which ShowCount and Purchase rely on when they build a StoredCounter
// from it.
StorageData* BackpackUI::Entry(StorageCommonKeyType key) {
    SetUp();
    StorageService* s = storageService.get();
    return s ? s->GetData(key) : nullptr;
}

BackpackUI* BackpackUI::Find(eng::Engine& engine) {
    return engine.FindObjectOfType<BackpackUI>(/*includeInactive=*/true);
}

// [SECTION] Opening

int BackpackUI::LevelFor(LoadLevelType type) {
    const int last = LevelManager::StoredLevelNumber();
    switch (type) {
        case LoadLevelType::FirstLevel:
            return 1;
        case LoadLevelType::nextLevel: {
            const LevelManager* m = LevelManager::Instance();
            // levelStates counts from 0 and levels from 1, so index `last` is the level after
            // `last`. With last = 3 and five states, index 3 is level 4: the result is 4 if it is
            // not locked, else 3. With last = 5 the size test fails and 5 stays. The test for a
            // negative number must precede the cast to size_t.
            const bool nextOpen = m && last >= 0 && last < static_cast<int>(m->levelStates.size()) &&
                                  m->levelStates[static_cast<size_t>(last)] != LevelState::Lock;
            return nextOpen ? last + 1 : last;
        }
        case LoadLevelType::currentLevel:
        default:
            return last;
    }
}

// The fields are set before LoadUI, whose Refresh prints targetLevel. An action left over from an
// earlier opening is replaced here, so it cannot run for this one.
void BackpackUI::Display(LoadLevelType type, std::function<void()> action) {
    useTargetLevel = false;
    loadLevel = type;
    targetLevel = LevelFor(type);
    afterLevelLoadAction = std::move(action);
    LoadUI();
}

void BackpackUI::Display(int levelNumber, std::function<void()> action) {
    targetLevel = levelNumber;
    useTargetLevel = true;
    afterLevelLoadAction = std::move(action);
    LoadUI();
}

void BackpackUI::LoadUI() {
    if (UIService* ui = uiService.get())
        ui->LoadUIByType(UIType::BackPack);
    else
        eng::Log::Error("BackpackUI: there is no UIService to show the backpack screen with");
    // Runs even without a UIService, and after the load call, so the counts and prices are read
    // anew at each opening.
    Refresh();
}

void BackpackUI::DisplayEndlessMode() {
    if (eng::Text* label = targetLevelText.get()) label->text = kEndlessLabel;
}

// A missing entry or an unreadable count shows as 0, and 0 is also what turns the warning on.
// Either widget may be null and is then skipped.
void BackpackUI::ShowCount(StorageCommonKeyType key, eng::Text* text, eng::Object* warning) {
    int n = 0;
    if (Entry(key)) {
        // Shown as none: a purchase refuses to write over the damaged value.
        StoredCounter counter(storageService.get(), key);
        n = counter.ReadOrReport("BackpackUI", "it shows as none").value_or(0);
    }
    if (text) text->text = std::to_string(n);
    if (warning) warning->SetActive(n == 0);
}

void BackpackUI::Refresh() {
    // The label's own text serves as the endless flag: while it holds kEndlessLabel, the refresh
    // after a purchase must not turn it back into a day number. OnDisable clears it, which ends
    // that state.
    if (eng::Text* label = targetLevelText.get(); label && label->text != kEndlessLabel)
        label->text = "DAY " + std::to_string(targetLevel);
    ShowCount(StorageCommonKeyType::FreeRevive, freeReviveAmountText.get(), freeReviveWarningIndicator.get());
    ShowCount(StorageCommonKeyType::BackpackStartCoin, startCoinAmountText.get(), startCoinWarningIndicator.get());
    if (eng::Text* t = freeReviveCostText.get()) t->text = FormatPrice(freeReviveCost);
    if (eng::Text* t = startCoinCostText.get()) t->text = FormatPrice(startCoinCost);
    int gems = 0;
    try {
        gems = GemWallet::Balance();
    } catch (const GemWalletError&) {
        // An unreadable balance covers nothing: both prices show short.
    }
    // The plates only display the state at the last refresh; Purchase reads the balance itself
    // when a button is pressed.
    affordability::Show(freeReviveCostText.get(), freeReviveBuyPlate.get(), affordability::CanPay(gems, freeReviveCost),
                        buyPlateColor);
    affordability::Show(startCoinCostText.get(), startCoinBuyPlate.get(), affordability::CanPay(gems, startCoinCost),
                        buyPlateColor);
}

std::string BackpackUI::FormatPrice(int price) { return CurrencyUtils::FormatPrice(price); }

// [SECTION] Purchases and play

void BackpackUI::OnClickFreeRevivePurchase() { Purchase(freeReviveCost, StorageCommonKeyType::FreeRevive, 1); }

// The amount counts bonuses, not coins: one purchase adds 1 to the stored number.
void BackpackUI::OnClickStartCoinPurchase() { Purchase(startCoinCost, StorageCommonKeyType::BackpackStartCoin, 1); }

// Everything that can refuse the purchase beforehand is checked before Spend: first the balance,
// then the entry, then the held count. A balance equal to the cost is enough: at a cost of 1000,
// 1000 gems go on and 999 lead to the dialog.
void BackpackUI::Purchase(int cost, StorageCommonKeyType key, int amount) {
    // A balance that cannot be read throws here: nothing is bought or written.
    if (GemWallet::Balance() < cost) {
        UIService* ui = uiService.get();
        // The dialog is looked up first because a scene may not have it; the toast then tells the
        // player instead of nothing happening.
        if (ui && ui->GetTogglableUIByType(UIType::BuyGems))
            ui->LoadUIByType(UIType::BuyGems);
        else
            ToastSystem::PushToCurrentScene(kNotEnoughGemsToast);
        MenuActions::PlaySound("NoMoney");
        return;
    }
    if (!Entry(key)) throw GemWalletError("there is no storage entry for what is being bought");
    StoredCounter count(storageService.get(), key);
    // Read strictly: a damaged count is never written over, and then nothing is paid.
    const int held = count.Read();
    // The new count is written inside the callback given to Spend, so paying and receiving belong
    // to one call. Saturate does the addition in place of a plain held + amount, which could
    // overflow near the int limit.
    GemWallet::Spend(cost, [&] { count.Write(StoredCounter::Saturate(held, amount)); });
    // Reached only when nothing above threw, so the new numbers and the purchase sound do not
    // appear for a failed purchase.
    Refresh();
    CurrencyUI::Refresh();
    MenuActions::PlaySound("Buy");
}

void BackpackUI::OnClickPlay() {
    MenuActions::PlaySound("Click1");
    LevelManager* m = Manager();
    if (!m) return;
    // A type-based load passes the type, not the number on the label, so the manager works out the
    // level itself. Once accepted, the action is moved out of its field before it runs: a second
    // press finds the field empty and cannot repeat it.
    const bool accepted = useTargetLevel ? m->LoadLevel(targetLevel, kLoadDelay) : m->LoadLevel(loadLevel, kLoadDelay);
    // Only a load that happens takes the action: a refused one (the manager has told
    // the player) must not clear the saved run or leave an endless request behind.
    if (accepted && afterLevelLoadAction) std::exchange(afterLevelLoadAction, {})();
}

void BackpackUI::OnClickClose() {
    MenuActions::PlaySound("Click1");
    if (UIService* ui = uiService.get()) ui->UnLoadUIByType(UIType::BackPack);
}

// [SECTION] The screen

namespace {

using eng::Object;
using eng::TextAnchor;
using eng::Vector2;
using namespace widgets;

// Plain pointers to widgets owned by the scene, used only while building; BuildBackpackScreen
// copies them into the component's weak references.
struct ItemRow {
    eng::Text* amount = nullptr;
    Object* warning = nullptr;
    eng::Text* cost = nullptr;
    eng::Button* buy = nullptr;
};

// One item of the backpack: its icon and name, what is held (with the warning marker
// while none is), and the buy button with its gem price.
ItemRow BuildItemRow(eng::Engine& e, Object& panel, const std::string& prefix, const std::string& title,
                     const std::string& hint, const std::string& iconFile, float y) {
    ItemRow row;
    Object& box = Node(e, prefix + "Row", panel, {0.5f, 0.5f}, {880, 230}, {0, y});
    AddImage(box, "item_panel", eng::ImageShape::RoundedPanel, {0.16f, 0.18f, 0.27f, 1});
    AddIcon(Node(e, prefix + "Icon", box, {0, 0.5f}, {130, 130}, {30, 20}), prefix + "_icon", iconFile);
    Label(e, prefix + "Title", box, title, 46, {0, 0.5f}, {400, 70}, {190, 40}, TextAnchor::MiddleLeft);
    Label(e, prefix + "Hint", box, hint, 30, {0, 0.5f}, {420, 60}, {190, -30}, TextAnchor::MiddleLeft, kMuted);

    Object& held = Node(e, prefix + "Held", box, {0, 0.5f}, {90, 70}, {50, -75});
    AddImage(held, "count_badge", eng::ImageShape::Circle, {0.05f, 0.06f, 0.1f, 1});
    // The "0" here and the empty price below are placeholders until the first Refresh.
    row.amount = &AddText(Fill(e, prefix + "AmountText", held), "0", 40, TextAnchor::MiddleCenter, kGold);
    Object& warning = Node(e, prefix + "Warning", box, {0, 0.5f}, {50, 50}, {140, 70});
    AddImage(warning, "warning_dot", eng::ImageShape::Circle, kWarning);
    AddText(Fill(e, "Text", warning), "!", 38);
    row.warning = &warning;

    // The prefix keeps object names distinct between rows: "FreeRevive" gives
    // "BuyFreeReviveButton" and "FreeReviveRow".
    row.buy = &MakeButton(e, "Buy" + prefix + "Button", box, "", {1, 0.5f}, {230, 120}, {-25, 0}, kPrimary);
    Object& buyObject = row.buy->gameObject();
    AddIcon(Node(e, "GemIcon", buyObject, {0, 0.5f}, {56, 56}, {20, 0}), "gem", IconFile(IconFamily::Currency, "gems"));
    row.cost = &Label(e, prefix + "CostText", buyObject, "", 44, {0, 0.5f}, {140, 100}, {80, 0});
    return row;
}

}  // namespace

BackpackUI& BuildBackpackScreen(eng::Engine& e, const SceneUI& ui) {
    Object& screen = Fill(e, "BackpackScreen", *ui.canvas);
    // Hidden before any content is added, so the half-built screen is not shown. The canvas and
    // the UIService in `ui` are dereferenced unchecked and must exist.
    screen.SetActive(false);
    // LoadUI and OnClickClose ask for the screen by this type, so without the registration they
    // would have nothing to switch.
    ui.uiService->TogglableUis.push_back({eng::WeakRef<Object>(&screen), UIType::BackPack});
    auto& backpack = screen.AddComponent<BackpackUI>();
    backpack.uiService = ui.uiService;

    // The dim takes the pointer: nothing of the screen below can be pressed meanwhile.
    AddImage(Fill(e, "BackpackDim", screen), "overlay_dim", eng::ImageShape::Rect, kDim, /*raycast=*/true);
    Object& panel = Node(e, "BackpackPanel", screen, {0.5f, 0.5f}, {960, 1160}, {0, 0});
    AddImage(panel, "panel", eng::ImageShape::RoundedPanel, kPanel);
    Label(e, "BackpackTitle", panel, "BACKPACK", 84, {0.5f, 1}, {700, 120}, {0, -40});
    backpack.targetLevelText =
        &Label(e, "TargetLevelText", panel, "", 60, {0.5f, 1}, {700, 90}, {0, -160}, TextAnchor::MiddleCenter, kGold);
    auto& close = MakeButton(e, "BackpackCloseButton", panel, "", {1, 1}, {100, 100}, {-30, -30},
                             {0.85f, 0.86f, 0.9f, 1}, 40, eng::ImageShape::Cross);
    // The listeners hold a weak reference, so a press after the component is gone does nothing.
    close.onClick.AddListener(&backpack, [b = eng::WeakRef<BackpackUI>(&backpack)] {
        if (b) b->OnClickClose();
    });

    // The balance the purchases are paid from.
    Object& gems = Node(e, "BackpackGems", panel, {0.5f, 1}, {360, 80}, {0, -280});
    AddIcon(Node(e, "GemIcon", gems, {0, 0.5f}, {64, 64}, {20, 0}), "gem", IconFile(IconFamily::Currency, "gems"));
    eng::Text& gemText = Label(e, "BackpackGemText", gems, "0", 52, {0, 0.5f}, {240, 80}, {100, 0},
                               TextAnchor::MiddleLeft);
    // BackpackUI keeps no reference to this label and its Refresh does not write it; Purchase
    // calls CurrencyUI::Refresh separately.
    gemText.gameObject().AddComponent<CurrencyUIDataHolder>().text = &gemText;

    ItemRow revive = BuildItemRow(e, panel, "FreeRevive", "Free Revive", "Stand up again once, no ad",
                                  IconFile(IconFamily::Currency, "tokens"), 60);
    backpack.freeReviveAmountText = revive.amount;
    backpack.freeReviveWarningIndicator = revive.warning;
    backpack.freeReviveCostText = revive.cost;
    backpack.freeReviveBuyPlate = revive.buy->gameObject().GetComponent<eng::Image>();
    // Must match the colour the buy buttons are made with in BuildItemRow, since Refresh passes it
    // on as the plates' colour.
    backpack.buyPlateColor = kPrimary;
    revive.buy->onClick.AddListener(&backpack, [b = eng::WeakRef<BackpackUI>(&backpack)] {
        if (b) b->OnClickFreeRevivePurchase();
    });
    // The rows are 230 high and their positions, 60 and -200, lie 260 apart, which leaves a gap of
    // 30.
    ItemRow coins = BuildItemRow(e, panel, "StartCoin", "Start Coins", "+1000 coins at the start",
                                 IconFile(IconFamily::Currency, "coins"), -200);
    backpack.startCoinAmountText = coins.amount;
    backpack.startCoinWarningIndicator = coins.warning;
    backpack.startCoinCostText = coins.cost;
    backpack.startCoinBuyPlate = coins.buy->gameObject().GetComponent<eng::Image>();
    coins.buy->onClick.AddListener(&backpack, [b = eng::WeakRef<BackpackUI>(&backpack)] {
        if (b) b->OnClickStartCoinPurchase();
    });

    auto& play = MakeButton(e, "BackpackPlayButton", panel, "PLAY", {0.5f, 0}, {600, 170}, {0, 60}, kAccent, 72);
    play.onClick.AddListener(&backpack, [b = eng::WeakRef<BackpackUI>(&backpack)] {
        if (b) b->OnClickPlay();
    });
    return backpack;
}
