/*
 * Checks how key names become actions, and which action already holds a key. The first test hands
 * a changed table to the input system, feeds it key names and reads the results after a frame; the
 * second asks the table directly. Movement also answers to fixed arrow keys that are not in the
 * table.
 */
#include <gtest/gtest.h>

#include "platform/input/input_bindings.h"
#include "platform/input/input_system.h"
#include "support/engine_fixture.h"

namespace {

using eng::InputAction;
using eng::InputBindings;

class InputBindingsTest : public testing_support::EngineTest {
protected:
    InputBindingsTest() : in(E().AddSystem<eng::InputSystem>()) {}
    // Reads the axis with the key down, then releases it and runs another frame so that the next
    // call starts with nothing held.
    eng::Vector2 Hold(const char* key) {
        in.KeyPress(key);
        Frame();
        eng::Vector2 v = in.movementAxis();
        in.KeyRelease(key);
        Frame();
        return v;
    }
    eng::InputSystem& in;
};

// A rebound key moves and pauses; the old key no longer does, the arrows still move.
TEST_F(InputBindingsTest, ARebindingTakesEffectAndTheOldKeyStops) {
    InputBindings b = InputBindings::Defaults();
    // The tables are indexed by the action's enum value, with keyboard and gamepad in separate
    // ones.
    b.keys[static_cast<size_t>(InputAction::MoveUp)] = "i";
    b.keys[static_cast<size_t>(InputAction::Pause)] = "p";
    b.pads[static_cast<size_t>(InputAction::Pause)] = "GamepadBack";
    in.SetBindings(b);
    EXPECT_FLOAT_EQ(Hold("i").y, 1.0f);
    EXPECT_FLOAT_EQ(Hold("w").y, 0.0f);
    EXPECT_FLOAT_EQ(Hold("Up").y, 1.0f);
    for (const char* key : {"p", "GamepadBack"}) {
        in.KeyPress(key);
        Frame();
        EXPECT_TRUE(in.pausePressed()) << key;
        // No frame follows here: the next Frame() takes in this release together with the next
        // press.
        in.KeyRelease(key);
    }
    in.KeyPress("Escape");
    Frame();
    EXPECT_FALSE(in.pausePressed());
    // While the settings screen waits for a key, nothing acts on it.
    in.SetCapturingKeys(true);
    // The keys stay visible by name, in the order pressed, although they move and pause nothing.
    in.KeyPress("i");
    in.KeyPress("p");
    Frame();
    EXPECT_FLOAT_EQ(in.movementAxis().y, 0.0f);
    EXPECT_FALSE(in.pausePressed());
    EXPECT_EQ(in.keysPressedThisFrame(), (std::vector<std::string>{"i", "p"}));
}

TEST(InputBindings, AConflictNamesTheActionThatHoldsTheKey) {
    const InputBindings b = InputBindings::Defaults();
    EXPECT_EQ(b.ConflictFor(InputAction::Boost, "w"), InputAction::MoveUp);
    EXPECT_EQ(b.ConflictFor(InputAction::Pause, "Down"), InputAction::MoveDown);  // the fixed arrows count
    EXPECT_EQ(b.ConflictFor(InputAction::Boost, "GamepadA"), InputAction::Confirm);
    EXPECT_EQ(b.ConflictFor(InputAction::MoveUp, "w"), std::nullopt);  // its own key
    EXPECT_EQ(b.ConflictFor(InputAction::Boost, "q"), std::nullopt);
}

}  // namespace
