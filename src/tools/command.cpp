/*
 * Prepares the log and a seeded headless engine for commands that need the game, then hands that
 * engine to a callback whose result becomes the exit status.
 */
#include "tools/command.h"

#include <cstdint>

#include "app/game_app.h"
#include "levels/scene_index.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/settings.h"
#include "platform/net/http_client.h"

namespace tools {

void OpenLog(const CommandContext& context) {
    if (context.quiet) eng::Log::SetConsoleEnabled(false);
    eng::Log::OpenFileFromSettings(eng::Settings::Global());
}

int RunInHeadlessGame(const CommandContext& context, const std::function<int(eng::Engine&)>& run) {
    OpenLog(context);
    // Seeding comes before the engine and its scenes exist, so that random draws made during
    // start-up repeat too. A seed of 0 is kept; a negative one becomes 1.
    eng::Random::InitState(context.seed >= 0 ? static_cast<uint64_t>(context.seed) : 1);
    eng::Engine engine;
    app::RegisterScenes(engine);
    app::RegisterAdvertising(engine, /*headless=*/true);
    // Local hosts answer in the frame after the request, however fast the headless clock runs.
    eng::HttpClient::Of(engine).WaitForLocalHosts(eng::Settings::Global().GetFloat("net.headless_local_wait_seconds", 5.0f));
    engine.LoadSceneNow(kStartupScene);
    return run(engine);
}

}  // namespace tools
