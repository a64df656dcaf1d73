#include "ui/fps_display.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/core/desktop_settings.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/input/input_system.h"
#include "platform/ui/canvas.h"

std::string FPSDisplay::Format(float frameTime) {
    const float fps = frameTime > 0.0f ? 1.0f / frameTime : 0.0f;
    return fmt::format("{:.1f} ms ({:.0f} fps)", frameTime * 1000.0f, fps);
}

void FPSDisplay::Update() {
    deltaTime += (eng::Time::unscaledDeltaTime() - deltaTime) * 0.1f;
    text_ = Format(deltaTime);
    eng::Text* t = label.get();
    if (!t || !t->gameObject().activeInHierarchy()) return;
    t->text = text_;
    // 2 % of the screen height in screen pixels, in the canvas's units.
    const int screenHeight = eng::CurrentScreen().height;
    const eng::Canvas* canvas = t->canvas();
    const float scale = canvas && canvas->scaleFactor() > 0.0f ? canvas->scaleFactor() : 1.0f;
    t->fontSize = static_cast<float>(screenHeight * 2 / 100) / scale;
}

void TargetFramRate::Start() {
    // The player's cap wins; it is kTargetFrameRate unless changed on the settings screen.
    const int cap = eng::DesktopSettings::Current().frameRateCap;
    engine().time().targetFrameRate = cap == eng::DesktopSettings{}.frameRateCap ? kTargetFrameRate : cap;
}
