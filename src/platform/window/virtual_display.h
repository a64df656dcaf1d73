#pragma once
// An X server of its own (Xvfb) for tests and benchmarks on machines without a
// display: started on a free display number, DISPLAY pointed at it for this
// process (and its children), stopped when the object goes.
#include <string>
#include <sys/types.h>

namespace eng {

class VirtualDisplay {
public:
    // Starts Xvfb with one screen of `width` x `height`; throws std::runtime_error
    // when Xvfb is missing or does not come up.
    VirtualDisplay(int width = 1280, int height = 1024);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string previous_;
    bool hadPrevious_ = false;
};

}  // namespace eng
