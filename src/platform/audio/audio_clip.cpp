/*
 * Checks a clip's format when it is made and finds its largest sample.
 */
#include "platform/audio/audio_clip.h"

#include <cmath>
#include <stdexcept>

namespace eng {

AudioClip::AudioClip(std::string name, std::vector<float> samples, int frequency, int channels)
    : name_(std::move(name)), samples_(std::move(samples)), frequency_(frequency), channels_(channels) {
    if (frequency_ <= 0) throw std::runtime_error("AudioClip '" + name_ + "': the sample rate must be positive");
    if (channels_ <= 0) throw std::runtime_error("AudioClip '" + name_ + "': the channel count must be positive");
    // Must follow the channel check, or a count of zero would divide by zero here. Three samples
    // in stereo throw; no samples pass and give a clip of length 0.
    if (samples_.size() % static_cast<size_t>(channels_) != 0)
        throw std::runtime_error("AudioClip '" + name_ + "': the sample count is not a whole number of frames");
}

float AudioClip::Peak() const {
    float peak = 0.0f;
    for (float s : samples_) peak = std::max(peak, std::fabs(s));
    return peak;
}

}  // namespace eng
