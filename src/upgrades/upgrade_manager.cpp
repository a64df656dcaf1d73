/*
 * Keeps the bought level of each permanent upgrade in memory, in step with its stored text, and
 * applies those levels to starting values. Create fills the register list from design data, Awake
 * claims the single instance and publishes it as the source of saved upgrades, and
 * UpdateDataFromMemory then lays the stored levels over the registers. SaveDataToMemory writes the
 * whole list back, both after a repair and from UpgradeRegister::Purchase. The registers must
 * exist before the store is read, because stored ids are matched against them.
 */
#include "upgrades/upgrade_manager.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <optional>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "persistence/storage_data.h"
#include "persistence/storage_service.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "upgrades/upgrade_data_files.h"

namespace {

constexpr const char* kTag = "<color=#0096FF>Upgrade Manager: </color>";

// The number must use up the whole text: "3x", " 3" and "+3" are refused, as is a value too large
// for int. "-1" does parse, so the caller checks the range.
std::optional<int> WholeNumber(std::string_view text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// "id@level" with two whole numbers and exactly one separator.
std::optional<std::pair<int, int>> ParseStoredText(std::string_view text) {
    const size_t at = text.find('@');
    // "2@5" gives id 2 and level 5; "1@2@3" is refused here, and "@3" fails below because its id
    // is empty.
    if (at == std::string_view::npos || text.find('@', at + 1) != std::string_view::npos) return std::nullopt;
    auto id = WholeNumber(text.substr(0, at));
    auto level = WholeNumber(text.substr(at + 1));
    if (!id || !level) return std::nullopt;
    return std::pair{*id, *level};
}

}  // namespace

// The run may be built in the same frame as the start-up scene (the level runner
// loads both at once), so the bought levels are read as soon as the registry exists,
// not only at its first frame.
void UpgradeManager::Awake() {
    // A second instance stops here, before it can replace the locator or read and rewrite the
    // store.
    if (!ClaimInstance(this, /*persistent=*/true)) return;
    // The lambda looks the instance up when it is called instead of holding on to `this`.
    SavedUpgradeSource::SetLocator([]() -> const SavedUpgradeSource* { return UpgradeManager::Instance(); });
    Memory = StorageService::Instance();
    UpdateDataFromMemory();
}

void UpgradeManager::Start() {
    if (Instance() != this) return;
    // Tries again in case the storage service did not exist yet when Awake ran.
    if (!Memory) Memory = StorageService::Instance();
}

StorageService* UpgradeManager::Storage() {
    if (!Memory) Memory = StorageService::Instance();
    return Memory.get();
}

// The pointer leads into Upgrades, so it must not be kept across a change to that list's size.
UpgradeRegister* UpgradeManager::GetRegister(int Id) {
    for (UpgradeRegister& r : Upgrades)
        if (r.id == Id) return &r;
    return nullptr;
}

void UpgradeManager::UpdateDataFromMemory() {
    StorageService* storage = Storage();
    StorageData* entry = storage ? storage->GetData(StorageCommonKeyType::CharacterUpgrade) : nullptr;
    // Nothing stored yet is normal for a new player: the levels stay as they are and no error is
    // logged.
    if (!entry || !entry->Exists()) return;
    std::vector<std::string> texts;
    try {
        texts = entry->ReadArray();
    } catch (const std::exception& e) {
        // A value that does not decrypt stays stored as it is (the store's rule).
        eng::Log::Errorf("{}the stored upgrade levels 'CK_CU' cannot be read ({}); nothing counts as bought", kTag, e.what());
        return;
    }
    std::vector<std::string> damaged;
    // One flag per register, by position in Upgrades, to notice an id that is stored twice.
    std::vector<bool> seen(Upgrades.size(), false);
    for (const std::string& text : texts) {
        auto parsed = ParseStoredText(text);
        if (!parsed) {
            damaged.push_back(fmt::format("\"{}\" is not id@level", text));
            continue;
        }
        auto [id, level] = *parsed;
        UpgradeRegister* reg = GetRegister(id);
        if (!reg) {
            damaged.push_back(fmt::format("\"{}\" names no upgrade", text));
            continue;
        }
        // GetRegister returns an element of Upgrades, so the pointer difference is its position in
        // the list.
        const size_t index = static_cast<size_t>(reg - Upgrades.data());
        const int levels = static_cast<int>(reg->Data.Levels.size());
        if (level < 0 || level > levels) {
            damaged.push_back(fmt::format("\"{}\" is outside the upgrade's {} levels", text, levels));
            // With 5 levels, a stored 9 becomes 5 and a stored -1 becomes 0. The entry is still
            // used, unlike one that cannot be parsed or matched.
            level = std::clamp(level, 0, levels);
        }
        if (seen[index]) {
            damaged.push_back(fmt::format("\"{}\" repeats upgrade {}", text, id));
            // "1@2" followed by "1@4" gives 4, in either order. Both numbers have been clamped by
            // now, so the larger one is within range too.
            level = std::max(level, reg->currentLevel);  // keep the most bought
        }
        seen[index] = true;
        reg->id = id;
        reg->currentLevel = level;
    }
    // An intact store is not written back.
    if (damaged.empty()) return;
    eng::Log::Errorf("{}the stored upgrade levels 'CK_CU' were damaged ({}); they are stored again as read", kTag,
                     fmt::join(damaged, "; "));
    try {
        // The registers already hold the repaired levels, so if this write fails they still count
        // in memory and just the error is logged.
        SaveDataToMemory();
    } catch (const std::exception& e) {
        eng::Log::Errorf("{}the repaired upgrade levels could not be stored ({})", kTag, e.what());
    }
}

void UpgradeManager::SaveDataToMemory() {
    StorageService* storage = Storage();
    StorageData* entry = storage ? storage->GetData(StorageCommonKeyType::CharacterUpgrade) : nullptr;
    // A missing entry is logged without an exception, whereas an exception from Write below
    // reaches the caller; Purchase relies on that to take its level back.
    if (!entry) {
        eng::Log::Error(std::string(kTag) + "there is no stored entry CharacterUpgrade; the upgrade levels are not kept");
        return;
    }
    entry->Write(StoredTexts(Upgrades));
}

float UpgradeManager::GetSavedUpgradedValue(EffectArea effect, float baseValue) const {
    float value = baseValue;
    for (const UpgradeRegister& r : Upgrades) {
        if (r.currentLevel <= 0) continue;
        // Each effect works on the result of the one before, so the order of registers and levels
        // can change the final number.
        for (const Effect& e : r.Data.GetCertainEffectsTillLevel(r.currentLevel, effect)) value = e.GetValue(value);
    }
    return value;
}

std::vector<std::string> UpgradeManager::StoredTexts(const std::vector<UpgradeRegister>& registers) {
    std::vector<std::string> out;
    out.reserve(registers.size());
    for (const UpgradeRegister& r : registers) out.push_back(fmt::format("{}@{}", r.id, r.currentLevel));
    return out;
}

std::vector<UpgradeRegister> UpgradeManager::RegistersFor(const std::vector<UpgradeDataObject>& upgrades) {
    std::vector<UpgradeRegister> out;
    out.reserve(upgrades.size());
    // The values follow the field order of UpgradeRegister: id, design data, level. Each register
    // gets its own copy of the data.
    for (const UpgradeDataObject& data : upgrades) out.push_back({data.id, data, 0});
    return out;
}

// The file is loaded before the other overload runs, so a design data error leaves no half-built
// manager object behind.
UpgradeManager& UpgradeManager::Create(eng::Engine& engine) { return Create(engine, UpgradeDataFiles::LoadUpgrades()); }

UpgradeManager& UpgradeManager::Create(eng::Engine& engine, const std::vector<UpgradeDataObject>& upgrades) {
    UpgradeManager* manager = nullptr;
    engine.Build([&] {
        manager = &engine.CreateObject("UpgradeManager").AddComponent<UpgradeManager>();
        // Awake matches the stored texts against these registers. With an empty list every stored
        // text would count as damaged, and the repair would store an empty list over the bought
        // levels.
        manager->Upgrades = RegistersFor(upgrades);
    });
    return *manager;
}
