#pragma once
// A fresh engine per test: seeded random source, log capture, quiet terminal,
// helpers to advance frames or seconds at a fixed frame time, and the questions the
// screen tests ask of the scene by element name (shown, its text, a tap on it).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/input/input_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace testing_support {

class EngineTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    EngineTest() {
        eng::Log::SetConsoleEnabled(false);
        eng::Random::InitState(12345);
        engine = std::make_unique<eng::Engine>();
    }
    ~EngineTest() override {
        engine.reset();
        eng::Log::SetConsoleEnabled(true);
    }

    eng::Engine& E() { return *engine; }
    void Frames(int n, float dt = kFrame) { engine->RunFrames(n, dt); }
    void Frame(float dt = kFrame) { engine->Tick(dt); }
    void Seconds(double s, float dt = kFrame) { engine->RunSeconds(s, dt); }
    // Frames until `done` holds (at most `seconds` of frame time); true when it held.
    bool Until(const std::function<bool()>& done, double seconds) {
        for (double t = 0; t < seconds; t += kFrame) {
            if (done()) return true;
            Frame();
        }
        return done();
    }

    // A tap on the centre of the active element of that name, and the frame that
    // dispatches it.
    void Click(const std::string& name) {
        eng::Object* o = E().Find(name);
        ASSERT_NE(o, nullptr) << "no active element named " << name;
        eng::Vector2 at = o->GetComponent<eng::RectTransform>()->worldRect().center();
        eng::InputSystem* input = E().GetSystem<eng::InputSystem>();
        input->PointerPress(at);
        input->PointerRelease(at);
        Frame();
    }
    bool Shown(const std::string& name) const {
        eng::Object* o = engine->Find(name);
        return o && o->activeInHierarchy();
    }
    std::string TextOf(const std::string& name) const {
        eng::Object* o = engine->Find(name);
        eng::Text* t = o ? o->GetComponent<eng::Text>() : nullptr;
        return t ? t->text : "<no text " + name + ">";
    }
    eng::Color ColourOf(const std::string& name) const {
        eng::Object* o = engine->Find(name);
        eng::Image* i = o ? o->GetComponent<eng::Image>() : nullptr;
        return i ? i->color : eng::Color::clear();
    }

    eng::LogCapture log;
    std::unique_ptr<eng::Engine> engine;
};

}  // namespace testing_support
