/*
 * Holds the state of the outfit items and keeps the stored Shop entry in step with it. Create
 * fills the item lists inside the engine build, because Awake works on them: it puts the defaults
 * on if nothing is stored, then reads the entry back and repairs it. Later changes go through
 * ApplyEquipRule, which edits ShopItems and stores the whole list. States and Restore give callers
 * a snapshot to return to when storing throws.
 */
#include "shop/shop_manager.h"

#include <exception>
#include <set>

#include <fmt/format.h>

#include "persistence/storage_data.h"
#include "persistence/storage_service.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "shop/stored_balance.h"
#include "shop/stored_shop_state.h"

namespace {

constexpr const char* kTag = "<color=#0096FF>Shop Manager: </color>";
constexpr int32_t kAllSlots = Bits(OutfitItemPlacement::Everything);

// Joins the slots of the worn items into one mask: a hat (2) and trousers (8) give 10.
int32_t WornSlots(const std::vector<ShopItem>& items) {
    int32_t slots = 0;
    for (const ShopItem& i : items)
        if (i.state == ShopItemState::Equipped) slots |= Bits(i.Data.placement);
    return slots;
}

// Steps 3-4 of the equip rule: owned defaults onto the slots nothing is worn on.
// True when it put anything on.
bool FillEmptySlots(std::vector<ShopItem>& items) {
    // With 10 worn, 14 & ~10 leaves 4, so only a default covering just the shirt fits. A default
    // covering everything does not, since 14 has bits outside 4.
    int32_t free = kAllSlots & ~WornSlots(items);
    bool changed = false;
    for (ShopItem& i : items) {
        if (free == 0) break;
        if (i.state != ShopItemState::Purchased || !i.Data.isDefaultItem) continue;
        // A placement of Nothing would pass Inside for any mask, so it is ruled out first;
        // otherwise an item covering no slot would be worn.
        if (Bits(i.Data.placement) == 0 || !Inside(i.Data.placement, free)) continue;
        i.state = ShopItemState::Equipped;
        // Takes the slot out of the mask, so a later default for the same slot no longer fits and
        // the first in list order wins.
        free &= ~Bits(i.Data.placement);
        changed = true;
    }
    return changed;
}

}  // namespace

// [SECTION] Start

// The outfit pieces and the gifts read the shop's state in their own Start, so the
// shop settles it (first-start defaults, repairs) as soon as it exists.
void ShopManager::Awake() {
    Memory = StorageService::Instance();
    StorageData* entry = shopData();
    if (!entry) {
        eng::Log::Error(std::string(kTag) + "there is no stored entry Shop; the outfits are not kept");
        return;
    }
    // Must come before the read, which returns at once when nothing is stored and would leave the
    // items unowned.
    if (!entry->Exists()) GetDefaultItems();
    UpdateShopDataFromMemory();
}

StorageService* ShopManager::Storage() {
    if (!Memory) Memory = StorageService::Instance();
    return Memory.get();
}

StorageData* ShopManager::shopData() {
    StorageService* storage = Storage();
    return storage ? storage->GetData(StorageCommonKeyType::Shop) : nullptr;
}

// [SECTION] Items

ShopItem* ShopManager::GetShopItem(int itemId) {
    // Ids normally equal positions, so the item is found by index. The id is compared as well, and
    // a mismatch is logged before the slower search. The pointer leads into ShopItems and would
    // not survive a change of that vector's size.
    if (itemId >= 0 && static_cast<size_t>(itemId) < ShopItems.size() && ShopItems[static_cast<size_t>(itemId)].id == itemId)
        return &ShopItems[static_cast<size_t>(itemId)];
    eng::Log::Error(StoredShopState::kMismatchedId);
    for (ShopItem& item : ShopItems)
        if (item.id == itemId) return &item;
    return nullptr;
}

std::vector<ShopItemState> ShopManager::States() const {
    std::vector<ShopItemState> out;
    out.reserve(ShopItems.size());
    for (const ShopItem& i : ShopItems) out.push_back(i.state);
    return out;
}

// Matches states to items by position and changes memory only; nothing is stored.
void ShopManager::Restore(const std::vector<ShopItemState>& states) {
    for (size_t i = 0; i < states.size() && i < ShopItems.size(); ++i) ShopItems[i].state = states[i];
}

// The item must be an element of ShopItems, or neither the filling nor the storing would see its
// new state. Example: with a whole-body skin (14) worn, putting on a hat (2) takes the skin off,
// wears the hat and leaves 12 free, which the owned default shirt (4) and trousers (8) fill. An
// exception from storing leaves the new states in memory, so a caller that must undo them takes
// States first.
void ShopManager::ApplyEquipRule(ShopItem& item) {
    for (ShopItem& worn : ShopItems)
        if (worn.state == ShopItemState::Equipped && Overlaps(worn.Data.placement, item.Data.placement))
            worn.state = ShopItemState::Purchased;
    item.state = ShopItemState::Equipped;
    FillEmptySlots(ShopItems);
    SaveShopDataToMemory();
}

void ShopManager::UpdateGems() { StoredBalance::RefreshGemDisplay(); }

// [SECTION] Stored state

std::vector<std::string> ShopManager::StoredTexts() const {
    std::vector<std::string> out;
    out.reserve(ShopItems.size());
    for (const ShopItem& i : ShopItems) out.push_back(StoredShopState::Format(i.id, i.state));
    return out;
}

void ShopManager::SaveShopDataToMemory() {
    StorageData* entry = shopData();
    if (!entry) {
        eng::Log::Error(std::string(kTag) + "there is no stored entry Shop; the outfits are not kept");
        return;
    }
    entry->Write(StoredTexts());
}

