#include "persistence/storage_service.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <variant>
#include <stdexcept>

#include "persistence/storage_setup.h"
#include "platform/core/engine.h"
#include "platform/core/file_text.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/storage/preference_store.h"

using Vantorel::CommonTools::StringExtensions;

void StorageService::Awake() {
    bool first = ClaimInstance(this, /*persistent=*/true);
    LogDuplicates();
    if (first) {
        PrepareEncryption();
        engine().sceneLoaded.AddListener(this, [](int) { eng::PreferenceStore::Current().Checkpoint(); });
    }
    InitCheck();
    if (first) ReportDamaged();
}

void StorageService::OnDestroy() {
    // The engine may be gone by the time the object is destroyed, hence the null test. Left
    // registered, the listener would still be tied to a destroyed owner.
    if (eng::Engine* e = eng::Engine::CurrentOrNull()) e->sceneLoaded.RemoveAllListeners(this);
}

void StorageService::OnApplicationPause(bool paused) {
    if (paused) eng::PreferenceStore::Current().Checkpoint();
}

void StorageService::OnApplicationQuit() { eng::PreferenceStore::Current().Checkpoint(); }

// Reports the first repeated key and stops; the list itself is not changed. GetData returns the
// earlier of two entries with the same key.
void StorageService::LogDuplicates() {
    std::set<std::string> seen;
    for (StorageData& d : Data)
        if (!seen.insert(d.Key()).second) {
            eng::Log::Error("<color=red>Storage Manager:</color> Duplicate Data is not allowed");
            return;
        }
}

void StorageService::PrepareEncryption() {
    // Derive every encrypted entry's key and IV now, at start-up, not in a frame.
    const bool persistent = eng::PreferenceStore::Current().isPersistent();
    for (StorageData& d : Data) {
        if (!d.isEncrypted) continue;
        // Values of an in-memory store end with the process: a pass phrase of this
        // session loses nothing (tools and tests that configure none still run).
        if (d.Encryption.SecretKey.empty() && !persistent) d.Encryption.SecretKey = StorageSetup::SessionPassPhrase();
        if (!d.Encryption.UseCustomSalt)
            eng::Log::Warningf("<color=red>Storage Manager:</color> '{}' is encrypted with a random salt: every "
                               "write derives a new key", d.Key());
        d.Encryption.Prepare();
    }
}

void StorageService::InitCheck() {
    StorageService* instance = Instance();
    // Takes the entries of the surviving instance, so a later copy does not bring in its own list.
    FirstLaunch((instance ? instance : this)->Data);
}

namespace {

// What is wrong with the first-launch flag, or none when it is the integer 1.
std::optional<std::string> FlagProblem(const eng::PreferenceStore& store) {
    const std::string_view key = StorageCommonKeys::InitializationKey;
    if (auto d = store.DamagedRows().find(key); d != store.DamagedRows().end()) return "is damaged (" + d->second + ")";
    std::optional<eng::PreferenceStore::Value> flag = store.Get(key);
    if (!flag) return "is missing";
    if (const int* v = std::get_if<int>(&*flag)) {
        if (*v == 1) return std::nullopt;
        return "is " + std::to_string(*v) + ", not 1";
    }
    return std::string("is damaged (") + (std::holds_alternative<float>(*flag) ? "a float" : "a text") +
           " where the integer 1 belongs)";
}

// A store never written holds nothing but, perhaps, the flag itself: the flag alone
// cannot tell a first launch from progress whose flag was damaged.
bool NeverWritten(const eng::PreferenceStore& store) {
    for (const std::string& k : store.Keys())
        if (k != StorageCommonKeys::InitializationKey) return false;
    for (const auto& [k, why] : store.DamagedRows())
        if (k != StorageCommonKeys::InitializationKey) return false;
    return true;
}

}  // namespace

namespace {

template <class Entries>
bool FirstLaunchOf(Entries& entries) {
    eng::PreferenceStore& store = eng::PreferenceStore::Current();
    std::optional<std::string> problem = FlagProblem(store);
    if (!problem) return false;
    if (NeverWritten(store)) {
        store.WriteGroup([&] {
            for (StorageData& d : entries) d.Reset();
            store.SetInt(StorageCommonKeys::InitializationKey, 1);
        });
        return true;
    }
    eng::Log::Warningf("<color=red>Storage Manager:</color> the first-launch flag '{}' {}, but progress is stored: "
                       "nothing is reset, the flag is set again",
                       StorageCommonKeys::InitializationKey, *problem);
    store.SetInt(StorageCommonKeys::InitializationKey, 1);
    return false;
}

}  // namespace

bool StorageService::FirstLaunch(std::vector<StorageData>& entries) { return FirstLaunchOf(entries); }
bool StorageService::FirstLaunch(std::deque<StorageData>& entries) { return FirstLaunchOf(entries); }

