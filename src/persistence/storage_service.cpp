#include "persistence/storage_service.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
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
}

void StorageService::OnDestroy() {
    if (eng::Engine* e = eng::Engine::CurrentOrNull()) e->sceneLoaded.RemoveAllListeners(this);
}

void StorageService::OnApplicationPause(bool paused) {
    if (paused) eng::PreferenceStore::Current().Checkpoint();
}

void StorageService::OnApplicationQuit() { eng::PreferenceStore::Current().Checkpoint(); }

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
    FirstLaunch((instance ? instance : this)->Data);
}

bool StorageService::FirstLaunch(std::vector<StorageData>& entries) {
    eng::PreferenceStore& store = eng::PreferenceStore::Current();
    if (store.GetInt(StorageCommonKeys::InitializationKey) != 0) return false;
    store.WriteGroup([&] {
        for (StorageData& d : entries) d.Reset();
        store.SetInt(StorageCommonKeys::InitializationKey, 1);
    });
    return true;
}

void StorageService::ResetAllSavedData() {
    for (StorageData& d : Data) d.Reset();
}

StorageData* StorageService::GetData(StorageCommonKeyType keyType) {
    return GetData(StorageCommonKeys::GetStorageKey(keyType));
}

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
        made->Data = std::move(data);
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
                               StorageValueKind::Bool, StorageValueKind::Array})
        if (kind == ToString(k)) return k;
    throw std::runtime_error("kind must be one of int, float, bool, text, array; got '" + kind + "'");
}

// Defaults are parsed in the invariant form: the data file is the same on every machine.
void CheckDefault(StorageValueKind kind, const std::string& value) {
    const auto inv = Vantorel::CommonTools::NumberFormat::Invariant();
    if (kind == StorageValueKind::Int) StringExtensions::ToInt(value, inv);
    else if (kind == StorageValueKind::Float) StringExtensions::ToFloat(value, inv);
    else if (kind == StorageValueKind::Bool) StringExtensions::ToBool(value);
}

StorageData ParseEntry(const nlohmann::json& j) {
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
    CheckDefault(d.kind, d.defaultValue);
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
    for (size_t i = 0; i < entries.size(); ++i) {
        try {
            out.push_back(ParseEntry(entries[i]));
        } catch (const std::exception& e) {
            throw std::runtime_error("The storage data file '" + path + "', entry " + std::to_string(i) + ": " +
                                     e.what());
        }
    }
    return out;
}
