/*
 * Keeps two linked records, the owned guns with their levels and the gun level in each hand, and
 * copies the second into the hand Guns. Shop calls check ownership and coins, change the owned
 * record and then go through one of the Equip overloads, which fill a slot and call UpdateGun to
 * refresh the hands and raise onGunsChanged. Owned guns are matched by name, held levels by the
 * address of the level object. When a saved run is restored, the owned list has to be taken before
 * the held list, because held entries are checked against it. An entry that fails its check sends
 * the whole loadout back to the default gun.
 */
#include "player/gun_manager.h"

#include <algorithm>

#include "audio/sfx_service.h"
#include "persistence/string_extensions.h"
#include "platform/core/log.h"
#include "platform/ui/image.h"
#include "player/aim.h"
#include "player/gun.h"
#include "player/run_link.h"
#include "run/game_event_log.h"
#include "ui/toast_system.h"

namespace {

using Vantorel::CommonTools::StringExtensions;

// Names the hand for the event log; every slot other than 0 reads as the right hand.
const char* HandName(size_t slot) { return slot == 0 ? "Left" : "Right"; }

struct SavedEntry {
    int32_t id = 0;
    int32_t level = 0;
};

// "{id}@{level}" as the saved run stores it; none for anything else.
std::optional<SavedEntry> ParseEntry(const std::string& text) {
    // "3@2" gives id 3 and level 2. A text with no '@', or with a second one as in "1@2@3", is
    // turned away before any number is read.
    const size_t at = text.find('@');
    if (at == std::string::npos || text.find('@', at + 1) != std::string::npos) return std::nullopt;
    try {
        return SavedEntry{StringExtensions::ToInt(std::string_view(text).substr(0, at)),
                          StringExtensions::ToInt(std::string_view(text).substr(at + 1))};
    } catch (const Vantorel::CommonTools::FormatError&) {
        // A part that is not a number ends up here, so a damaged text becomes an ordinary "none"
        // for the caller instead of an exception in the middle of a restore.
        return std::nullopt;
    }
}

// The inverse of ParseEntry: id 3 at level 2 becomes "3@2". The two must change together, or runs
// already saved can no longer be read.
std::string EntryText(int32_t id, int32_t level) {
    return StringExtensions::ToText(static_cast<int>(id)) + "@" + StringExtensions::ToText(static_cast<int>(level));
}

}  // namespace

// [SECTION] Lifecycle

void GunManager::Awake() {
    // An object that fails to claim the single instance stops here, so it does not register itself
    // as the run's guns.
    if (!ClaimInstance(this)) return;
    RunNeighbour<RunGuns>::Register(*this);
}

void GunManager::Start() {
    if (!defaultGun) {
        eng::Log::Error("GunManager on '" + gameObject().name() + "' has no default gun: the hero starts unarmed");
        // Still needed without a default gun: it disables firing in every hand that holds no
        // level.
        UpdateGun();
        return;
    }
    // A saved run restored before this start already holds the default gun (at its
    // saved level): it is neither added twice nor pushed back to level 0.
    if (!IsGunAlreadyPurchased(defaultGun)) Purchased.insert(Purchased.begin(), PurchasedGun(0, defaultGun));
    const bool handsEmpty = std::all_of(EquippedGuns.begin(), EquippedGuns.end(), [](const GunLevelRef& l) { return !l; });
    // While this is set, PutInSlot emits no gun_equipped event. It must be cleared again
    // afterwards, or the player's later choices would go unlogged.
    restoring_ = true;
    if (handsEmpty)
        Equip(GetCurrentPurchasedGunLevel(defaultGun));
    else
        UpdateGun();
    restoring_ = false;
}

// [SECTION] Shop operations

