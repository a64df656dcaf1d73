#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/input_field.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "support/ui_fixture.h"

namespace {

using eng::Object;
using eng::Vector2;
using V = std::vector<std::string>;

class EventDispatchTest : public testing_support::UITest {
protected:
    // Records every pointer event an object's trigger gets as "<name>:<event>".
    void Record(Object& o) {
        auto& t = o.AddComponent<eng::EventTrigger>();
        std::string n = o.name();
        auto add = [&](eng::Event<const eng::PointerEventData&>& ev, const char* what) {
            ev.AddListener(this, [this, n, what](const eng::PointerEventData&) { events.push_back(n + ":" + what); });
        };
        add(t.onPointerDown, "down");
        add(t.onPointerUp, "up");
        add(t.onPointerClick, "click");
        add(t.onPointerEnter, "enter");
        add(t.onPointerExit, "exit");
        add(t.onBeginDrag, "begin");
        add(t.onDrag, "drag");
        add(t.onEndDrag, "end");
    }
    V Take() { return std::exchange(events, {}); }
    std::string HitName(Vector2 p) {
        eng::Graphic* g = ui->Raycast(p);
        return g ? g->gameObject().name() : "-";
    }
    V events;
};

TEST_F(EventDispatchTest, TheTopmostRaycastTargetIsHit) {
    eng::Canvas& back = MakeCanvas("Back", 0);
    eng::Canvas& front = MakeCanvas("Front", 5);
    Object& a = MakeBox("A", back.gameObject(), 0, 0, 200, 200);
    Object& inA = MakeBox("InA", a, 50, 50, 50, 50);
    Object& b = MakeBox("B", back.gameObject(), 100, 100, 200, 200);  // later sibling: drawn over A and InA
    Object& top = MakeBox("Top", front.gameObject(), 250, 250, 100, 100);
    (void)inA;
    Frame();

    EXPECT_EQ(HitName({10, 10}), "A");
    EXPECT_EQ(HitName({75, 75}), "InA");    // a child draws over its parent
    EXPECT_EQ(HitName({120, 120}), "B");    // a later sibling draws over an earlier one's children
    EXPECT_EQ(HitName({260, 260}), "Top");  // a higher sorting order wins
    EXPECT_EQ(HitName({500, 500}), "-");

    b.GetComponent<eng::Image>()->raycastTarget = false;
    EXPECT_EQ(HitName({120, 120}), "A");
    b.GetComponent<eng::Image>()->raycastTarget = true;
    b.SetActive(false);
    EXPECT_EQ(HitName({120, 120}), "A");
    top.GetComponent<eng::Image>()->SetEnabled(false);
    EXPECT_EQ(HitName({260, 260}), "-");
    // Swapping the canvases' orders swaps which one is on top.
    b.SetActive(true);
    top.GetComponent<eng::Image>()->SetEnabled(true);
    back.sortingOrder = 10;
    EXPECT_EQ(HitName({260, 260}), "B");
}

// A label over a button still clicks the button: events go up to the nearest taker.
TEST_F(EventDispatchTest, ClickBubblesToTheNearestButtonAndNeedsReleaseOverIt) {
    eng::Canvas& canvas = MakeCanvas();
    Object& buttonObj = MakeBox("Button", canvas.gameObject(), 100, 100, 300, 100);
    auto& button = buttonObj.AddComponent<eng::Button>();
    Object& label = MakeBox("Label", buttonObj, 0, 0, 300, 100, false);
    label.AddComponent<eng::Text>().text = "Play";
    int clicks = 0;
    button.onClick.AddListener(this, [&] { ++clicks; });
    Frame();

    Click({200, 150});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ui->hovered(), &label);

    // Released elsewhere: no click.
    Press({200, 150});
    MoveTo({900, 900});
    Release({900, 900});
    EXPECT_EQ(clicks, 1);

    button.interactable = false;
    Click({200, 150});
    EXPECT_EQ(clicks, 1);
}

// A failing handler is logged with its object's name; the others still run.
TEST_F(EventDispatchTest, AThrowingHandlerIsLoggedAndDispatchGoesOn) {
    eng::Canvas& canvas = MakeCanvas();
    Object& o = MakeBox("Broken", canvas.gameObject(), 0, 0, 100, 100);
    o.AddComponent<eng::Button>().onClick.AddListener(this, [] { throw std::runtime_error("no handler"); });
    Record(o);
    Click({50, 50});
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "no handler"));
    EXPECT_TRUE(log.Contains("'Broken'"));
    EXPECT_EQ(Take(), (V{"Broken:enter", "Broken:down", "Broken:up", "Broken:click"}));
}

// A handler that adds components to its own object (which grows the object's
// component list) while the event is still going to the others on it.
TEST_F(EventDispatchTest, AHandlerAddingComponentsToItsObjectLeavesDispatchWhole) {
    struct Marker : eng::Behaviour {};
    eng::Canvas& canvas = MakeCanvas();
    Object& o = MakeBox("Grows", canvas.gameObject(), 0, 0, 100, 100);
    auto& button = o.AddComponent<eng::Button>();
    Record(o);  // a second click taker after the button
    button.onClick.AddListener(this, [&o] {
        for (int i = 0; i < 16; ++i) o.AddComponent<Marker>();
    });
    Click({50, 50});
    EXPECT_EQ(Take(), (V{"Grows:enter", "Grows:down", "Grows:up", "Grows:click"}));
    EXPECT_EQ(o.GetComponents<Marker>().size(), 16u);
}

