#pragma once
// A diagnostic frame-time overlay: the smoothed frame time moves 10 % of the way
// towards each unscaled frame time, shown as "16.7 ms (60 fps)" at the upper left,
// white at half alpha, its font 2 % of the screen height. The text is kept every
// frame whether or not the label is shown (headless runs read it).
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"
#include "platform/ui/text.h"

class FPSDisplay : public eng::Behaviour {
public:
    float deltaTime = 0.0f;          // the smoothed unscaled frame time
    eng::WeakRef<eng::Text> label;   // where the text is drawn, when set

    const std::string& text() const { return text_; }
    // "{ms:0.0} ms ({fps:0.} fps)" of a frame time in seconds.
    static std::string Format(float frameTime);

protected:
    void Update() override;

private:
    std::string text_;
};

// Sets the app's target frame rate to 60 when it starts.
class TargetFramRate : public eng::Behaviour {
public:
    static constexpr int kTargetFrameRate = 60;

protected:
    void Start() override;
};
