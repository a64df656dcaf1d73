/*
 * Feeds pointer, key, text and stick events to the input system and checks the state it shows
 * after a frame. Events sent between two frames are taken in together by the next Frame(), so
 * nothing is read before it. Down and up states last for one frame, while held states last until
 * the release. A parameterized suite on the same fixture checks how keys and the stick combine
 * into one axis.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    // Until the first pointer event there is no pointer to report.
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
    // The delta is the way moved since the frame before: 15 - 10 = 5 on x.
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
    // Held tells the state after the last event, and the position is likewise that of the release.
    EXPECT_FALSE(in.pointerHeld());
    EXPECT_EQ(in.pointerPosition(), (eng::Vector2{2, 2}));
}

TEST_F(InputSystemTest, KeysAndTypedText) {
    in.KeyPress("Return");
    // The last two bytes are one character in UTF-8 and must come back unsplit.
    in.TypeText("h\xC3\xA9");
    Frame();
    EXPECT_TRUE(in.GetKeyDown("Return"));
    EXPECT_TRUE(in.GetKey("Return"));
    EXPECT_EQ(in.typedText(), "h\xC3\xA9");
    in.KeyPress("Return");  // repeat while held is not a new press
    Frame();
    EXPECT_FALSE(in.GetKeyDown("Return"));
    EXPECT_TRUE(in.GetKey("Return"));
    // Typed text belongs to the frame it arrived in.
    EXPECT_TRUE(in.typedText().empty());
    in.KeyRelease("Return");
    Frame();
    EXPECT_TRUE(in.GetKeyUp("Return"));
    EXPECT_FALSE(in.GetKey("Return"));
}

}  // namespace

// Keys held and the stick, combined into the movement axis the hero's joystick reads.
struct AxisCase {
    // Becomes part of the test's name, for which gtest takes only letters, digits and underscores.
    const char* name;
    std::vector<std::string> keys;
    eng::Vector2 stick;
    eng::Vector2 expected;
};

// Gets the engine and input system from the fixture and one AxisCase per run from gtest.
class MovementAxisTest : public InputSystemTest, public testing::WithParamInterface<AxisCase> {};

TEST_P(MovementAxisTest, KeysAndStickStayInsideTheUnitDisc) {
    const AxisCase& c = GetParam();
    for (const std::string& k : c.keys) in.KeyPress(k);
    in.SetGamepadStick(c.stick);
    Frame();
    EXPECT_NEAR(in.movementAxis().x, c.expected.x, 1e-5f);
    EXPECT_NEAR(in.movementAxis().y, c.expected.y, 1e-5f);
}

// One over the square root of two: "s" and "d" give (1, -1), whose length of 1.414 is scaled back
// to 1.
const float kDiag = 0.70710678f;
// In OppositeKeysCancel "d" and "Right" count once, or the sum would be 1 instead of 0. A
// half-pushed stick is shorter than 1 and stays as it is, while key plus stick would make 2 and is
// cut to 1.
INSTANTIATE_TEST_SUITE_P(Input, MovementAxisTest,
                         testing::Values(AxisCase{"Nothing", {}, {0, 0}, {0, 0}},
                                         AxisCase{"W", {"w"}, {0, 0}, {0, 1}},
                                         AxisCase{"ArrowLeft", {"Left"}, {0, 0}, {-1, 0}},
                                         AxisCase{"DiagonalNotFaster", {"s", "d"}, {0, 0}, {kDiag, -kDiag}},
                                         AxisCase{"OppositeKeysCancel", {"a", "d", "Right"}, {0, 0}, {0, 0}},
                                         AxisCase{"HalfStick", {}, {0.5f, 0}, {0.5f, 0}},
                                         AxisCase{"KeyPlusStickClamped", {"w"}, {0, 1}, {0, 1}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(InputSystemTest, ReleasingKeysStopsTheMovementAndEscapeAsksForThePause) {
    in.KeyPress("Up");
    in.KeyPress("Escape");
    Frame();
    EXPECT_EQ(in.movementAxis(), (eng::Vector2{0, 1}));
    EXPECT_TRUE(in.pausePressed());
    in.KeyRelease("Up");
    Frame();
    EXPECT_EQ(in.movementAxis(), (eng::Vector2{0, 0}));
    EXPECT_FALSE(in.pausePressed());  // only in the frame it went down
    // Escape is still held here, so the pause comes from this new press alone.
    in.KeyPress(eng::InputSystem::kGamepadStartKey);
    Frame();
    EXPECT_TRUE(in.pausePressed());
}