TEST_F(EventDispatchTest, EnterAndExitFollowThePointer) {
    eng::Canvas& canvas = MakeCanvas();
    Object& panel = MakeBox("P", canvas.gameObject(), 0, 0, 400, 200);
    Object& a = MakeBox("A", panel, 0, 0, 100, 100);
    Object& b = MakeBox("B", panel, 200, 0, 100, 100);
    Record(panel);
    Record(a);
    Record(b);
    Frames(2);  // no pointer yet: the element at the origin is not entered
    EXPECT_EQ(Take(), V{});
    MoveTo({900, 900});
    EXPECT_EQ(Take(), V{});
    MoveTo({50, 50});
    EXPECT_EQ(Take(), (V{"A:enter", "P:enter"}));
    MoveTo({60, 60});  // moving within A changes nothing
    EXPECT_EQ(Take(), V{});
    MoveTo({150, 50});  // the panel between the boxes
    EXPECT_EQ(Take(), (V{"A:exit"}));
    MoveTo({250, 50});
    EXPECT_EQ(Take(), (V{"B:enter"}));
    MoveTo({900, 900});
    EXPECT_EQ(Take(), (V{"B:exit", "P:exit"}));
    // An element that disappears under a still pointer is exited.
    MoveTo({50, 50});
    Take();
    a.SetActive(false);
    Frame();
    EXPECT_EQ(Take(), V{});  // inactive objects get no events
    EXPECT_EQ(ui->hovered(), &panel);
}

TEST_F(EventDispatchTest, PressDragAndReleaseSequence) {
    eng::Canvas& canvas = MakeCanvas();
    Object& zone = MakeBox("Z", canvas.gameObject(), 0, 0, 500, 500);
    Record(zone);
    MoveTo({100, 100});
    Take();
    Press({100, 100});
    EXPECT_EQ(Take(), (V{"Z:down"}));
    MoveTo({105, 100});  // under the drag threshold
    EXPECT_EQ(Take(), V{});
    MoveTo({115, 100});
    EXPECT_EQ(Take(), (V{"Z:begin", "Z:drag"}));
    MoveTo({130, 100});
    EXPECT_EQ(Take(), (V{"Z:drag"}));
    Frame();  // no movement, no drag event
    EXPECT_EQ(Take(), V{});
    Release({130, 100});
    EXPECT_EQ(Take(), (V{"Z:up", "Z:click", "Z:end"}));

    // Dragged out of the zone: up and end still go to it, no click.
    Press({100, 100});
    MoveTo({800, 800});
    Release({800, 800});
    EXPECT_EQ(Take(), (V{"Z:down", "Z:exit", "Z:begin", "Z:drag", "Z:up", "Z:end"}));
}

TEST_F(EventDispatchTest, SliderFollowsThePointerAcrossItsRectangle) {
    eng::Canvas& canvas = MakeCanvas();
    Object& o = MakeBox("Slider", canvas.gameObject(), 100, 100, 400, 50);
    eng::Image* fill = MakeBox("Fill", o, 0, 0, 400, 50).GetComponent<eng::Image>();
    fill->raycastTarget = false;
    auto& s = o.AddComponent<eng::Slider>();
    s.fillImage = fill;
    std::vector<float> changes;
    s.onValueChanged.AddListener(this, [&](float v) { changes.push_back(v); });
    Press({200, 120});
    EXPECT_FLOAT_EQ(s.value(), 0.25f);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.25f);
    MoveTo({450, 120});
    MoveTo({1000, 120});  // beyond the end clamps
    Release({1000, 120});
    EXPECT_EQ(changes, (std::vector<float>{0.25f, 0.875f, 1.0f}));

    s.minValue = 0;
    s.maxValue = 10;
    s.wholeNumbers = true;
    changes.clear();
    Click({234, 120});  // a third of the way: 3.35 rounds to 3
    EXPECT_FLOAT_EQ(s.value(), 3.0f);
    Click({236, 120});  // 3.4 rounds to 3 as well: no change event
    EXPECT_EQ(changes, (std::vector<float>{3.0f}));
}

TEST_F(EventDispatchTest, InputFieldTakesTypedTextWhileFocused) {
    eng::Canvas& canvas = MakeCanvas();
    Object& o = MakeBox("Name", canvas.gameObject(), 0, 0, 400, 80);
    auto& label = MakeBox("Label", o, 0, 0, 400, 80, false).AddComponent<eng::Text>();
    auto& field = o.AddComponent<eng::InputField>();
    field.textComponent = label;
    field.characterLimit = 5;
    std::vector<std::string> submitted;
    field.onSubmit.AddListener(this, [&](const std::string& s) { submitted.push_back(s); });

    input->TypeText("ignored");
    Frame();
    EXPECT_EQ(field.text(), "");  // not focused

    Click({10, 10});
    EXPECT_TRUE(field.isFocused());
    input->TypeText("ab\xF0\x9F\x98\x80" "cdef");  // 7 characters, one an emoji
    Frame();
    EXPECT_EQ(field.text(), "ab\xF0\x9F\x98\x80" "cd");
    EXPECT_EQ(label.text, field.text());
    for (int i = 0; i < 3; ++i) {
        input->KeyPress("Backspace");
        Frame();
        input->KeyRelease("Backspace");
    }
    EXPECT_EQ(field.text(), "ab");  // the emoji goes as one character
    input->KeyPress("Return");
    Frame();
    EXPECT_EQ(submitted, (std::vector<std::string>{"ab"}));
    EXPECT_FALSE(field.isFocused());
}

}  // namespace