void GunManager::Purchase(const GunRef& gun) {
    // Null, a gun without levels and a gun already owned are ignored without a toast, and no coins
    // are taken.
    if (!gun || gun->GunLevels.empty() || IsGunAlreadyPurchased(gun)) return;
    const int32_t price = gun->GetGunInitialPrice();
    if (!run_link::Purchasable(price)) {
        Toast("Not Enough Coins!");
        return;
    }
    run_link::DecreaseCoin(price);
    // The record goes in before Equip, so listeners of the onGunsChanged that Equip raises already
    // see the gun as both owned and held.
    Purchased.emplace_back(0, gun);
    GameEventLog::Emit("gun_bought", {{"gun", gun->name}, {"price", static_cast<int>(price)}});
    Equip(gun->GetGunByLevel(0));
    Toast("Purchased Gun!");
    PlayBuy();
}

void GunManager::Upgrade(const GunRef& gun) {
    if (!gun || !IsGunAlreadyPurchased(gun)) return;
    if (!IsNextLevelAvailable(gun)) {
        Toast("This Item is Max Upgraded!");
        return;
    }
    // Read before the level goes up, because the cost is that of the level after the present one.
    // With prices 0, 100 and 250, a gun at level 1 costs 250 to upgrade.
    const int32_t cost = GetGunUpgradeCost(gun);
    if (!run_link::Purchasable(cost)) {
        Toast("Not Enough Coins For Upgrade!");
        return;
    }
    run_link::DecreaseCoin(cost);
    PurchasedGun* owned = GetPurchasedGun(gun);
    owned->Level += 1;
    GameEventLog::Emit("gun_upgraded", {{"gun", gun->name}, {"level", static_cast<int>(owned->Level)},
                                        {"price", static_cast<int>(cost)}});
    Toast("Gun Upgraded!");
    PlayBuy();
    // A copy: Equip may not keep a pointer into Purchased alive across its work.
    const PurchasedGun record = *owned;
    // The hand still holds the old level object, so the overload taking a record is used: it finds
    // the slot by gun, whatever level is there. The overload taking a level looks for that exact
    // object, would not find the new one, and could put the gun in the second hand as well. A gun
    // held in neither hand is taken into one by the upgrade.
    Equip(record);
}

// Matches the exact level object. A different level of a gun already held is not recognised here
// and goes on to take a slot of its own, so callers that change a level use one of the other
// overloads.
void GunManager::Equip(const GunLevelRef& gun) {
    if (!gun) return;
    if (std::any_of(EquippedGuns.begin(), EquippedGuns.end(), [&](const GunLevelRef& l) { return l == gun; })) {
        // Already in a hand: only the owned level is brought up to date there.
        if (const PurchasedGun* owner = GetPurchasedGun(gun)) {
            // The slot is looked up again through the owning gun, and receives the level on record
            // rather than the one passed in.
            const int slot = GetEquippedGunIndex(owner->gun);
            if (slot >= 0) PutInSlot(static_cast<size_t>(slot), owner->gun->GetGunByLevel(owner->Level));
        }
        UpdateGun();
        return;
    }
    EquipIntoFreeOrSelectedHand(gun);
}

// Puts the record's level in the hand that already holds the gun at whatever level, or in a free
// or selected hand when none does. Ownership is not checked here.
void GunManager::Equip(const PurchasedGun& gun) {
    if (!gun.gun) return;
    const int slot = GetEquippedGunIndex(gun.gun);
    if (slot >= 0) {
        PutInSlot(static_cast<size_t>(slot), gun.gun->GetGunByLevel(gun.Level));
        UpdateGun();
        return;
    }
    EquipIntoFreeOrSelectedHand(gun.gun->GetGunByLevel(gun.Level));
}

void GunManager::Equip(const GunRef& gun) {
    if (!gun) return;
    const int slot = GetEquippedGunIndex(gun);
    if (slot >= 0) {
        PutInSlot(static_cast<size_t>(slot), gun->GetGunByLevel(GetGunLevel(gun)));
        UpdateGun();
        return;
    }
    // Only an owned gun can be taken into a hand.
    if (GunLevelRef level = GetCurrentPurchasedGunLevel(gun)) EquipIntoFreeOrSelectedHand(level);
}

