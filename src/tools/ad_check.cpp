/*
 * Shows rewarded ads one after the other in a headless game and prints what came of each.
 * AdsCommand defines the options and starts the game; RunAdCheck then waits for a loaded ad, shows
 * it, and runs frames until the time scale is back at 1. The reward and dismissal events are
 * gathered by listeners that live for one showing. Waiting is measured in unscaled time, since the
 * game's own clock may stand still during an ad.
 */
#include "tools/ad_check.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/ui_tree_dump.h"
#include "services/app_lovin_manager.h"
#include "tools/command_line.h"

namespace tools {

namespace {
// Tries the values from 0 up to GunShopRewardsHealth, as RewardPurposeNames does. The two loops
// share that upper end: a member added after it is neither listed nor accepted until both are
// moved.
RewardAdType ParsePurpose(const std::string& name) {
    for (int32_t i = 0; i <= static_cast<int32_t>(RewardAdType::GunShopRewardsHealth); ++i)
        if (ToString(static_cast<RewardAdType>(i)) == name) return static_cast<RewardAdType>(i);
    throw std::invalid_argument("unknown reward purpose '" + name + "'");
}

// Runs frames until `done` or `limit` seconds of unscaled time have passed.
bool RunUntil(eng::Engine& e, float dt, double limit, const std::function<bool()>& done) {
    // The condition is tested before the time, so one met on the last frame still counts. At 60
    // frames a second a limit of 5 s is about 300 ticks; a quit request ends the wait early with
    // false.
    double end = e.time().unscaledTime + limit;
    while (!done()) {
        if (e.time().unscaledTime >= end || e.quitRequested()) return false;
        e.Tick(dt);
    }
    return true;
}
}  // namespace

std::vector<std::string> RewardPurposeNames() {
    std::vector<std::string> names;
    for (int32_t i = 0; i <= static_cast<int32_t>(RewardAdType::GunShopRewardsHealth); ++i)
        names.push_back(ToString(static_cast<RewardAdType>(i)));
    return names;
}

int RunAdCheck(eng::Engine& engine, const AdCheckOptions& o) {
    const RewardAdType purpose = ParsePurpose(o.purpose);
    AppLovinAdData* ad = nullptr;
    // Also sets the ad pointer, afresh at each test. It is non-null once this has returned true,
    // which is why the loop can use it without a check.
    auto ready = [&] {
        AppLovinManager* m = AppLovinManager::Instance();
        if (!m) return false;
        ad = &m->GetAd(AdType::Rewarded, AdOccasion::Rewarded);
        return ad->IsAdReady();
    };
    std::vector<std::string> events;
    int failures = 0;
    for (int i = 1; i <= o.count; ++i) {
        if (!RunUntil(engine, o.frameTime, o.waitSeconds, ready)) {
            std::printf("ad %d: no ad loaded within %.0f s\n", i, o.waitSeconds);
            return 1;
        }
        events.clear();
        // The address of the event list is the key for both listeners, and they are removed by
        // that key before the next ad adds them again.
        ad->OnGetAdReward.AddListener(&events, [&](RewardAdType t) { events.push_back("reward " + ToString(t)); });
        ad->OnRewardAdDismissed.AddListener(&events,
                                            [&](RewardAdType t) { events.push_back("dismissed " + ToString(t)); });
        const double shownAt = engine.time().unscaledTime;
        ad->ShowRewardAd(purpose);
        // Read before another frame runs, so it shows what the call to show the ad did by itself.
        const float scaleWhileShown = engine.time().timeScale;
        if (o.dumpUI) {
            engine.RunSeconds(1.0, o.frameTime);
            std::printf("%s", eng::DumpUITree(engine).c_str());
        }
        // Hidden and display failed both resume the game.
        bool ended = RunUntil(engine, o.frameTime, o.waitSeconds, [&] { return engine.time().timeScale == 1.0f; });
        engine.Tick(o.frameTime);  // a reward delivered after hidden comes in the same pump
        ad->OnGetAdReward.RemoveAllListeners(&events);
        ad->OnRewardAdDismissed.RemoveAllListeners(&events);
        std::string what;
        for (const std::string& e : events) what += (what.empty() ? "" : ", ") + e;
        std::printf("ad %d: shown for %s, time scale %g while on screen; %s after %.2f s; %s\n", i,
                    o.purpose.c_str(), scaleWhileShown, ended ? "ended" : "still on screen",
                    engine.time().unscaledTime - shownAt, what.empty() ? "no event" : what.c_str());
        // An ad that stays on screen fails the check but does not stop it, unlike one that fails
        // to load. A missing reward is printed and leaves the exit status alone.
        if (!ended) ++failures;
    }
    return failures == 0 ? 0 : 1;
}

CLI::App* AdsCommand::Add(CLI::App& cli) {
    // A reference, because CLI11 writes the values when it parses, after Add has returned. The
    // command object must therefore outlive the parsing.
    AdCheckOptions& a = options_;
    CLI::App* cmd = cli.add_subcommand("ads", "Show rewarded ads in the headless game and report what happened");
    cmd->add_option("--purpose", a.purpose, "Reward purpose (RewardAdType member)")
        ->capture_default_str()
        ->type_name("NAME")
        ->check(CLI::Validator(
            [](std::string& name) -> std::string {
                const std::vector<std::string> names = RewardPurposeNames();
                if (std::find(names.begin(), names.end(), name) != names.end()) return {};
                std::string list;
                for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
                // Thrown rather than returned: CLI11 would wrap a returned text in a validation
                // error of its own.
                throw UsageError("tarnwick ads: --purpose expects a reward purpose (" + list + "), got '" + name +
                                 "'");
            },
            ""));
    AddWholeNumber(*cmd, "--count", a.count, "Number of ads to show, one after the other (default 1)", 1);
    cmd->add_flag("--dump-ui", a.dumpUI, "Print the UI tree one second into each showing");
    return cmd;
}

int AdsCommand::Run(const CommandContext& context) {
    // Works on a copy, as the frame time comes from the shared context and not from this command's
    // options.
    AdCheckOptions a = options_;
    a.frameTime = context.frameTime;
    return RunInHeadlessGame(context, [&](eng::Engine& engine) { return RunAdCheck(engine, a); });
}

}  // namespace tools
