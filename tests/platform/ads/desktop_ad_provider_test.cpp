#include "platform/ads/desktop_ad_provider.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ads/advertising.h"
#include "platform/core/settings.h"
#include "support/engine_fixture.h"

using eng::AdErrorCode;
using eng::AdFormat;
using eng::DesktopAdProvider;

namespace {

using Calls = std::vector<std::string>;

// Steps an engine with the provider installed and records every callback as text.
class DesktopAdProviderTest : public testing_support::EngineTest {
protected:
    void Install(DesktopAdProvider::Options o) {
        auto p = std::make_shared<DesktopAdProvider>(o);
        // p is local, so the pointer relies on the Advertising system keeping the provider alive.
        provider = p.get();
        E().AddSystem<eng::Advertising>(E(), p);
        // Listeners are attached before Initialize, so the init callback is not missed; the frame
        // at the end delivers it.
        Record(AdFormat::Rewarded, "R");
        Record(AdFormat::Interstitial, "I");
        provider->onSdkInitialized.AddListener(this, [this](const eng::AdSdkConfiguration&) { calls.push_back("init"); });
        provider->Initialize();
        Frame();
    }
    void Record(AdFormat f, const std::string& tag) {
        eng::AdFormatCallbacks& cb = provider->CallbacksOf(f);
        // The tag is captured by value because the listeners outlive this call and its parameter.
        cb.onAdLoaded.AddListener(this, [this, tag](const std::string& u, const eng::AdInfo&) { Add(tag, "loaded", u); });
        cb.onAdLoadFailed.AddListener(this, [this, tag](const std::string& u, const eng::AdErrorInfo& e) {
            Add(tag, std::string("load failed ") + eng::AdErrorCodeName(e.code), u);
        });
        cb.onAdDisplayFailed.AddListener(
            this, [this, tag](const std::string& u, const eng::AdErrorInfo& e, const eng::AdInfo&) {
                Add(tag, std::string("display failed ") + eng::AdErrorCodeName(e.code), u);
            });
        cb.onAdDisplayed.AddListener(this, [this, tag](const std::string& u, const eng::AdInfo&) { Add(tag, "displayed", u); });
        cb.onAdHidden.AddListener(this, [this, tag](const std::string& u, const eng::AdInfo&) { Add(tag, "hidden", u); });
        cb.onAdReceivedReward.AddListener(
            this, [this, tag](const std::string& u, const eng::AdReward&, const eng::AdInfo&) { Add(tag, "reward", u); });
    }
    void Add(const std::string& tag, const std::string& what, const std::string& unit) {
        calls.push_back(tag + " " + what + " " + unit);
    }
    // Also called without a comparison, to drop what the set-up has recorded.
    Calls Take() {
        Calls c = calls;
        calls.clear();
        return c;
    }
    // A fill rate of 1 takes chance out of loading. Tests wait 0.6 s for the load delay of 0.5 and
    // count on a countdown of 3 s. autoClose keeps its default, under which a desktop ad stays
    // open until Close.
    static DesktopAdProvider::Options Opts(DesktopAdProvider::Mode mode = DesktopAdProvider::Mode::Desktop) {
        DesktopAdProvider::Options o;
        o.mode = mode;
        o.fillRate = 1.0f;
        o.loadDelay = 0.5f;
        o.duration = 3.0f;
        return o;
    }