void GunManager::EquipIntoFreeOrSelectedHand(const GunLevelRef& level) {
    if (!level) return;
    // Guarantees at least one slot; with none, the clamp below would get an upper bound of -1 and
    // PutInSlot would write outside the vector.
    if (EquippedGuns.empty()) EquippedGuns.assign(2, nullptr);
    const int32_t h = currentSelectHand;
    // An empty hand is always filled before a held gun is replaced, the left one first.
    auto freeSlot = std::find(EquippedGuns.begin(), EquippedGuns.end(), nullptr);
    size_t target = freeSlot != EquippedGuns.end() ? static_cast<size_t>(freeSlot - EquippedGuns.begin())
                                                   : static_cast<size_t>(std::clamp<int32_t>(h, 0, static_cast<int32_t>(EquippedGuns.size()) - 1));
    PutInSlot(target, level);
    // Alternates the hand to be replaced next. From 0, the first gun goes left and the selection
    // becomes 1; the second fills the free right hand and it becomes 0; a third then replaces the
    // left gun and it becomes 1.
    currentSelectHand = 1 - h;
    UpdateGun();
    UpdateInventoryUI();
}

// Only writes the slot and logs the choice. The slot must already exist, and the caller has to
// call UpdateGun afterwards for the hand Gun to follow.
void GunManager::PutInSlot(size_t slot, const GunLevelRef& level) {
    EquippedGuns[slot] = level;
    // The starting loadout (the default gun, a restored run) is not a player's choice.
    if (level && !restoring_)
        GameEventLog::Emit("gun_equipped", {{"gun", level->gunName}, {"level", static_cast<int>(level->levelIndex)},
                                            {"hand", HandName(slot)}});
}

// Leaves both held guns as they are; only the hand that the next replacement goes to changes.
void GunManager::PostEquip(int targetIndex) {
    currentSelectHand = targetIndex;
    UpdateGun();
    UpdateInventoryUI();
}

void GunManager::UpdateGun() {
    for (size_t i = 0; i < Guns.size(); ++i) {
        Gun* gun = Guns[i].get();
        if (!gun) continue;
        // A hand Gun with no matching slot is treated as empty-handed, so the two lists may differ
        // in length.
        GunLevelRef level = i < EquippedGuns.size() ? EquippedGuns[i] : nullptr;
        if (level) {
            gun->DisableFire = false;
            gun->GunData = level;
            gun->UpdateModel();
        } else {
            gun->DisableFire = true;
        }
    }
    // Raised once after the loop, so listeners see both hands updated. It fires on every call,
    // even if nothing changed.
    onGunsChanged.Invoke();
}

void GunManager::UpdateInventoryUI() {
    for (size_t i = 0; i < InventoryUIImages.size(); ++i) {
        eng::Image* image = InventoryUIImages[i].get();
        if (!image) continue;
        GunLevelRef level = i < EquippedGuns.size() ? EquippedGuns[i] : nullptr;
        // An empty hand hides its picture and leaves the old sprite in place, which is set anew
        // before the picture shows again.
        image->SetEnabled(static_cast<bool>(level));
        if (level) image->sprite = level->art;
    }
}

void GunManager::ActiveGuns(bool active) {
    for (auto& ref : Guns) {
        Gun* gun = ref.get();
        // A missing Gun reference ends the walk too, so the hands after it keep their state.
        if (!gun || !gun->GunData) break;
        gun->DisableFire = !active;
        if (Aim* aim = gun->aim.get()) aim->canAim = active;
    }
}

// [SECTION] Loadout queries

GunState GunManager::GetGunState(const GunRef& gun) const {
    // Ownership is asked first, so a gun that is held without an owned record still answers
    // NotPurchased.
    if (!IsGunAlreadyPurchased(gun)) return GunState::NotPurchased;
    return IsGunEquipped(gun) ? GunState::PurchasedAndEquipped : GunState::PurchasedNotEquipped;
}

int32_t GunManager::GetGunLevel(const GunRef& gun) const {
    const PurchasedGun* p = GetPurchasedGun(gun);
    return p ? p->Level : 0;
}

