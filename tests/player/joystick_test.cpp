/*
 * Drives an on-screen joystick with simulated presses, moves, releases and gamepad input, and
 * checks the value it reports, the knob's offset and whether the base is shown. The fixture builds
 * zone, base, knob and text labels by hand and wires the zone's enter and exit events to the
 * stick. The expected numbers follow one rule: the value is the drag from the press point divided
 * by half the base size of 250, with its length capped at 1.
 */
#include "player/joystick.h"

#include <gtest/gtest.h>

#include "platform/ui/event_trigger.h"
#include "platform/ui/text.h"
#include "support/ui_fixture.h"

using eng::Vector2;

namespace {

// A zone over the lower half of the screen, as the level scene has it.
class JoystickTest : public testing_support::UITest {
protected:
    JoystickTest() {
        eng::Canvas& canvas = MakeCanvas();
        eng::Object& zone = MakeBox("Zone", canvas.gameObject(), 0, 0, 1080, 960);
        // Invisible, but the image must still catch the pointer: enter and exit on the zone tell
        // the stick whether a finger is inside.
        zone.GetComponent<eng::Image>()->color = eng::Color::clear();
        stick = &zone.AddComponent<Joystick>();
        auto& trigger = zone.AddComponent<eng::EventTrigger>();
        trigger.onPointerEnter.AddListener(stick, [this](const eng::PointerEventData&) { stick->inZone(); });
        trigger.onPointerExit.AddListener(stick, [this](const eng::PointerEventData&) { stick->outZone(); });
        eng::Object& bound = MakeBox("Bound", zone, 0, 0, 100, 100);
        // The base and knob appear under the finger, so they stay out of ray casts and leave the
        // pointer to the zone.
        bound.GetComponent<eng::Image>()->raycastTarget = false;
        // With a central pivot the base's position is its centre, which can then be compared with
        // the press point directly.
        eng::EnsureRect(bound).SetPivot({0.5f, 0.5f});
        eng::Object& knob = MakeBox("Knob", bound, 0, 0, 60, 60);
        knob.GetComponent<eng::Image>()->raycastTarget = false;
        stick->joystickBound = bound.GetComponent<eng::Image>();
        stick->joystickPointer = knob.GetComponent<eng::Image>();
        eng::Object& x = MakeBox("X", canvas.gameObject(), 0, 1800, 200, 50, false);
        eng::Object& y = MakeBox("Y", canvas.gameObject(), 0, 1750, 200, 50, false);
        stick->xValueText = &x.AddComponent<eng::Text>();
        stick->yValueText = &y.AddComponent<eng::Text>();
        Frame();  // Start: the base takes its size and hides
    }
    bool Shown() const { return stick->joystickBound->gameObject().activeSelf(); }
    eng::Vector3 Knob() const { return stick->joystickPointer->transform().localPosition(); }
    Joystick* stick = nullptr;
};

TEST_F(JoystickTest, TheBaseTakesItsSizeAndHidesUntilTouched) {
    EXPECT_EQ(stick->joystickBound->rectTransform().sizeDelta(), Vector2(250, 250));
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(stick->xValueText->gameObject().activeSelf());  // no debug mode
}

TEST_F(JoystickTest, APressOutsideTheZoneDoesNotStartItEvenWhenTheFingerMovesIn) {
    // The zone ends at y 960, so this press is outside. The second move inside would give a full
    // right value if the first had started a drag.
    Press({540, 1500});
    MoveTo({540, 600});
    MoveTo({700, 600});
    EXPECT_FALSE(Shown());
    EXPECT_EQ(stick->JoystickValue(), Vector2(0, 0));
    EXPECT_FALSE(stick->IsHeld());
}

TEST_F(JoystickTest, ADragOf300WithSize250GivesFullRightAndTheKnobAt125) {
    Press({400, 500});
    EXPECT_TRUE(Shown());
    EXPECT_EQ(stick->joystickBound->transform().position(), eng::Vector3(400, 500, 0));
    EXPECT_EQ(stick->JoystickValue(), Vector2(0, 0));
    MoveTo({700, 500});
    // 300 / 125 is 2.4, capped at 1, so the knob stops 125 from the centre.
    EXPECT_NEAR(stick->JoystickValue().x, 1.0f, 1e-6f);
    EXPECT_NEAR(stick->JoystickValue().y, 0.0f, 1e-6f);
    EXPECT_NEAR(Knob().x, 125.0f, 1e-4f);
    // The drag counts from the press point, not from the last position: 62.5 / 125 gives 0.5 up,
    // and nothing is left of the earlier 300 to the right.
    MoveTo({400, 500 + 62.5f});
    EXPECT_NEAR(stick->JoystickValue().y, 0.5f, 1e-6f);
    EXPECT_NEAR(stick->JoystickValue().Magnitude(), 0.5f, 1e-6f);
    Release({400, 562.5f});
    EXPECT_FALSE(Shown());
    EXPECT_EQ(stick->JoystickValue(), Vector2(0, 0));
}

TEST_F(JoystickTest, DebugModeShowsTheValues) {
    stick->debugMode = true;
    Press({400, 500});
    MoveTo({400 - 62.5f, 400});
    // -62.5 / 125 and -100 / 125. The length is about 0.94, below 1, so neither part is scaled
    // down.
    EXPECT_EQ(stick->xValueText->text, "X: -0.500");
    EXPECT_EQ(stick->yValueText->text, "Y: -0.800");
}

TEST_F(JoystickTest, DesktopDevicesDriveTheSameValueAndATouchWinsOverThem) {
    input->SetGamepadStick({0.0f, -1.0f});
    Frame();
    EXPECT_EQ(stick->JoystickValue(), Vector2(0, -1));
    EXPECT_TRUE(stick->IsHeld());
    stick->SetExternalValue({3.0f, 4.0f});  // clamped to the unit disc
    EXPECT_NEAR(stick->JoystickValue().x, 0.6f, 1e-6f);
    EXPECT_NEAR(stick->JoystickValue().y, 0.8f, 1e-6f);
    Press({400, 500});
    MoveTo({400 + 125, 500});
    EXPECT_NEAR(stick->JoystickValue().x, 1.0f, 1e-6f);
    // Both other sources are cleared before the release, or the stick would still count as held,
    // as it did above with the gamepad alone.
    stick->SetExternalValue({});
    input->SetGamepadStick({});
    Release({525, 500});
    Frame();
    EXPECT_FALSE(stick->IsHeld());
}

}  // namespace
