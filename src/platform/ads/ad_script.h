#pragma once
// The outcomes a scripted ad provider plays back, one per load and one per show,
// in order. When a queue runs dry the provider fills and the ad is watched.
//
// Text form (settings, simulations), comma-separated or a JSON list of tokens:
//   loads: "fill", "fail" (NoFill) or "fail:<AdErrorCode name>"
//   shows: "watch", "close" (closed before the countdown ends),
//          "reward_after_hidden", "display_fail" (InternalError) or "display_fail:<code>"
#include <deque>
#include <string>
#include <vector>

#include "platform/ads/ad_sdk.h"

namespace eng {

struct AdLoadStep {
    bool fill = true;
    AdErrorCode code = AdErrorCode::NoFill;  // when !fill

    static AdLoadStep Fill() { return {}; }
    static AdLoadStep Fail(AdErrorCode c = AdErrorCode::NoFill) { return {false, c}; }
};

enum class AdShowOutcome {
    Watch,              // countdown completes: reward (rewarded ads), then hidden
    CloseEarly,         // closed half-way through the countdown: hidden, no reward
    RewardAfterHidden,  // countdown completes, but hidden is delivered before the reward
    DisplayFail,        // display failed instead of displayed
};

struct AdShowStep {
    AdShowOutcome outcome = AdShowOutcome::Watch;
    AdErrorCode code = AdErrorCode::InternalError;  // for DisplayFail

    static AdShowStep Watch() { return {}; }
    static AdShowStep CloseEarly() { return {AdShowOutcome::CloseEarly}; }
    static AdShowStep RewardAfterHidden() { return {AdShowOutcome::RewardAfterHidden}; }
    static AdShowStep DisplayFail(AdErrorCode c = AdErrorCode::InternalError) { return {AdShowOutcome::DisplayFail, c}; }
};

class AdScript {
public:
    void QueueLoad(AdLoadStep step) { loads_.push_back(step); }
    void QueueShow(AdShowStep step) { shows_.push_back(step); }
    void QueueLoads(const std::vector<AdLoadStep>& steps) { loads_.insert(loads_.end(), steps.begin(), steps.end()); }
    void QueueShows(const std::vector<AdShowStep>& steps) { shows_.insert(shows_.end(), steps.begin(), steps.end()); }

    // The next outcome, taken off its queue (the default when the queue is empty).
    AdLoadStep NextLoad();
    AdShowStep NextShow();
    size_t pendingLoads() const { return loads_.size(); }
    size_t pendingShows() const { return shows_.size(); }

    // Throw std::invalid_argument naming the bad token.
    static AdLoadStep ParseLoad(const std::string& token);
    static AdShowStep ParseShow(const std::string& token);

private:
    std::deque<AdLoadStep> loads_;
    std::deque<AdShowStep> shows_;
};

}  // namespace eng
