#pragma once
// The engine's audio: one back end (OpenAL Soft or silent) and the play state of
// every source, advanced once per frame (before Update) with the unscaled frame time.
//
// Choosing the back end: Install(engine, "openal") opens the sound device named by
// the setting "audio.device" (empty: the system's default); when there is none, the
// game goes on with the silent back end after one warning. Of(engine) is what the
// sources use: the installed system, or a silent one added on first use (tests).
// Add it before the first frame: a system added while the engine steps its systems
// (a sound started from a contact call, say) would change the list being walked.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/core/engine.h"
#include "platform/core/weak_ref.h"

namespace eng {

class AudioSource;

class AudioSystem : public EngineSystem {
public:
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
    ~AudioSystem() override;

    // The engine's audio system; adds a silent one when the engine has none.
    static AudioSystem& Of(Engine& engine);
    // Adds the audio system with the named back end: "silent" or "openal". "openal"
    // falls back to silent, with one warning, when no device can be opened. An
    // unknown name throws SettingsError. When the engine already has an audio system,
    // that one is kept and returned.
    static AudioSystem& Install(Engine& engine, const std::string& backendName);

    AudioBackend& backend() { return *backend_; }
    // Sources now playing (not paused).
    int playingCount() const;

    void PreUpdate() override;
    // The app paused (window minimised or hidden, or unfocused with the pause rule):
    // every playing source pauses, since no frame advances it meanwhile and the
    // device would play on; on resume exactly those play on from where they were.
    // Sources the game had paused itself stay paused.
    void OnApplicationPause(bool paused) override;

private:
    friend class AudioSource;
    void Track(AudioSource& source);

    std::unique_ptr<AudioBackend> backend_;
    std::vector<WeakRef<AudioSource>> sources_;
    std::vector<WeakRef<AudioSource>> pausedWithApp_;
};

}  // namespace eng