void StorageService::SetEntries(std::vector<StorageData> entries) {
    Data.assign(std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
}

StorageData& StorageService::AddEntry(StorageData entry) { return Data.emplace_back(std::move(entry)); }

void StorageService::ReportDamaged() {
    for (StorageData& d : Data) {
        std::optional<std::string> problem = d.Problem();
        if (!problem) continue;
        if (problem->starts_with("is missing"))
            d.Report(*problem + "; it reads as its default \"" + d.defaultValue + "\" until it is written");
        else
            d.Report(*problem + "; it is left as it is: what reads it falls back or refuses, for this entry alone");
    }
}

// Opens no group of its own: a caller that needs all resets or none wraps the call in WriteGroup.
void StorageService::ResetAllSavedData() {
    for (StorageData& d : Data) d.Reset();
}

StorageData* StorageService::GetData(StorageCommonKeyType keyType) {
    // A member outside the table throws here, so nullptr means only that no entry has the key.
    return GetData(StorageCommonKeys::GetStorageKey(keyType));
}

// The pointer leads into Data and is lost when that vector is resized or replaced.
StorageData* StorageService::GetData(std::string_view key) {
    for (StorageData& d : Data)
        if (d.Key() == key) return &d;
    return nullptr;
}

StorageService& StorageService::Create(eng::Engine& engine, const std::string& dataFile) {
    std::vector<StorageData> data = LoadData(dataFile);
    StorageService* made = nullptr;
    engine.Build([&] {
        made = &engine.CreateObject("StorageService").AddComponent<StorageService>();
        made->SetEntries(std::move(data));
    });
    return *made;
}

void StorageService::WriteGroup(const std::function<void()>& writes) { eng::PreferenceStore::Current().WriteGroup(writes); }

std::string StorageService::DefaultDataFile() {
    return (std::filesystem::path(eng::Settings::Global().AssetsDir()) / "storage.json").string();
}

namespace {

StorageValueKind ParseKind(const std::string& kind) {
    for (StorageValueKind k : {StorageValueKind::Text, StorageValueKind::Int, StorageValueKind::Float,
                               StorageValueKind::Bool, StorageValueKind::Array, StorageValueKind::Date})
        if (kind == ToString(k)) return k;
    throw std::runtime_error("kind must be one of int, float, bool, text, array, date; got '" + kind + "'");
}

// Defaults are parsed in the invariant form: the data file is the same on every machine.
void CheckDefault(const StorageData& d) {
    const auto inv = Vantorel::CommonTools::NumberFormat::Invariant();
    if (d.kind == StorageValueKind::Int) StringExtensions::ToInt(d.defaultValue, inv);
    else if (d.kind == StorageValueKind::Float) StringExtensions::ToFloat(d.defaultValue, inv);
    else d.CheckText(d.defaultValue);
    if (d.defaultValue.size() > d.maxBytes) throw std::runtime_error("the default is longer than maxBytes");
}

size_t PositiveSize(const nlohmann::json& j, const char* field, size_t fallback) {
    if (!j.contains(field)) return fallback;
    const nlohmann::json& v = j.at(field);
    if (!v.is_number_unsigned() || v.get<uint64_t>() == 0 || v.get<uint64_t>() > (uint64_t{1} << 30))
        throw std::runtime_error(std::string(field) + " must be a whole number from 1 to 2^30");
    return static_cast<size_t>(v.get<uint64_t>());
}

StorageData ParseEntry(const nlohmann::json& j, size_t maxBytes) {
    StorageData d;
    if (j.contains("customKey")) {
        d.useCustomKey = true;
        d.customKey = j.at("customKey").get<std::string>();
        if (d.customKey.empty()) throw std::runtime_error("customKey is empty");
    } else {
        std::string member = j.at("commonKey").get<std::string>();
        auto k = StorageCommonKeys::FromName(member);
        if (!k || *k == StorageCommonKeyType::InitializationKey)
            throw std::runtime_error("unknown commonKey '" + member + "'");
        d.commonKey = *k;
    }
    d.defaultValue = j.value("defaultValue", std::string());
    d.kind = ParseKind(j.at("kind").get<std::string>());
    d.maxBytes = PositiveSize(j, "maxBytes", maxBytes);
    d.maxChars = PositiveSize(j, "maxChars", 0);
    if (j.contains("elements")) {
        const nlohmann::json& e = j.at("elements");
        if (d.kind != StorageValueKind::Array) throw std::runtime_error("elements belong to an array");
        d.elementInts = static_cast<int>(PositiveSize(e, "ints", 1));
        if (d.elementInts > 16) throw std::runtime_error("elements.ints must be at most 16");
        d.elementSeparator = e.value("separator", std::string());
        if (d.elementInts > 1 && d.elementSeparator.empty())
            throw std::runtime_error("elements of more than one number need a separator");
    }
    CheckDefault(d);
    if (j.contains("encryption")) {
        const nlohmann::json& e = j.at("encryption");
        d.isEncrypted = true;
        d.Encryption.UseCustomSalt = e.contains("customSalt");
        d.Encryption.CustomSalt = e.value("customSalt", std::string());
        d.Encryption.RandomSaltSize = e.value("randomSaltSize", d.Encryption.RandomSaltSize);
    }
    return d;
}

}  // namespace

std::vector<StorageData> StorageService::LoadData(const std::string& path) {
    std::optional<std::string> text;
    try {
        text = eng::ReadFileText(path, eng::FileLimits::kDesignData, "a design data file");
    } catch (const eng::FileTooLarge& e) {
        throw std::runtime_error(std::string("The storage data file: ") + e.what());
    }
    if (!text) throw std::runtime_error("The storage data file '" + path + "' cannot be read");
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(*text);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error("The storage data file '" + path + "' is not valid JSON: " + e.what());
    }
    std::vector<StorageData> out;
    if (!root.is_object() || !root.contains("entries") || !root.at("entries").is_array())
        throw std::runtime_error("The storage data file '" + path + "' needs an array \"entries\"");
    const nlohmann::json& entries = root.at("entries");
    size_t maxBytes = 0;
    try {
        maxBytes = PositiveSize(root, "maxBytes", StorageData{}.maxBytes);
    } catch (const std::exception& e) {
        throw std::runtime_error("The storage data file '" + path + "': " + e.what());
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        try {
            out.push_back(ParseEntry(entries[i], maxBytes));
        } catch (const std::exception& e) {
            throw std::runtime_error("The storage data file '" + path + "', entry " + std::to_string(i) + ": " +
                                     e.what());
        }
    }
    return out;
}
