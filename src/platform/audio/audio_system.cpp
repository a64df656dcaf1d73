/*
 * Keeps weak references to the engine's sources and steps their play state once per frame,
 * whichever back end is in use. A source enters the list through Track; PreUpdate then advances it
 * and drops entries whose source is gone. OnApplicationPause remembers which sources it paused, so
 * that a resume touches no others. Install has to run before the first Of, which otherwise adds a
 * silent system that Install would then keep.
 */
#include "platform/audio/audio_system.h"

#include <algorithm>

#include "platform/audio/audio_source.h"
#include "platform/audio/openal_backend.h"
#include "platform/audio/silent_backend.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"

namespace eng {

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
    // A null back end becomes the silent one, because backend() dereferences the pointer
    // unchecked.
    if (!backend_) backend_ = std::make_unique<SilentBackend>();
}

AudioSystem::~AudioSystem() = default;

AudioSystem& AudioSystem::Of(Engine& engine) {
    if (AudioSystem* s = engine.GetSystem<AudioSystem>()) return *s;
    return engine.AddSystem<AudioSystem>(std::make_unique<SilentBackend>());
}

AudioSystem& AudioSystem::Install(Engine& engine, const std::string& backendName) {
    if (backendName != "silent" && backendName != "openal")
        throw SettingsError("audio.backend: expected \"auto\", \"openal\" or \"silent\", got \"" + backendName + "\"");
    if (AudioSystem* s = engine.GetSystem<AudioSystem>()) return *s;
    std::unique_ptr<AudioBackend> backend;
    if (backendName == "openal") {
        try {
            backend = std::make_unique<OpenALBackend>(Settings::Global().GetString("audio.device", ""));
            Log::Infof("Audio: {}", backend->name());
        } catch (const AudioDeviceError& e) {
            Log::Warningf("Audio: no sound device ({}); the game goes on without sound", e.what());
        }
    }
    // Reached with no back end for "silent" and after a failed device open.
    if (!backend) backend = std::make_unique<SilentBackend>();
    return engine.AddSystem<AudioSystem>(std::move(backend));
}

int AudioSystem::playingCount() const {
    // Entries of removed sources stay until the next PreUpdate, hence the null test.
    return static_cast<int>(std::count_if(sources_.begin(), sources_.end(), [](const WeakRef<AudioSource>& r) {
        AudioSource* s = r.get();
        return s && s->isPlaying();
    }));
}

void AudioSystem::Track(AudioSource& source) { sources_.emplace_back(&source); }

void AudioSystem::OnApplicationPause(bool paused) {
    if (paused) {
        for (const WeakRef<AudioSource>& r : sources_)
            if (AudioSource* s = r.get(); s && s->isPlaying()) {
                s->Pause();
                pausedWithApp_.push_back(r);
            }
        return;
    }
    // UnPause acts only on a paused source, so one stopped during the pause stays stopped.
    for (const WeakRef<AudioSource>& r : pausedWithApp_)
        if (AudioSource* s = r.get()) s->UnPause();
    pausedWithApp_.clear();
}

void AudioSystem::PreUpdate() {
    // Systems are stepped inside their engine's frame, so it is the current one.
    const TimeState& t = Engine::Current().time();
    bool anyGone = false;
    // Index loop: a source's advance may not add sources, but stay safe if it does.
    for (size_t i = 0; i < sources_.size(); ++i) {
        if (AudioSource* s = sources_[i].get())
            s->Advance(t.unscaledDeltaTime, t.frameCount);
        else
            anyGone = true;
    }
    // Erasing waits until the walk is over, since removal shifts later entries and the index would
    // skip one.
    if (anyGone)
        std::erase_if(sources_, [](const WeakRef<AudioSource>& r) { return !r.IsAlive(); });
}

}  // namespace eng
