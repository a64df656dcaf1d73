#pragma once
// A simple clip animation: clips by name with their lengths (from data). Headless,
// a clip "plays" for its length (÷ speed) unless it loops, then stops by itself.
#include <map>
#include <string>

#include "platform/core/behaviour.h"

namespace eng {

class ClipAnimation : public Behaviour {
public:
    struct Clip {
        float length = 1.0f;
        bool loop = false;
    };
    void AddClip(const std::string& name, float length, bool loop = false) { clips_[name] = {length, loop}; }
    bool HasClip(const std::string& name) const { return clips_.count(name) != 0; }
    float ClipLength(const std::string& name) const;

    // Plays the named clip from its start (the default clip when empty). Unknown
    // names log a warning and play nothing.
    bool Play(const std::string& name = {});
    void Stop();
    bool isPlaying() const { return !playing_.empty(); }
    bool IsPlaying(const std::string& name) const { return playing_ == name; }
    const std::string& currentClip() const { return playing_; }
    float currentTime() const { return t_; }
    std::string defaultClip;
    bool playAutomatically = false;
    float speed = 1.0f;
    int playCount(const std::string& name) const;

    void OnEnable() override;
    void Update() override;

private:
    std::map<std::string, Clip> clips_;
    std::map<std::string, int> plays_;
    std::string playing_;
    float t_ = 0.0f;
};

}  // namespace eng
