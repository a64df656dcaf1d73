#pragma once
// A fresh engine per test: seeded random source, log capture, quiet terminal, and
// helpers to advance frames or seconds at a fixed frame time.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"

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

    eng::LogCapture log;
    std::unique_ptr<eng::Engine> engine;
};

}  // namespace testing_support