    DesktopAdProvider* provider = nullptr;
    Calls calls;
};

TEST_F(DesktopAdProviderTest, InitialisesOnceAfterInitializeAndAnswersLoadsAfterTheDelay) {
    Install(Opts());
    EXPECT_EQ(Take(), Calls{"init"});
    provider->Initialize();  // a second start changes nothing
    provider->LoadRewardedAd("u1");
    EXPECT_TRUE(calls.empty()) << "answers come from Pump, never from inside the call";
    // 0.45 s is just short of the 0.5 s delay; the further 0.1 s crosses it.
    Seconds(0.45);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(provider->IsRewardedAdReady("u1"));
    Seconds(0.1);
    // No second init is in the list, so the repeated Initialize had no effect.
    EXPECT_EQ(Take(), Calls{"R loaded u1"});
    EXPECT_TRUE(provider->IsRewardedAdReady("u1"));
    EXPECT_FALSE(provider->IsInterstitialReady("u1")) << "readiness is per format and unit";
}

TEST_F(DesktopAdProviderTest, DesktopShowRewardsAtTheEndOfTheCountdownAndHidesOnClose) {
    Install(Opts());
    Take();
    provider->LoadRewardedAd("u");
    Seconds(0.6);
    Take();
    E().SetTimeScale(0.0f);  // the countdown runs on unscaled time
    provider->ShowRewardedAd("u");
    // The screen is set inside the show call, while the displayed callback waits for the next
    // frame.
    ASSERT_TRUE(provider->screen().has_value());
    EXPECT_EQ(provider->SecondsLeft(), 3);
    EXPECT_FALSE(provider->IsRewardedAdReady("u")) << "a loaded ad is shown once";
    Frame();
    EXPECT_EQ(Take(), Calls{"R displayed u"});
    Seconds(1.5);
    // Somewhat less than 1.5 s is left, and SecondsLeft rounds up to 2. It reaches 0 only when the
    // countdown is over.
    EXPECT_EQ(provider->SecondsLeft(), 2);
    Seconds(1.6);
    EXPECT_EQ(Take(), Calls{"R reward u"});
    EXPECT_EQ(provider->SecondsLeft(), 0);
    Seconds(10.0);
    EXPECT_TRUE(calls.empty()) << "without auto close the ad waits for the close control";
    provider->Close();
    // Close takes the ad off the screen at once; the hidden callback follows in the next frame.
    EXPECT_FALSE(provider->screen().has_value());
    Frame();
    EXPECT_EQ(Take(), Calls{"R hidden u"});
}

// Listeners that throw (a game handler failing on damaged data) must not keep an ad
// on screen: it closes, the hidden callback comes, and the next ad shows.
struct FailingCase {
    const char* name;
    DesktopAdProvider::Mode mode;
    eng::AdShowStep step;
    Calls expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FailingCase.
void PrintTo(const FailingCase& c, std::ostream* os) { *os << c.name; }

class FailingListeners : public DesktopAdProviderTest, public testing::WithParamInterface<FailingCase> {};

// Reward, hidden and screen-closed listeners all throw, and the ad must still run its full course,
// for a plain desktop show as well as for scripted ones.
TEST_P(FailingListeners, NeverKeepTheAdOnScreen) {
    const FailingCase& c = GetParam();
    DesktopAdProvider::Options o = Opts(c.mode);
    // Nobody presses the close control here, so the desktop case needs the automatic close.
    o.autoClose = 1.0f;
    Install(o);
    eng::AdFormatCallbacks& cb = provider->rewardedCallbacks;
    int thrown = 0;
    // Added after the recording listeners of Install, so the callback is noted and then this one
    // fails.
    cb.onAdReceivedReward.AddListener(this, [&](const std::string&, const eng::AdReward&, const eng::AdInfo&) {
        ++thrown;
        throw std::runtime_error("damaged count");
    });
    cb.onAdHidden.AddListener(this, [&](const std::string&, const eng::AdInfo&) {
        ++thrown;
        throw std::runtime_error("hidden handler");
    });
    provider->onScreenClosed.AddListener(this, [&] {
        ++thrown;
        throw std::runtime_error("panel");
    });
    // The second round shows that the failures of the first left the provider able to load and
    // show again.
    for (int showing = 0; showing < 2; ++showing) {
        // One step is queued for each round. In desktop mode the step of the case is not used.
        if (c.mode == DesktopAdProvider::Mode::Scripted) provider->script().QueueShow(c.step);
        provider->LoadRewardedAd("u");
        Seconds(0.6);
        Take();
        provider->ShowRewardedAd("u");
        // Covers the 3 s countdown plus 1 s until the automatic close.
        Seconds(5.0);
        EXPECT_EQ(Take(), c.expected) << "showing " << showing;
        EXPECT_FALSE(provider->screen().has_value());
    }
    // Three throwing listeners in two showings make six, so no failure kept another listener from
    // being called.
    EXPECT_EQ(thrown, 6);
    // Each exception is caught but leaves its message in the log.
    EXPECT_EQ(log.Count("damaged count") + log.Count("hidden handler") + log.Count("panel"), 6);
}

// The last argument names each test after its case; GoogleTest needs these names to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, FailingListeners,
    testing::Values(FailingCase{"Desktop", DesktopAdProvider::Mode::Desktop, eng::AdShowStep::Watch(),
                                {"R displayed u", "R reward u", "R hidden u"}},
                    FailingCase{"ScriptedWatch", DesktopAdProvider::Mode::Scripted, eng::AdShowStep::Watch(),
                                {"R displayed u", "R reward u", "R hidden u"}},
                    FailingCase{"RewardAfterHidden", DesktopAdProvider::Mode::Scripted,
                                eng::AdShowStep::RewardAfterHidden(), {"R displayed u", "R hidden u", "R reward u"}}),
    [](const testing::TestParamInfo<FailingCase>& i) { return std::string(i.param.name); });

TEST_F(DesktopAdProviderTest, ClosingBeforeTheCountdownEndsGivesNoReward) {
    Install(Opts());
    provider->LoadRewardedAd("u");
    Seconds(0.6);
    Take();
    provider->ShowRewardedAd("u");
    // One of three seconds has passed, so the reward is not yet earned. The wait after Close runs
    // past the end of the countdown to catch a late one.
    Seconds(1.0);
    provider->Close();
    Seconds(5.0);
    EXPECT_EQ(Take(), (Calls{"R displayed u", "R hidden u"}));
}

TEST_F(DesktopAdProviderTest, AutoCloseHidesTheAdAfterTheCountdown) {
    auto o = Opts();
    o.autoClose = 1.0f;
    Install(o);
    provider->LoadInterstitial("i");
    Seconds(0.6);
    Take();
    provider->ShowInterstitial("i");
    // The countdown of 3 s and the close delay of 1 s add up to 4: at 3.9 the ad is still up, and
    // 0.2 later it is gone.
    Seconds(3.9);
    EXPECT_EQ(Take(), Calls{"I displayed i"}) << "interstitials carry no reward";
    Seconds(0.2);
    EXPECT_EQ(Take(), Calls{"I hidden i"});
}

TEST_F(DesktopAdProviderTest, FailedFillsUseTheConfiguredErrorCodes) {
    auto o = Opts();
    o.fillRate = 0.0f;
    o.errorCodes = {AdErrorCode::NetworkError, AdErrorCode::Timeout};
    Install(o);
    Take();
    // A set, because which code each load draws is left open; only the codes that turn up matter.
    std::set<std::string> seen;
    // With two equally likely codes, the chance that twenty loads miss one of them is about one in
    // 500,000.
    for (int i = 0; i < 20; ++i) {
        provider->LoadRewardedAd("u");
        Seconds(0.6);
        for (const std::string& c : Take()) seen.insert(c);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"R load failed NetworkError u", "R load failed Timeout u"}));
    EXPECT_FALSE(provider->IsRewardedAdReady("u"));
}