GunLevelRef GunManager::GetCurrentPurchasedGunLevel(const GunRef& gun) const {
    const PurchasedGun* p = GetPurchasedGun(gun);
    return p && p->gun ? p->gun->GetGunByLevel(p->Level) : nullptr;
}

GunLevelRef GunManager::GetGun(const GunRef& gun) const {
    // The fallback to level 0 lets a gun that is not owned yet still show figures, as
    // GetCurrentGunDPS does.
    if (GunLevelRef owned = GetCurrentPurchasedGunLevel(gun)) return owned;
    return gun ? gun->GetGunByLevel(0) : nullptr;
}

float GunManager::GetCurrentGunDPS(const GunRef& gun) const {
    GunLevelRef level = GetGun(gun);
    return level ? level->GetGunDPS() : 0.0f;
}

// A gun that is not owned counts as level 0, so this can be true for it; Upgrade therefore checks
// ownership first. With three levels the answer is true at 0 and 1 and false at 2.
bool GunManager::IsNextLevelAvailable(const GunRef& gun) const { return gun && GetGunLevel(gun) < gun->GetMaxLevel(); }

int32_t GunManager::GetGunUpgradeCost(const GunRef& gun) const {
    if (!gun) return 0;
    const PurchasedGun* p = GetPurchasedGun(gun);
    return p ? gun->GetUpgradeCost(p->Level) : gun->GetGunInitialPrice();
}

bool GunManager::IsGunAlreadyPurchased(const GunRef& gun) const { return GetPurchasedGun(gun) != nullptr; }

bool GunManager::IsGunAlreadyPurchased(const GunLevelRef& gunLevel) const { return GetPurchasedGun(gunLevel) != nullptr; }

// Compares names, not pointers, so two gun objects of the same name count as one gun. The pointer
// points into Purchased and is no longer valid once that vector grows or is cleared.
const PurchasedGun* GunManager::GetPurchasedGun(const GunRef& gun) const {
    if (!gun) return nullptr;
    for (const PurchasedGun& p : Purchased)
        if (p.gun && p.gun->name == gun->name) return &p;
    return nullptr;
}

// Finds the owner through the address of the level object, so an equal copy of a level would have
// no owner.
const PurchasedGun* GunManager::GetPurchasedGun(const GunLevelRef& gunLevel) const {
    if (!gunLevel) return nullptr;
    for (const PurchasedGun& p : Purchased)
        if (p.gun && p.gun->CheckGunLevelExists(gunLevel.get())) return &p;
    return nullptr;
}

PurchasedGun* GunManager::GetPurchasedGun(const GunRef& gun) {
    // as_const selects the const overload; without it this method would call itself forever.
    // Casting const away is allowed because this object is not const here.
    return const_cast<PurchasedGun*>(std::as_const(*this).GetPurchasedGun(gun));
}

PurchasedGun* GunManager::GetPurchasedGun(const GunLevelRef& gunLevel) {
    return const_cast<PurchasedGun*>(std::as_const(*this).GetPurchasedGun(gunLevel));
}

bool GunManager::IsGunEquipped(const GunRef& gun) const { return GetEquippedGunIndex(gun) >= 0; }

GunLevelRef GunManager::GetEquippedGun(const GunRef& gun) const {
    const int i = GetEquippedGunIndex(gun);
    return i >= 0 ? EquippedGuns[static_cast<size_t>(i)] : nullptr;
}

int GunManager::GetEquippedGunIndex(const GunRef& gun) const {
    if (!gun) return -1;
    // Any level of the gun matches, not just the owned one, which is how an upgraded gun is found
    // while its old level is still in the hand.
    for (size_t i = 0; i < EquippedGuns.size(); ++i)
        if (EquippedGuns[i] && gun->CheckGunLevelExists(EquippedGuns[i].get())) return static_cast<int>(i);
    return -1;
}

GunLevelRef GunManager::GetHandGun(HandGunIndex hand) const {
    // A value outside the enum's range, a negative one included, becomes an index past the end and
    // answers nullptr.
    const auto i = static_cast<size_t>(hand);
    return i < EquippedGuns.size() ? EquippedGuns[i] : nullptr;
}

