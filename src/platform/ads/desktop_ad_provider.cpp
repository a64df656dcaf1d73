/*
 * Simulates an ad SDK in memory with a list of timed closures. Load and Show change the unit and
 * screen state at once and queue their answers through After; Pump advances the clock and runs
 * what is due in time order. A unit goes from Idle to Loading to Ready, and back to Idle when its
 * load fails or its ad is shown. Each showing has a number that its timers carry, so a timer left
 * over from an earlier ad does nothing. Initialize must be called and then pumped before a load or
 * show can succeed.
 */
#include "platform/ads/desktop_ad_provider.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"

namespace eng {

namespace {
constexpr const char* kNetwork = "Desktop";

bool IsUrlSafeKey(const std::string& key) {
    if (key.size() != 86) return false;
    return std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

float NonNegative(const Settings& s, const std::string& key, float def) {
    float v = s.GetFloat(key, def);
    // The negated comparison also rejects NaN, for which v >= 0 is false; infinity passes it and
    // is caught by isfinite.
    if (!(v >= 0.0f) || !std::isfinite(v)) throw SettingsError("setting '" + key + "' must be a number of seconds >= 0");
    return v;
}
}  // namespace

// [SECTION] Options

DesktopAdProvider::Options DesktopAdProvider::Options::FromSettings(const Settings& s, bool headless) {
    Options o;
    std::string mode = s.GetString("ads.mode", "desktop");
    if (mode == "desktop")
        o.mode = Mode::Desktop;
    else if (mode == "scripted")
        o.mode = Mode::Scripted;
    else
        throw SettingsError("setting 'ads.mode' must be 'desktop' or 'scripted', not '" + mode + "'");

    o.fillRate = s.GetFloat("ads.fill_rate", o.fillRate);
    if (!(o.fillRate >= 0.0f && o.fillRate <= 1.0f)) throw SettingsError("setting 'ads.fill_rate' must be in 0..1");
    std::vector<std::string> codes = s.GetStringList("ads.error_codes", {"NoFill"});
    // The default entry must go first: otherwise a setting of just "Timeout" would draw NoFill
    // half the time.
    o.errorCodes.clear();
    for (const std::string& c : codes) {
        try {
            o.errorCodes.push_back(ParseAdErrorCode(c));
        } catch (const std::invalid_argument& e) {
            throw SettingsError(std::string("setting 'ads.error_codes': ") + e.what());
        }
    }
    if (o.errorCodes.empty()) o.errorCodes.push_back(AdErrorCode::NoFill);
    o.loadDelay = NonNegative(s, "ads.load_delay", o.loadDelay);
    o.duration = NonNegative(s, "ads.duration", o.duration);
    o.autoClose = s.GetFloat("ads.auto_close", headless ? 1.0f : -1.0f);
    if (!std::isfinite(o.autoClose)) throw SettingsError("setting 'ads.auto_close' must be a number");
    return o;
}

// [SECTION] Start-up and the clock

DesktopAdProvider::DesktopAdProvider(Options options)
    : options_(std::move(options)), rng_(options_.seed ^ 0x9E3779B97F4A7C15ull) {}

void DesktopAdProvider::Initialize() {
    // The flag marks the request, not its completion, so a second call before the next Pump cannot
    // raise onSdkInitialized twice.
    if (initializeRequested_) return;
    initializeRequested_ = true;
    // The desktop provider needs no key; a malformed one is still worth a warning
    // (without its value: the key is a secret).
    if (!sdkKey_.empty() && !IsUrlSafeKey(sdkKey_))
        Log::Warning("Ads: the SDK key (setting 'ads.sdk_key') is not an 86-character URL-safe key");
    After(0.0, [this] {
        // Set before the event is raised, so that a listener can load an ad straight away.
        initialized_ = true;
        onSdkInitialized.Invoke(AdSdkConfiguration{true});
    });
}

void DesktopAdProvider::After(double delay, std::function<void()> fn) {
    // The delay counts from the clock of the latest Pump: with now_ at 10.0, a delay of 0.5 is due
    // at 10.5. The sequence number keeps entries with the same due time in the order they were
    // added.
    pending_.push_back({now_ + delay, nextSeq_++, std::move(fn)});
}

void DesktopAdProvider::Pump(double unscaledNow) {
    // A time earlier than the last one is ignored; the clock never runs backwards.
    now_ = std::max(now_, unscaledNow);
    // Entries added while delivering are due no earlier than now, so this ends.
    for (;;) {
        // The list is searched afresh each round because a callback may add entries. One added
        // with delay 0 during delivery is already due and runs in this same Pump.
        auto due = pending_.end();
        for (auto it = pending_.begin(); it != pending_.end(); ++it) {
            if (it->due > now_ + 1e-9) continue;
            if (due == pending_.end() || it->due < due->due || (it->due == due->due && it->seq < due->seq)) due = it;
        }
        if (due == pending_.end()) break;
        // Moved out and erased before it runs: the callback may call After, and a growing vector
        // would invalidate the iterator.
        std::function<void()> fn = std::move(due->fn);
        pending_.erase(due);
        Engine::SafeCall(nullptr, "ad callback", fn);
    }
}

AdInfo DesktopAdProvider::InfoFor(AdFormat format, const std::string& adUnitId) const {
    return AdInfo{adUnitId, format, kNetwork};
}

// [SECTION] Loading

void DesktopAdProvider::Load(AdFormat format, const std::string& adUnitId) {
    auto fail = [this, format, adUnitId](AdErrorCode code, std::string message, double delay) {
        After(delay, [this, format, adUnitId, code, message] {
            CallbacksOf(format).onAdLoadFailed.Invoke(adUnitId, AdErrorInfo{code, message});
        });
    };
    if (!initialized_) return fail(AdErrorCode::NotInitialized, "load before the SDK was initialised", 0.0);
    if (adUnitId.empty()) return fail(AdErrorCode::InvalidAdUnit, "empty ad unit id", 0.0);

    // A unit seen for the first time is inserted here as Idle, the enum's zero value.
    UnitState& state = units_[{format, adUnitId}];
    if (state == UnitState::Loading) return;  // the pending answer serves this request too
    // Already loaded: the answer is repeated without taking a script step or a random draw, so
    // later outcomes do not shift.
    if (state == UnitState::Ready) {
        After(0.0, [this, format, adUnitId] {
            CallbacksOf(format).onAdLoaded.Invoke(adUnitId, InfoFor(format, adUnitId));
        });
        return;
    }
    state = UnitState::Loading;
    // The outcome is settled now, not when the delay ends, so script steps are used up in the
    // order of the accepted loads.
    AdLoadStep step = options_.mode == Mode::Scripted ? script_.NextLoad()
                                                      : (DrawFill() ? AdLoadStep::Fill() : AdLoadStep::Fail(DrawErrorCode()));
    After(options_.loadDelay, [this, format, adUnitId, step] {
        // The new state is stored before the callback is raised, so a listener can show the ad, or
        // ask for another load after a failure, from inside it.
        UnitState& st = units_[{format, adUnitId}];
        if (step.fill) {
            st = UnitState::Ready;
            CallbacksOf(format).onAdLoaded.Invoke(adUnitId, InfoFor(format, adUnitId));
        } else {
            st = UnitState::Idle;
            CallbacksOf(format).onAdLoadFailed.Invoke(adUnitId, AdErrorInfo{step.code, "no ad was loaded"});
        }
    });
}

bool DesktopAdProvider::IsReady(AdFormat format, const std::string& adUnitId) const {
    if (screen_) return false;  // a show now would fail
    auto it = units_.find({format, adUnitId});
    return it != units_.end() && it->second == UnitState::Ready;
}

// [SECTION] Showing

void DesktopAdProvider::FailDisplay(AdFormat format, const std::string& adUnitId, AdErrorCode code,
                                    const std::string& message) {
    After(0.0, [this, format, adUnitId, code, message] {
        CallbacksOf(format).onAdDisplayFailed.Invoke(adUnitId, AdErrorInfo{code, message}, InfoFor(format, adUnitId));
    });
}

void DesktopAdProvider::Show(AdFormat format, const std::string& adUnitId, const std::string& /*placement*/,
                             const std::string& /*customData*/) {
    if (!initialized_) return FailDisplay(format, adUnitId, AdErrorCode::NotInitialized, "show before initialisation");
    if (screen_) return FailDisplay(format, adUnitId, AdErrorCode::AlreadyShowing, "another ad is on screen");
    auto it = units_.find({format, adUnitId});
    if (it == units_.end() || it->second != UnitState::Ready)
        return FailDisplay(format, adUnitId, AdErrorCode::AdNotReady, "no ad loaded for the unit");
    it->second = UnitState::Idle;  // a loaded ad is shown once

    AdShowStep step = options_.mode == Mode::Scripted ? script_.NextShow() : AdShowStep::Watch();
    // The unit is already Idle here, so a scripted display failure uses up the loaded ad too, and
    // the unit must be loaded again.
    if (step.outcome == AdShowOutcome::DisplayFail)
        return FailDisplay(format, adUnitId, step.code, "the ad could not be displayed");

    // Suppose ad 1 is closed early and ad 2 opens: the countdown timer of ad 1 still fires with id
    // 1, finds showing_ at 2 and leaves ad 2 alone.
    const uint64_t id = ++showing_;
    screen_ = Screen{format, adUnitId, now_, options_.duration, false};
    // Screen listeners are told at once, inside Show; the SDK's displayed callback waits for Pump.
    onScreenOpened.Invoke(*screen_);
    After(0.0, [this, format, adUnitId] {
        CallbacksOf(format).onAdDisplayed.Invoke(adUnitId, InfoFor(format, adUnitId));
    });

    // Here the end of the countdown does not itself close the ad; that is left to Close or the
    // auto-close timer.
    if (options_.mode == Mode::Desktop) {
        After(options_.duration, [this, id] { CountdownDone(id); });
        return;
    }
    switch (step.outcome) {
        case AdShowOutcome::CloseEarly:
            // A 5-second ad closes after 2.5 seconds. CountdownDone is not scheduled on this path,
            // so no reward is raised.
            After(options_.duration * 0.5, [this, id] {
                if (showing_ == id && screen_) Close();
            });
            break;
        case AdShowOutcome::RewardAfterHidden:
            // Bypasses CountdownDone, which would raise the reward first; CloseScreen raises it
            // after hidden instead.
            After(options_.duration, [this, id] {
                if (showing_ == id && screen_) CloseScreen(true);
            });
            break;
        default:
            After(options_.duration, [this, id] {
                CountdownDone(id);
                // Checked again because a reward listener, run inside CountdownDone, may have
                // closed this ad or opened another.
                if (showing_ == id && screen_) Close();
            });
            break;
    }
}

void DesktopAdProvider::CountdownDone(uint64_t id) {
    // The countdownDone test keeps the reward to one per showing.
    if (showing_ != id || !screen_ || screen_->countdownDone) return;
    screen_->countdownDone = true;
    // The close is scheduled before the reward is raised: whatever its listeners do,
    // the ad still closes.
    if (options_.mode == Mode::Desktop && options_.autoClose >= 0.0f)
        After(options_.autoClose, [this, id] {
            if (showing_ == id && screen_) Close();
        });
    if (screen_->format == AdFormat::Rewarded) {
        // A copy, since a listener may call Close, which destroys the string held in screen_.
        std::string unit = screen_->adUnitId;
        rewardedCallbacks.onAdReceivedReward.Invoke(unit, AdReward{"reward", 1}, InfoFor(AdFormat::Rewarded, unit));
    }
}

int DesktopAdProvider::SecondsLeft() const {
    if (!screen_ || screen_->countdownDone) return 0;
    double left = screen_->duration - (now_ - screen_->shownAt);
    // Rounded up, so 2.3 seconds left shows as 3 and 0 appears only at the end. The small
    // subtraction keeps a rounding error such as 3.0000000001 from showing as 4.
    return left <= 0.0 ? 0 : static_cast<int>(std::ceil(left - 1e-9));
}

void DesktopAdProvider::Close() {
    if (!screen_) return;
    CloseScreen(false);
}

// The caller must have checked that an ad is on screen. showing_ keeps its value after the close,
// which is why timers test screen_ as well as the id.
void DesktopAdProvider::CloseScreen(bool rewardAfterHidden) {
    // Copied because the queued callback runs later, when screen_ is empty or holds another ad.
    Screen closed = *screen_;
    screen_.reset();
    // The hidden callback (which unfreezes the game) is scheduled before anyone hears
    // of the close.
    After(0.0, [this, closed, rewardAfterHidden] {
        CallbacksOf(closed.format).onAdHidden.Invoke(closed.adUnitId, InfoFor(closed.format, closed.adUnitId));
        if (rewardAfterHidden && closed.format == AdFormat::Rewarded)
            rewardedCallbacks.onAdReceivedReward.Invoke(closed.adUnitId, AdReward{"reward", 1},
                                                        InfoFor(closed.format, closed.adUnitId));
    });
    onScreenClosed.Invoke();
}

// [SECTION] Draws (splitmix64: small, and the same on every machine)

uint64_t DesktopAdProvider::NextRandom() {
    uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

bool DesktopAdProvider::DrawFill() {
    // The shift leaves 53 bits, which a double holds exactly, so u stays below 1: a fill rate of 1
    // fills every time and a rate of 0 never does.
    double u = static_cast<double>(NextRandom() >> 11) * (1.0 / 9007199254740992.0);  // [0, 1)
    return u < options_.fillRate;
}

AdErrorCode DesktopAdProvider::DrawErrorCode() {
    // Options built by hand can hold an empty list, and the modulo below would then divide by
    // zero.
    if (options_.errorCodes.empty()) return AdErrorCode::NoFill;
    return options_.errorCodes[NextRandom() % options_.errorCodes.size()];
}

}  // namespace eng