TEST_F(DesktopAdProviderTest, FillRateIsHonouredOverManyLoads) {
    auto o = Opts();
    o.fillRate = 0.25f;
    // Without a delay one frame is enough to answer a load, which keeps 400 loads quick.
    o.loadDelay = 0.0f;
    Install(o);
    Take();
    int filled = 0;
    const int n = 400;
    for (int i = 0; i < n; ++i) {
        // A new unit each time, so an ad still loaded from an earlier round cannot affect the
        // result.
        provider->LoadInterstitial("u" + std::to_string(i));
        Frame();
        // Adds 1 for a fill and 0 otherwise; the text load failed does not contain loaded.
        for (const std::string& c : Take()) filled += c.find("loaded") != std::string::npos;
    }
    // About 100 of 400 are expected. The standard deviation is near 0.022, so the tolerance is a
    // little over three of them and accepts roughly 72 to 128 fills.
    EXPECT_NEAR(filled / double(n), 0.25, 0.07);
}

// Wrong calls neither throw nor stay silent: each gets a failure callback with its own code,
// delivered in a later frame like any other answer.
TEST_F(DesktopAdProviderTest, MisuseIsAnsweredWithFailureCallbacks) {
    // Install is not used because it would call Initialize, and the first check needs a provider
    // that has not been started.
    auto p = std::make_shared<DesktopAdProvider>(Opts());
    provider = p.get();
    E().AddSystem<eng::Advertising>(E(), p);
    Record(AdFormat::Rewarded, "R");
    provider->LoadRewardedAd("u");  // before Initialize
    Frame();
    EXPECT_EQ(Take(), Calls{"R load failed NotInitialized u"});
    provider->Initialize();
    Frame();
    provider->LoadRewardedAd("");
    provider->ShowRewardedAd("u");
    Frame();
    // The first text ends in a space because the unit name after it is empty.
    EXPECT_EQ(Take(), (Calls{"R load failed InvalidAdUnit ", "R display failed AdNotReady u"}));

    provider->LoadRewardedAd("u");
    provider->LoadRewardedAd("u");  // while loading: one answer serves both
    provider->LoadRewardedAd("v");
    Seconds(0.6);
    // Two loads of u give one answer, while v is loaded on its own.
    EXPECT_EQ(Take(), (Calls{"R loaded u", "R loaded v"}));
    provider->ShowRewardedAd("u");
    // v is loaded, but readiness also depends on the screen being free, so a game that asks first
    // does not run into AlreadyShowing.
    EXPECT_FALSE(provider->IsRewardedAdReady("v")) << "nothing else shows while an ad is on screen";
    provider->ShowRewardedAd("v");
    Frame();
    EXPECT_EQ(Take(), (Calls{"R displayed u", "R display failed AlreadyShowing v"}));
}