const GunRegister* GunManager::FindRegister(int32_t id) const {
    for (const GunRegister& r : GunRegistry)
        if (r.id == id) return &r;
    return nullptr;
}

void GunManager::AssignGunRegisterID() {
    for (size_t i = 0; i < GunRegistry.size(); ++i) GunRegistry[i].id = static_cast<int32_t>(i);
}

// [SECTION] Saved texts

std::vector<std::string> GunManager::GetPurchasedGunSaveData() const {
    std::vector<std::string> out;
    for (const PurchasedGun& p : Purchased) {
        const auto reg = std::find_if(GunRegistry.begin(), GunRegistry.end(),
                                      [&](const GunRegister& r) { return r.gun && p.gun && r.gun->name == p.gun->name; });
        // A gun without a register has no id to write, so it is logged and skipped while the other
        // guns are still saved.
        if (reg == GunRegistry.end()) {
            eng::Log::Error("GunManager: owned gun '" + (p.gun ? p.gun->name : std::string("?")) +
                            "' has no register and is left out of the saved run");
            continue;
        }
        out.push_back(EntryText(reg->id, p.Level));
    }
    return out;
}

std::vector<std::string> GunManager::GetEquippedGunSaveData() const {
    std::vector<std::string> out;
    for (const GunLevelRef& slot : EquippedGuns) {
        // Empty hands write nothing, so an entry's position in the list is not a hand number.
        if (!slot) continue;
        const PurchasedGun* owner = GetPurchasedGun(slot);
        if (!owner) continue;
        const auto reg = std::find_if(GunRegistry.begin(), GunRegistry.end(),
                                      [&](const GunRegister& r) { return r.gun == owner->gun; });
        if (reg == GunRegistry.end()) continue;
        // Writes the owned level, not the index of the held level object, because the restore
        // refuses a held entry whose level differs from the owned one.
        out.push_back(EntryText(reg->id, owner->Level));
    }
    return out;
}

bool GunManager::UpdatePurchasedGunFromSavedData(const std::vector<std::string>& savedData) {
    // Everything is checked before anything changes, so a damaged list leaves no
    // half-restored loadout behind.
    std::vector<PurchasedGun> restored;
    for (size_t i = 0; i < savedData.size(); ++i) {
        const auto entry = ReadSavedEntry("owned", i, savedData[i]);
        // ReadSavedEntry has already logged the problem and reset the loadout, so nothing is left
        // to do but answer false.
        if (!entry) return false;
        restored.push_back(*entry);
    }
    // A gun listed twice ends up as one record with the level of its last entry, since the second
    // finds the record the first one added. An empty list changes nothing and is still accepted.
    for (const PurchasedGun& p : restored) {
        // A gun owned already (the default gun, added at the start) takes its saved
        // level, so upgrades bought before the interruption are kept.
        if (PurchasedGun* owned = GetPurchasedGun(p.gun))
            owned->Level = p.Level;
        else
            Purchased.push_back(p);
    }
    // The hands are not touched here; they follow when the held list is restored or Start runs.
    onGunsChanged.Invoke();
    return true;
}

