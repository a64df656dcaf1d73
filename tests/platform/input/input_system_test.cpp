#include <gtest/gtest.h>

#include "platform/input/input_system.h"
#include "support/engine_fixture.h"

namespace {

class InputSystemTest : public testing_support::EngineTest {
protected:
    InputSystemTest() : in(E().AddSystem<eng::InputSystem>()) {}
    eng::InputSystem& in;
};

TEST_F(InputSystemTest, PointerStatesLastOneFrame) {
    Frame();
    EXPECT_FALSE(in.pointerPresent());
    in.PointerPress({10, 20});
    Frame();
    EXPECT_TRUE(in.pointerPresent());
    EXPECT_TRUE(in.pointerDown());
    EXPECT_TRUE(in.pointerHeld());
    EXPECT_FALSE(in.pointerUp());
    EXPECT_EQ(in.pointerPosition(), (eng::Vector2{10, 20}));

    in.PointerMove({15, 20});
    Frame();
    EXPECT_FALSE(in.pointerDown());
    EXPECT_TRUE(in.pointerHeld());
    EXPECT_EQ(in.pointerDelta(), (eng::Vector2{5, 0}));

    in.PointerRelease({15, 20});
    Frame();
    EXPECT_TRUE(in.pointerUp());
    EXPECT_FALSE(in.pointerHeld());
    Frame();
    EXPECT_FALSE(in.pointerUp());
    EXPECT_EQ(in.pointerDelta(), (eng::Vector2{0, 0}));
}

// A tap shorter than a frame must still be seen as a press and a release.
TEST_F(InputSystemTest, PressAndReleaseWithinOneFrameShowBoth) {
    in.PointerPress({1, 1});
    in.PointerRelease({2, 2});
    Frame();
    EXPECT_TRUE(in.pointerDown());
    EXPECT_TRUE(in.pointerUp());
    EXPECT_FALSE(in.pointerHeld());
    EXPECT_EQ(in.pointerPosition(), (eng::Vector2{2, 2}));
}

TEST_F(InputSystemTest, KeysAndTypedText) {
    in.KeyPress("Return");
    in.TypeText("h\xC3\xA9");
    Frame();
    EXPECT_TRUE(in.GetKeyDown("Return"));
    EXPECT_TRUE(in.GetKey("Return"));
    EXPECT_EQ(in.typedText(), "h\xC3\xA9");
    in.KeyPress("Return");  // repeat while held is not a new press
    Frame();
    EXPECT_FALSE(in.GetKeyDown("Return"));
    EXPECT_TRUE(in.GetKey("Return"));
    EXPECT_TRUE(in.typedText().empty());
    in.KeyRelease("Return");
    Frame();
    EXPECT_TRUE(in.GetKeyUp("Return"));
    EXPECT_FALSE(in.GetKey("Return"));
}

}  // namespace
