#pragma once
// The advertising layer on a scripted provider: an engine with the ad facility, an
// AppLovinManager with the entries a test registers, and recorders for the
// rewarded entry's events and the toasts the layer pushes.
#include <memory>
#include <string>
#include <vector>

#include "audio/sfx_service.h"
#include "persistence/storage_fixture.h"
#include "platform/audio/audio_source.h"
#include "platform/ads/advertising.h"
#include "platform/ads/desktop_ad_provider.h"
#include "platform/core/settings.h"
#include "platform/ui/ui_system.h"
#include "services/app_lovin_manager.h"
#include "support/toast_texts.h"
#include "ui/scene_ui.h"
#include "ui/toast.h"
#include "ui/toast_item.h"
#include "ui/toast_system.h"

namespace testing_support {

class AdLayerTest : public StorageTest {
protected:
    static constexpr float kLoadDelay = 0.5f;
    static constexpr float kDuration = 3.0f;

    AdLayerTest() {
        eng::DesktopAdProvider::Options o;
        o.mode = eng::DesktopAdProvider::Mode::Scripted;
        o.loadDelay = kLoadDelay;
        o.duration = kDuration;
        auto p = std::make_shared<eng::DesktopAdProvider>(o);
        provider = p.get();
        E().AddSystem<eng::Advertising>(E(), p);
        eng::InstallUI(E());
        // Toasts that outlive every test, so that the queue is the record of pushes.
        toasts = BuildSceneUI(E(), 1e6f).toasts;
        storage = &MakeService({Entry(StorageCommonKeyType::RewardAd, "0"),
                                Entry(StorageCommonKeyType::SoundSFXSettings, "0.7"),
                                Entry(StorageCommonKeyType::SoundMusicSettings, "0.4")});
    }

    // A sound service with two sources and a looping "MenuMusic" (not playing yet);
    // it is started by the next frame.
    SFXService& MakeSoundWithMusic() {
        auto music = std::make_shared<SoundEffect>();
        music->Name = "MenuMusic";
        music->Sounds = {std::make_shared<eng::AudioClip>("song", std::vector<float>(8000, 0.1f), 1000)};
        music->Settings.SoundType = SoundType::Music;
        music->Settings.Loop = true;
        SFXService* sound = nullptr;
        E().Build([&] {
            eng::Object& o = E().CreateObject("SFXService");
            o.AddComponent<eng::AudioSource>();
            o.AddComponent<eng::AudioSource>();
            sound = &o.AddComponent<SFXService>();
            sound->soundEffects = {music};
        });
        return *sound;
    }

    // The stored count of watched rewarded ads.
    int WatchedAds() {
        return Vantorel::CommonTools::StringExtensions::ToInt(storage->GetData(StorageCommonKeyType::RewardAd)->Read());
    }

    // The manager with `entries` (default: the game's three); starts the SDK.
    AppLovinManager& StartManager(std::vector<std::shared_ptr<AppLovinAdData>> entries = {}) {
        eng::Object& o = E().CreateObject("AppLovinManager");
        AppLovinManager& m = o.AddComponent<AppLovinManager>();
        if (entries.empty()) {
            eng::Settings none;
            m.AddGameEntries(none);
        } else {
            m.AppLovinRegisteredAds = std::move(entries);
        }
        Frames(2);  // Start, then the SDK-initialized callback and the first loads
        return m;
    }
    static std::shared_ptr<AppLovinAdData> Rewarded(bool debug = false) {
        return std::make_shared<AppLovinAdData>("Rewarded", AdType::Rewarded, AdOccasion::Rewarded, "unit-r", debug);
    }
    AppLovinAdData& RewardedEntry() { return AppLovinManager::Instance()->GetAd(AdType::Rewarded, AdOccasion::Rewarded); }

    // Records "reward <purpose>" and "dismissed <purpose>".
    void RecordEvents(AppLovinAdData& ad) {
        ad.OnGetAdReward.AddListener(this, [this](RewardAdType t) { events.push_back("reward " + ToString(t)); });
        ad.OnRewardAdDismissed.AddListener(this, [this](RewardAdType t) { events.push_back("dismissed " + ToString(t)); });
    }

    // The toasts pushed so far, oldest first.
    std::vector<std::string> Toasts() const { return ToastTexts(toasts.get()); }

    // Runs frames until `n` toasts have been pushed (at most `limit` seconds); the
    // unscaled time at which the n-th appeared.
    double RunUntilToasts(size_t n, double limit = 300.0) {
        double end = E().time().unscaledTime + limit;
        while (Toasts().size() < n && E().time().unscaledTime < end) Frame();
        return E().time().unscaledTime;
    }

    eng::DesktopAdProvider* provider = nullptr;
    eng::WeakRef<ToastSystem> toasts;
    StorageService* storage = nullptr;
    std::vector<std::string> events;
};

}  // namespace testing_support