bool GunManager::UpdateEquippedGunsFromSavedData(const std::vector<std::string>& savedData) {
    // After a damaged owned list the default loadout stands: held entries would name
    // guns or levels the reset no longer has.
    if (damagedSaveReported_) return false;
    // Gathers the levels first, so the hands are changed only once the whole list has passed.
    std::vector<GunLevelRef> levels;
    for (size_t i = 0; i < savedData.size(); ++i) {
        const auto entry = ReadSavedEntry("held", i, savedData[i]);
        if (!entry) return false;
        const std::string where = "held gun entry " + std::to_string(i) + " \"" + savedData[i] + "\"";
        if (!IsGunAlreadyPurchased(entry->gun)) return Reject(where + " is a gun that is not owned");
        if (i >= 2) return Reject(where + " is more than the two hands hold");
        // A hand holds a gun at the level it is owned at (the saved text is written
        // so), and no gun is in both hands.
        if (GetPurchasedGun(entry->gun)->Level != entry->Level)
            return Reject(where + " is not at the level the gun is owned at");
        // Looks for any level of this gun among those gathered so far, which catches the same gun
        // named for both hands.
        const auto& own = entry->gun->GunLevels;
        if (std::any_of(levels.begin(), levels.end(), [&](const GunLevelRef& l) { return std::find(own.begin(), own.end(), l) != own.end(); }))
            return Reject(where + " is a gun the other hand holds");
        // The index is in range: ReadSavedEntry refuses levels below 0 or above GetMaxLevel.
        levels.push_back(entry->gun->GunLevels[static_cast<size_t>(entry->Level)]);
    }
    // With both hands emptied, Equip fills them from the left in list order. If old guns stayed,
    // it would replace the selected hand instead.
    std::fill(EquippedGuns.begin(), EquippedGuns.end(), nullptr);
    restoring_ = true;
    for (const GunLevelRef& level : levels)
        if (std::find(EquippedGuns.begin(), EquippedGuns.end(), level) == EquippedGuns.end()) Equip(level);
    restoring_ = false;
    // Also when the list was empty: a hand left without a gun must stop firing.
    UpdateGun();
    UpdateInventoryUI();
    return true;
}

std::optional<PurchasedGun> GunManager::ReadSavedEntry(const char* list, size_t index, const std::string& text) {
    const auto entry = ParseEntry(text);
    // A text that could not be parsed leaves reg null; the chain below tests entry first, so it is
    // reported as malformed rather than as an unknown gun.
    const GunRegister* reg = entry ? FindRegister(entry->id) : nullptr;
    const std::string where = std::string(list) + " gun entry " + std::to_string(index) + " \"" + text + "\"";
    std::string problem;
    if (!entry)
        problem = " is not two whole numbers around '@'";
    else if (!reg || !reg->gun)
        problem = " names no registered gun";
    else if (entry->level < 0 || entry->level > reg->gun->GetMaxLevel())
        problem = " has a level outside the gun's levels";
    if (!problem.empty()) {
        Reject(where + problem);
        return std::nullopt;
    }
    return PurchasedGun(entry->level, reg->gun);
}

// The log line is written once, but the reset happens on every call. The flag stays set, and
// UpdateEquippedGunsFromSavedData reads it to refuse a held list that follows a damaged owned
// list.
bool GunManager::Reject(const std::string& what) {
    if (!damagedSaveReported_) {
        damagedSaveReported_ = true;
        eng::Log::Error("GunManager: the saved run's guns are damaged (" + what +
                        "); the run goes on with the default gun");
    }
    ResetToDefaultLoadout();
    return false;
}

void GunManager::ResetToDefaultLoadout() {
    Purchased.clear();
    // Emptied before the default gun is equipped, so that it goes into the left hand; the
    // selection then moves on to the right.
    EquippedGuns.assign(2, nullptr);
    currentSelectHand = 0;
    if (defaultGun) {
        // Owned before it is held, so listeners told by Equip find the default gun's record in
        // place.
        Purchased.emplace_back(0, defaultGun);
        restoring_ = true;
        Equip(defaultGun->GetGunByLevel(0));
        restoring_ = false;
    } else {
        // With no default gun there is no Equip call to refresh anything, so the hands are
        // disabled and the pictures hidden here.
        UpdateGun();
        UpdateInventoryUI();
    }
}

// [SECTION] Feedback

void GunManager::Toast(const std::string& text) {
    // The assigned toast system wins over the current one; with neither, the text is dropped and
    // the shop operation carries on.
    if (ToastSystem* toasts = ToastManager ? ToastManager.get() : ToastSystem::Current()) toasts->PushToast(text);
}

void GunManager::PlayBuy() {
    // Without a sound service the purchase or upgrade simply stays silent.
    if (SFXService* sfx = SFXService::Instance()) sfx->Play("Buy");
}
