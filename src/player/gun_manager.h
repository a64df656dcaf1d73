#pragma once
// Which guns the hero owns during a run, at which level, and which gun level each
// hand holds; pushes that into the two hand Guns. A run starts with the default gun;
// the run's gun shop buys, equips and upgrades more with the run's coins. The saved
// run stores owned and held guns as "{id}@{level}" texts written and read here.
//
//   [SECTION] Records      GunState, HandGunIndex, PurchasedGun, GunRegister
//   [SECTION] GunManager   fields, shop operations, loadout queries, saved texts
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/event.h"
#include "platform/core/single_instance.h"
#include "platform/core/weak_ref.h"
#include "player/gun_data.h"
#include "run/run_neighbours.h"

class Gun;
class ToastSystem;
namespace eng {
class Image;
}

// [SECTION] Records

enum class GunState : int32_t {
    NotPurchased = 0,
    PurchasedNotEquipped = 1,
    PurchasedAndEquipped = 2,
};

enum class HandGunIndex : int32_t {
    LeftHand = 0,
    RightHand = 1,
};

struct PurchasedGun {
    // 0 = the gun's first level.
    int32_t Level = 0;
    GunRef gun;
    PurchasedGun() = default;
    PurchasedGun(int32_t level, GunRef g) : Level(level), gun(std::move(g)) {}
};

// A gun with its number in saved data. Ids are unique and never change between
// versions of the game, since saved runs store them.
struct GunRegister {
    int32_t id = 0;
    GunRef gun;
};

// [SECTION] GunManager

class GunManager : public eng::Behaviour, public RunGuns, public eng::SingleInstance<GunManager> {
public:
    // Where refusals and confirmations go; the scene's toast system when unset.
    eng::WeakRef<ToastSystem> ToastManager;
    // The gun every run starts with.
    GunRef defaultGun;
    // Every gun of the game with its saved-data id.
    std::vector<GunRegister> GunRegistry;
    // The hand guns: slot 0 left, slot 1 right.
    std::vector<eng::WeakRef<Gun>> Guns;
    // The gun level held in each hand, or nullptr.
    std::vector<GunLevelRef> EquippedGuns{nullptr, nullptr};
    // Owned guns in order of acquisition (the default gun first).
    std::vector<PurchasedGun> Purchased;
    // The slot a newly held gun replaces when both hands are full (0 or 1).
    int32_t currentSelectHand = 0;
    // The in-run slot pictures of the held guns, one per hand.
    std::vector<eng::WeakRef<eng::Image>> InventoryUIImages;

    // Raised after every change of what is owned, held or at which level, so the
    // gun shop's cards refresh themselves.
    eng::Event<> onGunsChanged;

    void Awake() override;
    // Adds the default gun at level 0 and puts it in a hand.
    void Start() override;

    // [SECTION] Shop operations (toasts and the "Buy" sound as the player sees them)
    void Purchase(const GunRef& gun);
    void Upgrade(const GunRef& gun);
    void Equip(const GunRef& gun);
    void Equip(const GunLevelRef& gun);
    void Equip(const PurchasedGun& gun);

    // [SECTION] Loadout queries
    GunState GetGunState(const GunRef& gun) const;
    // The owned gun's level, or 0 when not owned.
    int32_t GetGunLevel(const GunRef& gun) const;
    GunLevelRef GetCurrentPurchasedGunLevel(const GunRef& gun) const;
    // The owned gun's current level, or level 0 when not owned.
    GunLevelRef GetGun(const GunRef& gun) const;
    float GetCurrentGunDPS(const GunRef& gun) const;
    bool IsNextLevelAvailable(const GunRef& gun) const;
    // Not owned: the initial price; owned: the price of the next level (or the last).
    int32_t GetGunUpgradeCost(const GunRef& gun) const;
    // Owned by name (ordinal comparison).
    bool IsGunAlreadyPurchased(const GunRef& gun) const;
    // Some owned gun contains this very level object.
    bool IsGunAlreadyPurchased(const GunLevelRef& gunLevel) const;
    // The first owned record by name / by level object; nullptr when none.
    PurchasedGun* GetPurchasedGun(const GunRef& gun);
    PurchasedGun* GetPurchasedGun(const GunLevelRef& gunLevel);
    const PurchasedGun* GetPurchasedGun(const GunRef& gun) const;
    const PurchasedGun* GetPurchasedGun(const GunLevelRef& gunLevel) const;
    bool IsGunEquipped(const GunRef& gun) const;
    GunLevelRef GetEquippedGun(const GunRef& gun) const;
    // The first slot holding a level of the gun, or -1.
    int GetEquippedGunIndex(const GunRef& gun) const;
    GunLevelRef GetHandGun(HandGunIndex hand) const;
    int GetHandEquipTargetIndex() const { return 1 - currentSelectHand; }
    void PostEquip(int targetIndex);

    // The run: false when the player loses, true after a revive. Walks the hand guns
    // in order and stops at the first one that holds no gun level.
    void ActiveGuns(bool active) override;

    // [SECTION] Saved texts ("{0}@{1}": register id, '@', level)
    std::vector<std::string> GetPurchasedGunSaveData() const;
    std::vector<std::string> GetEquippedGunSaveData() const;
    // Restoring validates every entry first (two decimal integers around '@', an id
    // some register has, a held level inside the gun's levels, a held gun that is
    // owned). A damaged list changes nothing but falls back to the default loadout,
    // reported once per scene in the log; answers whether the list was taken.
    bool UpdatePurchasedGunFromSavedData(const std::vector<std::string>& savedData);
    bool UpdateEquippedGunsFromSavedData(const std::vector<std::string>& savedData);

    // Sets every register's id to its index in GunRegistry (a tool for new data;
    // ids of shipped guns must not change).
    void AssignGunRegisterID();

    // The register with this id, or nullptr.
    const GunRegister* FindRegister(int32_t id) const;

    // Refreshes the hands (every held gun's model is rebuilt) and the slot pictures.
    void UpdateGun();
    void UpdateInventoryUI();

private:
    void EquipIntoFreeOrSelectedHand(const GunLevelRef& level);
    void PutInSlot(size_t slot, const GunLevelRef& level);
    void ResetToDefaultLoadout();
    // Logs the damage (the first time only), falls back to the default loadout and
    // answers false.
    bool Reject(const std::string& what);
    // One saved entry as a gun and level, checked against the registry; none (and
    // the list rejected) when it does not fit.
    std::optional<PurchasedGun> ReadSavedEntry(const char* list, size_t index, const std::string& text);
    void Toast(const std::string& text);
    void PlayBuy();
    bool damagedSaveReported_ = false;
    bool restoring_ = false;
};
