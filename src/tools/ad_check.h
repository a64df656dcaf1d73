#pragma once
// `tarnwick ads`: shows rewarded ads in the headless game, one after the other, and
// reports what each showing did (events, time scale). With ads.mode=scripted and the
// ads.script.* settings it plays a chosen sequence of outcomes.
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "tools/command.h"

namespace tools {

struct AdCheckOptions {
    std::string purpose = "Regular";  // a RewardAdType member name
    int count = 1;
    float frameTime = 1.0f / 60.0f;
    double waitSeconds = 300.0;  // longest wait for a load or a showing
    bool dumpUI = false;         // print the UI tree one second into each showing
};

// Runs on an engine whose scenes and ad facility are registered and whose start-up
// scene is loaded. Prints one line per showing to stdout; 0 when every showing
// ended (rewarded or not), 1 when an ad never loaded or never ended.
int RunAdCheck(eng::Engine& engine, const AdCheckOptions& options);

// The names --purpose takes: every RewardAdType member, in order.
std::vector<std::string> RewardPurposeNames();

class AdsCommand : public Command {
public:
    CLI::App* Add(CLI::App& cli) override;
    int Run(const CommandContext& context) override;

private:
    AdCheckOptions options_;
};

}  // namespace tools