void ShopManager::GetDefaultItems() {
    const std::vector<ShopItemState> before = States();
    try {
        // The rule stores the state after each default; the group holds these writes and the last
        // one together.
        StorageService::WriteGroup([&] {
            for (const ShopItem& d : DefaultShopItems) {
                // DefaultShopItems holds copies, so the record to change is looked up by id.
                ShopItem* item = GetShopItem(d.id);
                if (!item) {
                    eng::Log::Errorf("{}the default item {} is not in the shop", kTag, d.id);
                    continue;
                }
                if (item->state == ShopItemState::UnPurchased) item->state = ShopItemState::Purchased;
                ApplyEquipRule(*item);
            }
            // Stores the list even when there are no defaults and the loop did nothing.
            SaveShopDataToMemory();
        });
    } catch (...) {
        Restore(before);
        throw;
    }
}

void ShopManager::UpdateShopDataFromMemory() {
    StorageData* entry = shopData();
    if (!entry || !entry->Exists()) return;
    std::vector<std::string> texts;
    try {
        texts = entry->ReadArray();
    } catch (const std::exception& e) {
        // Returning without a write leaves the unreadable entry untouched, and the states in
        // memory stay as they were.
        eng::Log::Errorf("{}the stored outfits 'CK_SD' cannot be read ({}); they are left as they are", kTag, e.what());
        return;
    }
    std::vector<std::string> damage;
    // Marks the items that had a usable text. It exposes repeats during the loop and missing items
    // after it.
    std::vector<bool> read(ShopItems.size(), false);
    for (size_t i = 0; i < texts.size(); ++i) {
        auto t = StoredShopState::Parse(texts[i]);
        if (!t) {
            damage.push_back(fmt::format("\"{}\" is not id@state", texts[i]));
            continue;
        }
        ShopItem* item = t->id < static_cast<int>(ShopItems.size()) ? &ShopItems[static_cast<size_t>(t->id)] : nullptr;
        if (!item || item->id != t->id) {
            damage.push_back(fmt::format("\"{}\" names no item", texts[i]));
            continue;
        }
        const size_t index = static_cast<size_t>(t->id);
        // The first text for an item counts: after "3@2", a later "3@0" is reported and item 3
        // stays worn.
        if (read[index]) {
            damage.push_back(fmt::format("\"{}\" repeats item {}", texts[i], t->id));
            continue;
        }
        read[index] = true;
        item->state = t->state;
    }
    // Items with no readable text: added since (or damaged away); defaults stay owned.
    bool grown = false;
    for (size_t i = 0; i < ShopItems.size(); ++i) {
        if (read[i]) continue;
        // Remembers that the list lacked an item, so that a slot filled later is not reported as
        // damage for that reason alone.
        grown = true;
        ShopItems[i].state = ShopItems[i].Data.isDefaultItem ? ShopItemState::Purchased : ShopItemState::UnPurchased;
    }
    // FillEmptySlots picks from owned defaults, so a default stored as not owned is corrected
    // before it runs.
    for (ShopItem& i : ShopItems)
        if (i.Data.isDefaultItem && i.state == ShopItemState::UnPurchased) {
            damage.push_back(fmt::format("the default item {} was not owned", i.id));
            i.state = ShopItemState::Purchased;
        }
    // One worn item per slot: the first in catalogue order keeps it.
    int32_t taken = 0;
    for (ShopItem& i : ShopItems) {
        if (i.state != ShopItemState::Equipped) continue;
        // With a hat (2) worn first, a worn skin (14) shares bit 2 and is taken off, though it
        // stays owned. The shirt and trousers slots are then free for defaults.
        if (Bits(i.Data.placement) & taken) {
            damage.push_back(fmt::format("item {} was worn on a slot already taken", i.id));
            i.state = ShopItemState::Purchased;
        } else {
            taken |= Bits(i.Data.placement);
        }
    }
    // Has to follow the loop above, which can empty slots by taking items off.
    const bool filled = FillEmptySlots(ShopItems);
    if (filled && !grown) damage.push_back("a slot was empty");
    // Compares the whole list in order, so an intact entry is not written again. A list that
    // merely lacked new items differs without any damage, and is stored with no error logged.
    if (StoredTexts() == texts) return;
    if (!damage.empty())
        eng::Log::Errorf("{}the stored outfits 'CK_SD' were damaged ({}); they are stored again as repaired", kTag,
                         fmt::join(damage, "; "));
    // A failed write is logged and not passed on, so the shop goes on with the repaired states in
    // memory.
    try {
        SaveShopDataToMemory();
    } catch (const std::exception& e) {
        eng::Log::Errorf("{}the outfits could not be stored ({})", kTag, e.what());
    }
}

// Reads the stored state first, which replaces the states in memory and may store repairs. One
// worn item that is not special makes the answer false; with nothing worn it is true.
bool ShopManager::IsSpecialSelected() {
    UpdateShopDataFromMemory();
    for (const ShopItem& i : ShopItems)
        if (i.state == ShopItemState::Equipped && !i.Data.isSpecial) return false;
    return true;
}

// [SECTION] Creation

ShopManager& ShopManager::Create(eng::Engine& engine, const OutfitCatalogue& catalogue) {
    ShopManager* made = nullptr;
    engine.Build([&] {
        made = &engine.CreateObject("ShopManager").AddComponent<ShopManager>();
        for (const ShopItemDataObject& data : catalogue.items) {
            // Each list gets its own copy. Later state changes are made in ShopItems, and
            // GetDefaultItems takes just the ids from the default list.
            ShopItem item{data.id, data, ShopItemState::UnPurchased};
            made->ShopItems.push_back(item);
            if (data.isDefaultItem) made->DefaultShopItems.push_back(item);
        }
    });
    return *made;
}
