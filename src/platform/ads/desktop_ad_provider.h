#pragma once
// The advertising SDK of the desktop build. Nothing goes over the network: a load
// answers after `loadDelay` seconds, filled with probability `fillRate`, otherwise
// failed with one of `errorCodes`; a show puts a full-screen ad on screen (AdPanel
// draws it) with a countdown of `duration` seconds and a close control. A rewarded
// ad earns its reward when the countdown completes; closing it sends the hidden
// callback, and closing before the end earns nothing.
//
// In Scripted mode the outcome of every load and show comes from script() instead
// of chance and the player (tests, simulations); see ad_script.h.
//
// All clocks are unscaled: the game is frozen while an ad is on screen.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ads/ad_script.h"
#include "platform/ads/ad_sdk.h"
#include "platform/core/event.h"

namespace eng {

class Settings;

class DesktopAdProvider : public AdSdk {
public:
    enum class Mode { Desktop, Scripted };

    struct Options {
        Mode mode = Mode::Desktop;
        float fillRate = 0.9f;                                     // 0..1
        std::vector<AdErrorCode> errorCodes{AdErrorCode::NoFill};  // drawn uniformly on a failed fill
        float loadDelay = 0.5f;                                    // seconds until a load is answered
        float duration = 5.0f;                                     // countdown of a shown ad, seconds
        // Seconds after the countdown at which the ad closes itself; negative: it
        // waits for the close control (a window with a player).
        float autoClose = -1.0f;
        uint64_t seed = 1;  // the provider's own draws, apart from the game's random source

        // From the "ads.*" settings; `headless` makes autoClose default to 1 s, as
        // nobody is there to press the close control. Bad values throw SettingsError.
        static Options FromSettings(const Settings& settings, bool headless);
    };

    // The ad on screen.
    struct Screen {
        AdFormat format = AdFormat::Rewarded;
        std::string adUnitId;
        double shownAt = 0.0;
        float duration = 0.0f;
        bool countdownDone = false;
    };

    explicit DesktopAdProvider(Options options);

    // [SECTION] AdSdk
    void SetSdkKey(const std::string& key) override { sdkKey_ = key; }
    void Initialize() override;
    bool IsInitialized() const override { return initialized_; }
    void Pump(double unscaledNow) override;

    // [SECTION] The screen, for the panel and the close control
    const std::optional<Screen>& screen() const { return screen_; }
    // Whole seconds left on the countdown as the panel shows them (0 once done).
    int SecondsLeft() const;
    // The close control. Nothing when no ad is on screen.
    void Close();
    Event<const Screen&> onScreenOpened;
    Event<> onScreenClosed;

    // [SECTION] Configuration
    const Options& options() const { return options_; }
    AdScript& script() { return script_; }
    // The key was set (it is never shown).
    bool hasSdkKey() const { return !sdkKey_.empty(); }

protected:
    void Load(AdFormat format, const std::string& adUnitId) override;
    bool IsReady(AdFormat format, const std::string& adUnitId) const override;
    void Show(AdFormat format, const std::string& adUnitId, const std::string& placement,
              const std::string& customData) override;

private:
    enum class UnitState { Idle, Loading, Ready };
    using UnitKey = std::pair<AdFormat, std::string>;

    struct Pending {
        double due;
        uint64_t seq;
        std::function<void()> fn;
    };

    // Runs `fn` from Pump once `delay` seconds have passed (0: the next Pump).
    void After(double delay, std::function<void()> fn);
    AdInfo InfoFor(AdFormat format, const std::string& adUnitId) const;
    void FailDisplay(AdFormat format, const std::string& adUnitId, AdErrorCode code, const std::string& message);
    void CountdownDone(uint64_t showing);
    void CloseScreen(bool rewardAfterHidden);
    bool DrawFill();
    AdErrorCode DrawErrorCode();
    uint64_t NextRandom();

    Options options_;
    AdScript script_;
    std::string sdkKey_;
    bool initializeRequested_ = false;
    bool initialized_ = false;
    std::map<UnitKey, UnitState> units_;
    std::optional<Screen> screen_;
    uint64_t showing_ = 0;  // id of the current showing; stale timers compare against it
    std::vector<Pending> pending_;
    uint64_t nextSeq_ = 0;
    double now_ = 0.0;
    uint64_t rng_;
};

}  // namespace eng
