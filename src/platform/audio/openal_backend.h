#pragma once
// Real output through OpenAL Soft. Each voice is one OpenAL source, 2D (no
// attenuation); each clip is uploaded once as a 16-bit buffer and dropped when the
// last holder of the clip lets go of it. OpenAL's own errors are logged, not thrown:
// a sound that fails to play must not stop the game.
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/audio/audio_backend.h"

namespace eng {

// No device could be opened, or no context made on it.
class AudioDeviceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class OpenALBackend : public AudioBackend {
public:
    // Opens the named device (empty: the default one). OpenAL Soft's "null" output,
    // which plays nowhere, counts as no device. Throws AudioDeviceError.
    explicit OpenALBackend(const std::string& deviceName = "");
    ~OpenALBackend() override;

    std::string name() const override;
    bool isAudible() const override { return true; }
    int CreateVoice() override;
    void DestroyVoice(int voice) override;
    void Start(int voice, const AudioClipRef& clip, float offset, const VoiceParams& params) override;
    void Pause(int voice) override;
    void Resume(int voice) override;
    void Stop(int voice) override;
    void SetParams(int voice, const VoiceParams& params) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
