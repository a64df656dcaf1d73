// The saved run's gun lists ("{id}@{level}" joined by "&") as the run restores them,
// over the game's own guns: a list is taken whole or refused (the default loadout,
// one log line), and the loadout it ends with is written and read back.
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "persistence/storage_data.h"
#include "platform/core/engine.h"
#include "player/gun_content.h"
#include "player/gun_manager.h"

namespace {

struct Game {
    Game() {
        eng::Object& o = engine.CreateObject("GunManager");
        o.SetActive(false);
        guns = &o.AddComponent<GunManager>();
        guns->defaultGun = GunContent::Shared().DefaultGun();
        guns->GunRegistry = GunContent::Shared().Registry();
        o.SetActive(true);
        engine.Tick(1.0f / 60.0f);
    }
    eng::Engine engine;
    GunManager* guns = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    std::string_view text = fuzz::Text(data, size);
    const size_t nl = text.find('\n');
    const std::vector<std::string> owned = StorageData::Split(text.substr(0, nl));
    const std::vector<std::string> held =
        StorageData::Split(nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1));
    std::vector<std::string> ownedNow, heldNow;
    {
        Game game;  // a scene of its own: a damaged list is reported once per scene
        GunManager& guns = *game.guns;
        if (guns.UpdatePurchasedGunFromSavedData(owned)) (void)guns.UpdateEquippedGunsFromSavedData(held);
        ownedNow = guns.GetPurchasedGunSaveData();
        heldNow = guns.GetEquippedGunSaveData();
    }
    // The loadout it ends with (the one taken or the default) is written and taken
    // back whole by the next scene.
    Game again;
    GunManager& back = *again.guns;
    if (!back.UpdatePurchasedGunFromSavedData(ownedNow) || !back.UpdateEquippedGunsFromSavedData(heldNow)) std::abort();
    if (back.GetPurchasedGunSaveData() != ownedNow || back.GetEquippedGunSaveData() != heldNow) std::abort();
    return 0;
}