struct ScriptCase {
    const char* name;
    eng::AdShowStep step;
    Calls expected;
};

// A failing case is reported by its name, not by its bytes.
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }


class ScriptedShows : public DesktopAdProviderTest, public testing::WithParamInterface<ScriptCase> {};

// One queued step decides how the next show ends, so a game's handling of each outcome can be
// tested without clicks.
TEST_P(ScriptedShows, PlaysTheScriptedOutcome) {
    Install(Opts(DesktopAdProvider::Mode::Scripted));
    provider->script().QueueShow(GetParam().step);
    provider->LoadRewardedAd("u");
    Seconds(0.6);
    Take();
    provider->ShowRewardedAd("u");
    // Scripted shows end by themselves: autoClose keeps its default here, and still no ad is left
    // after 5 s.
    Seconds(5.0);
    EXPECT_EQ(Take(), GetParam().expected);
    EXPECT_FALSE(provider->screen().has_value());
}

// RewardAfterHidden swaps the usual order, so a game must not settle the reward when the ad hides.
// DisplayFail sends neither displayed nor hidden, so waiting for hidden alone would wait forever.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ScriptedShows,
    testing::Values(ScriptCase{"Watch", eng::AdShowStep::Watch(), {"R displayed u", "R reward u", "R hidden u"}},
                    ScriptCase{"CloseEarly", eng::AdShowStep::CloseEarly(), {"R displayed u", "R hidden u"}},
                    ScriptCase{"RewardAfterHidden", eng::AdShowStep::RewardAfterHidden(),
                               {"R displayed u", "R hidden u", "R reward u"}},
                    ScriptCase{"DisplayFail", eng::AdShowStep::DisplayFail(AdErrorCode::NetworkError),
                               {"R display failed NetworkError u"}}),
    [](const testing::TestParamInfo<ScriptCase>& i) { return std::string(i.param.name); });

