#pragma once
// The menu's progress between runs on real parts: the game's stored entries (from
// data/storage.json, encryption included) in a fresh store, a screen canvas with the
// scene's UIService and toasts, and on demand the scripted ad layer with the ad
// events that count watched ads. Helpers read and write stored values, click UI
// elements by name and list the toasts pushed.
#include <memory>
#include <string>
#include <vector>

#include "persistence/storage_fixture.h"
#include "platform/ads/advertising.h"
#include "platform/ads/desktop_ad_provider.h"
#include "platform/core/object.h"
#include "platform/core/settings.h"
#include "platform/input/input_system.h"
#include "platform/storage/preference_store.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "services/ad_events.h"
#include "services/app_lovin_manager.h"
#include "support/scripted_ads.h"
#include "shop/outfit_catalogue.h"
#include "support/toast_texts.h"
#include "ui/scene_ui.h"
#include "ui/toast.h"
#include "ui/toast_item.h"
#include "ui/toast_system.h"

namespace testing_support {

// A store whose writes of one key fail (as a full disk would), so a test can show
// that what goes with that write in a group is not kept either.
class FailingStore : public eng::PreferenceStore {
public:
    std::string failKey;
    std::string Describe() const override { return "failing test store"; }
    bool isPersistent() const override { return false; }

protected:
    void StoreValue(const std::string& key, const Change&) override {
        if (!failKey.empty() && key == failKey) throw eng::PreferenceStoreError("disk full");
    }
    void BeginTransaction() override {}
    void CommitTransaction() override {}
    void RollbackTransaction() override {}
};

class ProgressTest : public StorageTest {
protected:
    static constexpr float kAdDuration = 3.0f;

    // With `failingStore`, the store is a FailingStore (`failing`).
    explicit ProgressTest(bool failingStore = false) {
        if (failingStore) UseStore(failing = std::make_shared<FailingStore>());
        InstallPortraitScreen(E());
        ui = BuildSceneUI(E(), 1e6f);  // toasts outlive the test: the queue is the record
        storage = &MakeService(StorageService::LoadData(StorageService::DefaultDataFile()));
    }

    // The scripted ad layer with the game's entries and the scene's ad events; the
    // rewarded ad is loaded and the listeners attached when it returns.
    void EnableAds() {
        provider = &InstallScriptedAds(E(), 0.5f, kAdDuration);
        AppLovinManager& m = E().CreateObject("AppLovinManager").AddComponent<AppLovinManager>();
        eng::Settings none;
        m.AddGameEntries(none);
        E().CreateObject("AdEvents").AddComponent<AdEvents>();
        Seconds(1.0);  // the SDK starts, the first load fills, the ad events attach
    }
    // How the next ad shown goes (by default it is watched to its end).
    void NextAd(eng::AdShowStep step) { provider->script().QueueShow(step); }
    // Runs the ad now on screen to its end, and the next load.
    void FinishAd() { Seconds(kAdDuration + 1.5); }

    StorageData& Entry(StorageCommonKeyType k) { return *storage->GetData(k); }
    std::string Stored(StorageCommonKeyType k) { return Entry(k).Read(); }
    int StoredInt(StorageCommonKeyType k) { return Vantorel::CommonTools::StringExtensions::ToInt(Stored(k)); }
    void Store(StorageCommonKeyType k, int v) { Entry(k).Write(v); }
    void Store(StorageCommonKeyType k, const std::string& v) { Entry(k).Write(std::string_view(v)); }

    std::vector<std::string> Toasts() const { return ToastTexts(ui.toasts); }
    std::string LastToast() const { return LastToastText(ui.toasts); }

    static const OutfitCatalogue& Catalogue() {
        static const OutfitCatalogue c = OutfitCatalogue::Load();
        return c;
    }

    std::shared_ptr<FailingStore> failing;
    SceneUI ui;
    StorageService* storage = nullptr;
    eng::DesktopAdProvider* provider = nullptr;
};

}  // namespace testing_support
