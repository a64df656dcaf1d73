#pragma once
// An engine with a fresh preference store of its own (in memory unless a test opens
// a file), the suite's pass phrase, and no storage service left from another test.
#include <memory>
#include <string>

#include "persistence/storage_service.h"
#include "platform/core/settings.h"
#include "platform/storage/preference_store.h"
#include "support/engine_fixture.h"

namespace testing_support {

inline constexpr const char* kTestPassPhrase = "QuietRiverUnderPaleMoonlightX";

class StorageTest : public EngineTest {
protected:
    StorageTest() {
        eng::Settings::Global().Set("storage.pass_phrase", kTestPassPhrase);
        Vantorel::CommonTools::NumberFormat::SetDevice(Vantorel::CommonTools::NumberFormat::Invariant());
        UseStore(std::make_shared<eng::MemoryPreferenceStore>());
    }
    ~StorageTest() override {
        engine.reset();
        eng::PreferenceStore::Install(previous_);
        eng::Settings::Global().Clear();
        Vantorel::CommonTools::NumberFormat::ReloadDevice();
    }

    void UseStore(std::shared_ptr<eng::PreferenceStore> s) {
        // Copied before the move below, so Store() and the installed store are one object. After
        // UseStore(nullptr) Store() must not be called.
        store = s;
        auto old = eng::PreferenceStore::Install(std::move(s));
        // Only the first call keeps what Install returned; a test that swaps stores several times
        // still gives back the one from before the fixture.
        if (!replaced_) previous_ = old;
        replaced_ = true;
    }
    eng::PreferenceStore& Store() { return *store; }

    static StorageData Entry(StorageCommonKeyType k, std::string def = "") {
        StorageData d;
        d.commonKey = k;
        d.defaultValue = std::move(def);
        return d;
    }
    static StorageData Custom(std::string key, std::string def = "") {
        StorageData d;
        d.useCustomKey = true;
        d.customKey = std::move(key);
        d.defaultValue = std::move(def);
        return d;
    }
    static StorageData Encrypted(StorageCommonKeyType k, std::string def, std::string salt) {
        StorageData d = Entry(k, std::move(def));
        d.isEncrypted = true;
        d.Encryption.UseCustomSalt = true;
        d.Encryption.CustomSalt = std::move(salt);
        return d;
    }
    // A service object built the way a scene builds it: entries set before Awake.
    StorageService& MakeService(std::vector<StorageData> data) {
        StorageService* s = nullptr;
        E().Build([&] {
            s = &E().CreateObject("StorageService").AddComponent<StorageService>();
            s->SetEntries(std::move(data));
        });
        return *s;
    }

    std::shared_ptr<eng::PreferenceStore> store;

private:
    std::shared_ptr<eng::PreferenceStore> previous_;
    bool replaced_ = false;
};

}  // namespace testing_support