TEST_F(DesktopAdProviderTest, ScriptedLoadsFollowTheScriptThenFill) {
    Install(Opts(DesktopAdProvider::Mode::Scripted));
    Take();
    // Two steps for three loads: i0 times out, i1 fills, and i2, past the end of the script, fills
    // too.
    provider->script().QueueLoads({eng::AdLoadStep::Fail(AdErrorCode::Timeout), eng::AdLoadStep::Fill()});
    for (int i = 0; i < 3; ++i) {
        provider->LoadInterstitial("i" + std::to_string(i));
        Seconds(0.6);
    }
    EXPECT_EQ(Take(), (Calls{"I load failed Timeout i0", "I loaded i1", "I loaded i2"}));
}

// Spaces around a token are ignored, and fail without a code means NoFill.
TEST(AdScriptText, ParsesTokensAndRejectsOthers) {
    EXPECT_TRUE(eng::AdScript::ParseLoad(" fill ").fill);
    EXPECT_EQ(eng::AdScript::ParseLoad("fail").code, AdErrorCode::NoFill);
    EXPECT_EQ(eng::AdScript::ParseLoad("fail:Timeout").code, AdErrorCode::Timeout);
    EXPECT_EQ(eng::AdScript::ParseShow("close").outcome, eng::AdShowOutcome::CloseEarly);
    EXPECT_EQ(eng::AdScript::ParseShow("reward_after_hidden").outcome, eng::AdShowOutcome::RewardAfterHidden);
    eng::AdShowStep df = eng::AdScript::ParseShow("display_fail:NetworkError");
    EXPECT_EQ(df.outcome, eng::AdShowOutcome::DisplayFail);
    EXPECT_EQ(df.code, AdErrorCode::NetworkError);
    // fill takes no code, and misspelt tokens, unknown codes and the empty text are errors, so a
    // typing slip does not turn into a default outcome.
    for (const char* bad : {"fil", "fill:NoFill", "fail:Nope", ""}) EXPECT_THROW(eng::AdScript::ParseLoad(bad), std::invalid_argument) << bad;
    for (const char* bad : {"watched", "close:NoFill", "display_fail:x"})
        EXPECT_THROW(eng::AdScript::ParseShow(bad), std::invalid_argument) << bad;
}

class AdSettings : public testing_support::EngineTest {
protected:
    // The tests pass this object in themselves, apart from the global settings, and clear it first
    // so that defaults show.
    AdSettings() { s.Clear(); }
    eng::Settings s;
};

TEST_F(AdSettings, DefaultsAndOverrides) {
    auto d = DesktopAdProvider::Options::FromSettings(s, false);
    EXPECT_EQ(d.mode, DesktopAdProvider::Mode::Desktop);
    EXPECT_FLOAT_EQ(d.fillRate, 0.9f);
    EXPECT_EQ(d.errorCodes, std::vector<AdErrorCode>{AdErrorCode::NoFill});
    // A negative value means no automatic close, so the ad waits for the player.
    EXPECT_LT(d.autoClose, 0.0f);
    EXPECT_FLOAT_EQ(DesktopAdProvider::Options::FromSettings(s, true).autoClose, 1.0f) << "headless closes by itself";

    s.Set("ads.mode", "scripted");
    s.Set("ads.fill_rate", "0.5");
    s.Set("ads.error_codes", "NoFill,NetworkError");
    s.Set("ads.duration", "2");
    // An explicit value wins over the headless default of 1 s: the options below are read as
    // headless and still come out negative.
    s.Set("ads.auto_close", "-1");
    auto o = DesktopAdProvider::Options::FromSettings(s, true);
    EXPECT_EQ(o.mode, DesktopAdProvider::Mode::Scripted);
    EXPECT_FLOAT_EQ(o.fillRate, 0.5f);
    EXPECT_EQ(o.errorCodes, (std::vector<AdErrorCode>{AdErrorCode::NoFill, AdErrorCode::NetworkError}));
    EXPECT_FLOAT_EQ(o.duration, 2.0f);
    EXPECT_LT(o.autoClose, 0.0f);
}

