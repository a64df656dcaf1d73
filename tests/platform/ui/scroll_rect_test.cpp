#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/ui_tree_dump.h"
#include "support/ui_fixture.h"

namespace {

using eng::Object;
using eng::Vector2;

// A 400 × 300 list at (100, 100) on a scale-1 canvas, ten 100-high buttons in a
// 1000-high content: 700 to scroll, rows 0..2 showing at the top.
class ScrollRectTest : public testing_support::UITest {
protected:
    ScrollRectTest() {
        eng::Canvas& canvas = MakeCanvas();
        Object& view = MakeBox("List", canvas.gameObject(), 100, 100, 400, 300);
        list = &view.AddComponent<eng::ScrollRect>();
        Object& content = MakeBox("Rows", view, 0, 0, 0, 1000, /*withImage=*/false);
        list->SetContent(eng::EnsureRect(content));
        for (int i = 0; i < 10; ++i) {
            Object& row = MakeBox("Row" + std::to_string(i), content, 0, 0, 400, 100);
            auto& r = eng::EnsureRect(row);
            r.SetAnchors({0, 1}, {0, 1});
            r.SetPivot({0, 1});
            r.SetAnchoredPosition({0, -100.0f * static_cast<float>(i)});
            row.AddComponent<eng::Button>().onClick.AddListener(this, [this, i] { clicked += std::to_string(i); });
        }
        Frame();
    }
    Vector2 CentreOf(const std::string& name) { return eng::EnsureRect(*E().Find(name)).worldRect().center(); }

    eng::ScrollRect* list = nullptr;
    std::string clicked;
};

TEST_F(ScrollRectTest, WheelDragAndGamepadMoveTheContentAndStopAtTheEnds) {
    const Vector2 over{300, 250};
    auto wheel = [&](float notches) {
        input->PointerMove(over);
        input->ScrollWheel(notches);
        Frame();
    };
    auto drag = [&](float dy) {
        Press(over);
        MoveTo(over + Vector2{0, dy});
        Release(over + Vector2{0, dy});
    };
    auto stick = [&](float y, int frames) {
        input->SetGamepadStick({0, y});
        Frames(frames);
        input->SetGamepadStick({0, 0});
        Frame();
    };
    auto dpad = [&](const char* key, int frames) {
        input->KeyPress(key);
        Frames(frames);
        input->KeyRelease(key);
        Frame();
    };
    struct Case {
        const char* what;
        float from;
        std::function<void()> act;
        float expected;
    };
    const Case cases[] = {
        {"wheel towards the player scrolls down", 0, [&] { wheel(-2); }, 160},
        {"wheel away scrolls up", 300, [&] { wheel(1); }, 220},
        {"wheel stops at the bottom", 600, [&] { wheel(-50); }, 700},
        {"wheel stops at the top", 100, [&] { wheel(50); }, 0},
        {"dragging up shows what is below", 0, [&] { drag(250); }, 250},
        {"dragging down shows what is above", 400, [&] { drag(-150); }, 250},
        {"a long drag stops at the bottom", 0, [&] { drag(1500); }, 700},
        {"a long drag stops at the top", 200, [&] { drag(-900); }, 0},
        {"stick down for half a second", 0, [&] { stick(-1, 30); }, 600},
        {"stick up stops at the top", 300, [&] { stick(1, 60); }, 0},
        {"d-pad down stops at the bottom", 0, [&] { dpad("GamepadDPadDown", 120); }, 700},
        {"d-pad up", 700, [&] { dpad("GamepadDPadUp", 15); }, 400},
    };
    for (const Case& c : cases) {
        list->SetScroll(c.from);
        Frame();
        c.act();
        EXPECT_NEAR(list->scroll(), c.expected, 1.0f) << c.what;
    }
    // A drag over the rows is the list's: the row pressed does not take it as a click.
    EXPECT_EQ(clicked, "");
}

TEST_F(ScrollRectTest, ARowScrolledOutOfTheViewportCannotBeClicked) {
    // Row 4 lies at y -100..0, under the viewport (100..400): its rectangle holds the
    // point, but the viewport clips it.
    const Vector2 row4 = CentreOf("Row4");
    ASSERT_LT(row4.y, 100.0f);
    EXPECT_EQ(ui->Raycast(row4), nullptr);
    Click(row4);
    EXPECT_EQ(clicked, "");
    // Scrolled into view it clicks.
    list->ScrollIntoView(eng::EnsureRect(*E().Find("Row4")));
    Frame();
    EXPECT_EQ(list->scroll(), 200.0f);  // its bottom at the viewport's bottom
    Click(CentreOf("Row4"));
    EXPECT_EQ(clicked, "4");
}

TEST_F(ScrollRectTest, TheDumpListsOnlyWhatIsInsideTheViewportAndTheScroll) {
    list->SetScroll(50);
    Frame();
    const std::string dump = eng::DumpUITree(E());
    EXPECT_NE(dump.find("- scroll=50.00/700.0"), std::string::npos) << dump;
    // Row 0 is half out at the top, row 3 half in at the bottom, row 4 below: only
    // rows 1 and 2 are whole, so only their buttons count.
    auto buttonOf = [&](int i) {
        const std::string head = "Row" + std::to_string(i) + " [";
        const size_t at = dump.find(head);
        const size_t next = dump.find("Row" + std::to_string(i + 1) + " [");
        return dump.substr(at, next == std::string::npos ? std::string::npos : next - at);
    };
    for (int i : {0, 3, 4, 9}) {
        EXPECT_NE(buttonOf(i).find("clipped"), std::string::npos) << buttonOf(i);
        EXPECT_EQ(buttonOf(i).find("- button"), std::string::npos) << buttonOf(i);
    }
    for (int i : {1, 2}) EXPECT_NE(buttonOf(i).find("- button"), std::string::npos) << buttonOf(i);
}

TEST_F(ScrollRectTest, AContentThatShrinksPullsTheScrollBackWithinItsEnds) {
    list->SetScroll(700);
    eng::EnsureRect(*E().Find("Rows")).SetHeight(500);
    Frame();
    EXPECT_EQ(list->scroll(), 200.0f);
    eng::EnsureRect(*E().Find("Rows")).SetHeight(200);  // shorter than the viewport: nothing to scroll
    Frame();
    EXPECT_EQ(list->scroll(), 0.0f);
}

}  // namespace
