#pragma once
// The back end for tests and headless runs: no output at all. Sources keep their
// full play state (see AudioBackend), so nothing else changes.
#include "platform/audio/audio_backend.h"

namespace eng {

class SilentBackend : public AudioBackend {
public:
    std::string name() const override { return "silent"; }
    bool isAudible() const override { return false; }
    int CreateVoice() override { return nextVoice_++; }
    void DestroyVoice(int) override {}
    void Start(int, const AudioClipRef&, float, const VoiceParams&) override {}
    void Pause(int) override {}
    void Resume(int) override {}
    void Stop(int) override {}
    void SetParams(int, const VoiceParams&) override {}

private:
    int nextVoice_ = 1;
};

}  // namespace eng
