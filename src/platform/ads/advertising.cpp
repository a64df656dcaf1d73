/*
 * Builds the ad provider from the settings and drives it from the engine's frame loop.
 * CreateProvider turns the settings into options, a seed and queued script outcomes; the
 * constructor takes the finished provider and refuses a null one, and PreUpdate then pumps it.
 */
#include "platform/ads/advertising.h"

#include <stdexcept>

#include "platform/ads/desktop_ad_provider.h"
#include "platform/core/random.h"
#include "platform/core/settings.h"

namespace eng {

Advertising::Advertising(Engine& engine, std::shared_ptr<AdSdk> sdk) : engine_(engine), sdk_(std::move(sdk)) {
    if (!sdk_) throw std::invalid_argument("Advertising needs a provider");
}

void Advertising::PreUpdate() { sdk_->Pump(engine_.time().unscaledTime); }

std::shared_ptr<AdSdk> Advertising::CreateProvider(const Settings& settings, bool headless) {
    DesktopAdProvider::Options options = DesktopAdProvider::Options::FromSettings(settings, headless);
    // One draw of the game's source at start-up keeps runs reproducible under --seed
    // without the provider's draws shifting the game's own later on.
    options.seed = (static_cast<uint64_t>(Random::NextUInt()) << 32) | Random::NextUInt();
    auto provider = std::make_shared<DesktopAdProvider>(options);
    try {
        // Both lists are parsed whatever the mode, so a bad token throws even in desktop mode,
        // where Load and Show do not read the queues.
        for (const std::string& t : settings.GetStringList("ads.script.loads", {}))
            provider->script().QueueLoad(AdScript::ParseLoad(t));
        for (const std::string& t : settings.GetStringList("ads.script.shows", {}))
            provider->script().QueueShow(AdScript::ParseShow(t));
    } catch (const std::invalid_argument& e) {
        throw SettingsError(std::string("setting 'ads.script': ") + e.what());
    }
    return provider;
}

}  // namespace eng