TEST_F(AdSettings, BadValuesNameTheSetting) {
    struct Bad {
        const char* key;
        const char* value;
    };
    // Covers an unknown word, both sides of the range 0 to 1, a bad code after a good one, a
    // negative time and text in place of a number.
    for (Bad b : {Bad{"ads.mode", "mobile"}, Bad{"ads.fill_rate", "1.5"}, Bad{"ads.fill_rate", "-0.1"},
                  Bad{"ads.error_codes", "NoFill,Oops"}, Bad{"ads.duration", "-2"}, Bad{"ads.load_delay", "soon"}}) {
        // New settings for each case, so the bad value under test is the only one present.
        eng::Settings t;
        t.Set(b.key, b.value);
        try {
            DesktopAdProvider::Options::FromSettings(t, false);
            ADD_FAILURE() << b.key << "=" << b.value << " was accepted";
        } catch (const eng::SettingsError& e) {
            // The message has to contain the key, so whoever edits the settings knows which one to
            // correct.
            EXPECT_NE(std::string(e.what()).find(b.key), std::string::npos) << e.what();
        }
    }
    eng::Settings t;
    t.Set("ads.mode", "scripted");
    t.Set("ads.script.shows", "watch,bogus");
    // The script is parsed when the provider is created, so a bad second token fails at start-up
    // and not at the second show. It surfaces as SettingsError, although ParseShow itself throws
    // invalid_argument.
    EXPECT_THROW(eng::Advertising::CreateProvider(t, true), eng::SettingsError);
}

TEST_F(AdSettings, ScriptFromSettingsDrivesTheScriptedProvider) {
    s.Set("ads.mode", "scripted");
    s.Set("ads.script.loads", "fail:Timeout,fill");
    s.Set("ads.script.shows", "close");
    auto sdk = eng::Advertising::CreateProvider(s, true);
    // CreateProvider returns the general type; script() needs the concrete one, and a null result
    // would mean another provider was chosen.
    auto* p = dynamic_cast<DesktopAdProvider*>(sdk.get());
    ASSERT_NE(p, nullptr);
    // Counted before NextLoad is called below.
    EXPECT_EQ(p->script().pendingLoads(), 2u);
    EXPECT_EQ(p->script().NextLoad().code, AdErrorCode::Timeout);
    EXPECT_EQ(p->script().NextShow().outcome, eng::AdShowOutcome::CloseEarly);
}

// The warning names the setting but must not repeat its value, as logs may be passed on.
TEST_F(AdSettings, MalformedKeyIsWarnedAboutWithoutItsValue) {
    DesktopAdProvider p(DesktopAdProvider::Options{});
    const std::string key = "short-secret-value";
    p.SetSdkKey(key);
    p.Initialize();
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "ads.sdk_key"));
    // Searches every entry at every level, not just the warning.
    for (const eng::LogEntry& e : log.entries()) EXPECT_EQ(e.text.find(key), std::string::npos) << e.text;
    DesktopAdProvider q(DesktopAdProvider::Options{});
    // 43 letters and 43 underscores make 86 characters, a form that raises no warning.
    q.SetSdkKey(std::string(43, 'a') + std::string(43, '_'));
    // Drops the warning caused by p, which would otherwise count against q.
    log.Clear();
    q.Initialize();
    EXPECT_FALSE(log.Contains("ads.sdk_key"));
}

}  // namespace
