#pragma once
// WAV files: written as 16-bit PCM; read from 8/16/24/32-bit PCM or 32-bit float,
// plain or "extensible" headers (what sound tools and OpenAL Soft's wave writer
// produce). Errors throw WavError naming the file.
#include <stdexcept>
#include <string>

#include "platform/audio/audio_clip.h"

namespace eng {

class WavError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void WriteWav(const std::string& path, const AudioClip& clip);
// The clip is named after the file.
AudioClipRef ReadWav(const std::string& path);

}  // namespace eng
