// The saved run as the next launch reads it, from a store whose entries hold any
// text (one line of the input per entry, in the order below): the record is read or
// refused with the documented errors (StorageError, FormatError, std::runtime_error).
#include <memory>
#include <stdexcept>

#include "fuzz_input.h"
#include "persistence/storage_common_keys.h"
#include "persistence/storage_service.h"
#include "platform/core/engine.h"
#include "platform/storage/preference_store.h"
#include "run/game_data.h"

namespace {

using Key = StorageCommonKeyType;

struct Game {
    Game() {
        eng::PreferenceStore::Install(std::make_shared<eng::MemoryPreferenceStore>());
        storage = &StorageService::Create(engine);
        engine.Tick(1.0f / 60.0f);
    }
    eng::Engine engine;
    StorageService* storage = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    static Game game;
    StorageService& s = *game.storage;
    const std::vector<StorageData*> entries{
        s.GetData(Key::SavedGame),          s.GetData(Key::SavedCurrentWave), s.GetData(Key::SavedUpgrades),
        s.GetData(Key::SavedWeapons),       s.GetData(Key::SavedEquippedWeapons), s.GetData(Key::SavedRemainTime),
        s.GetData(Key::SavedLevelProgress), s.GetData(Key::SavedCurrentCoins), s.GetData(Key::SavedHP),
        s.GetData(Key::SavedShield),        s.GetData(GameData::kLevelNumberKey)};
    std::string_view text = fuzz::Text(data, size);
    for (StorageData* entry : entries) {
        const size_t nl = text.find('\n');
        const std::string_view line = text.substr(0, nl);
        // Written raw, as a damaged store holds it (no kind check on the way in).
        eng::PreferenceStore::Current().SetString(entry->Key(), line);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    }
    GameData record;
    try {
        if (record.IsGameSaved(s)) record.LoadGameDataFromMemory(s);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
