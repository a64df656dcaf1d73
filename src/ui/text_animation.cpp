/*
 * Counts a text up to its target in a routine started by OnEnable, which first looks up the text
 * and the animation on the same object. Missing components are tolerated: the count then runs
 * without display or pulse.
 */
#include "ui/text_animation.h"

#include <string>

#include "platform/core/engine.h"
#include "platform/core/object.h"

void TextAnimation::OnEnable() {
    textMesh = GetComponent<eng::Text>();
    textAnim = GetComponent<eng::ClipAnimation>();
    StartRoutine(Count());
}

void TextAnimation::Pulse() {
    // Playing without a default clip would only warn; a number without a pulse is fine.
    if (eng::ClipAnimation* a = textAnim.get(); a && !a->defaultClip.empty()) a->Play();
}

void TextAnimation::Show() {
    if (eng::Text* t = textMesh.get()) t->text = std::to_string(currentValue);
}

eng::Task<> TextAnimation::Count() {
    co_await eng::WaitForSeconds{startDelay};
    currentValue += 1;
    Pulse();
    // With a target of 0 the text keeps what it had, although currentValue has become 1.
    if (targetValue != 0) Show();
    float elapsed = 0.0f;
    while (currentValue < targetValue) {
        elapsed += eng::Time::deltaTime();
        if (elapsed * animationSpeed > 1.0f) {
            animationSpeed += animationSpeedAcceleration;
            // Time beyond the step is dropped, not carried over, so a long frame yields one step.
            elapsed = 0.0f;
            currentValue += 1;
            Pulse();
        }
        Show();
        co_await eng::NextFrame{};
    }
}
