#pragma once
// A sound in memory: interleaved PCM samples as floats in [-1, 1], a sample rate and
// a channel count. Clips are shared and never change once made, so a source, a back
// end's buffer cache and the sound table can all hold the same one; identity (the
// pointer) is what "the same clip" means.
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioClip {
public:
    // Throws std::runtime_error when the rate or channel count is not positive or
    // the sample count is not a whole number of frames.
    AudioClip(std::string name, std::vector<float> samples, int frequency, int channels = 1);

    const std::string& name() const { return name_; }
    const std::vector<float>& samples() const { return samples_; }
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    // Sample frames (one sample per channel each).
    size_t frameCount() const { return samples_.size() / static_cast<size_t>(channels_); }
    // Seconds at pitch 1.
    float length() const { return static_cast<float>(frameCount()) / static_cast<float>(frequency_); }
    // Largest absolute sample value.
    float Peak() const;

private:
    std::string name_;
    std::vector<float> samples_;
    int frequency_;
    int channels_;
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

}  // namespace eng
