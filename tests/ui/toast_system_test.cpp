#include <gtest/gtest.h>

#include <string>

#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tree_dump.h"
#include "support/ui_fixture.h"
#include "ui/toast_item.h"
#include "ui/toast_prefab.h"
#include "ui/toast_system.h"

namespace {

// The reference canvas (1080 × 1920, scale 1): canvas height = 1920 × 0.5 − 100 = 860.
// The standard panel's text is 820 wide at font size 40: 41 narrow characters a
// line, 48 per line, so a one-line toast is 48 + 60 = 108 tall.
class ToastSystemTest : public testing_support::UITest {
protected:
    ToastSystemTest() {
        MakeCanvas("ToastCanvas");
        E().Build([&] {
            toasts = &E().CreateObject("ToastSystem").AddComponent<ToastSystem>();
            toasts->ToastPrefab = MakeToastPrefab();
            toasts->totalLifeTime = 3.0f;
        });
    }
    ToastItem& Item(size_t i) { return *toasts->toastQueue.at(i)->toastItem; }
    float Y(size_t i) { return Item(i).transform().localPosition().y; }
    std::string Message(size_t i) { return Item(i).text->text; }
    // A button on a screen canvas drawn below the toasts; counts its clicks.
    eng::Object& AddButton(int& clicks, const std::string& name, float x, float y, float w, float h) {
        eng::Object* made = nullptr;
        E().Build([&] {
            eng::Object& screen = MakeCanvas("Screen", -1).gameObject();
            made = &MakeBox(name, screen, x, y, w, h);
            made->AddComponent<eng::Button>().onClick.AddListener(made, [&clicks] { ++clicks; });
        });
        return *made;
    }

    ToastSystem* toasts = nullptr;
};

// 49 characters at 41 a line, hence two lines.
const std::string kTwoLines = "This message is long enough to need a second line";

TEST_F(ToastSystemTest, PushesStackInOrderAndMoveUpWhenTheFirstExpires) {
    toasts->PushToast(kTwoLines);  // 2 × 48 + 60 = 156 tall
    // It starts just above the top edge: the template's one line + 860 + 60.
    EXPECT_FLOAT_EQ(Y(0), 48.0f + 860.0f + 60.0f);
    Seconds(1.0);
    toasts->PushToast("Second");
    toasts->PushToast("Third");
    ASSERT_EQ(toasts->toastQueue.size(), 3u);
    EXPECT_EQ(toasts->totalToast, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(toasts->toastQueue[static_cast<size_t>(i)]->Position, i + 1);
    // Each target is 860 less the heights of this toast and those above it: 860 − 156 = 704, then
    // 704 − 108 = 596, then 488.
    EXPECT_FLOAT_EQ(toasts->toastQueue[0]->targetYPosition, 860.0f - 156.0f);
    EXPECT_FLOAT_EQ(toasts->toastQueue[1]->targetYPosition, 860.0f - 156.0f - 108.0f);
    EXPECT_FLOAT_EQ(toasts->toastQueue[2]->targetYPosition, 860.0f - 156.0f - 216.0f);

    Seconds(1.7);  // all in their slots (the third slides 480 units)
    EXPECT_FLOAT_EQ(Y(0), 704.0f);
    EXPECT_FLOAT_EQ(Y(1), 596.0f);
    EXPECT_FLOAT_EQ(Y(2), 488.0f);
    EXPECT_EQ(Message(0), kTwoLines);
    EXPECT_EQ(Message(2), "Third");
    eng::WeakRef<ToastItem> first = &Item(0);

    // The first lives 3 s, fades in about half a second and is removed.
    Seconds(1.1);  // t = 3.8
    EXPECT_EQ(toasts->toastQueue.size(), 2u);
    EXPECT_FALSE(first);
    EXPECT_EQ(Message(0), "Second");
    EXPECT_EQ(toasts->toastQueue[0]->Position, 1);
    EXPECT_FLOAT_EQ(toasts->toastQueue[0]->targetYPosition, 752.0f);
    Seconds(0.6);  // 156 units at 300 per second
    // Now t = 4.4. The move took 0.52 s, and both toasts, pushed at t = 1, must still be queued
    // for Y to read them.
    EXPECT_FLOAT_EQ(Y(0), 752.0f);
    EXPECT_FLOAT_EQ(Y(1), 644.0f);
    Seconds(1.0);  // the others expire in turn
    EXPECT_TRUE(toasts->toastQueue.empty());
}

TEST_F(ToastSystemTest, ToastsSlideAndExpireWhileTheGameIsPaused) {
    E().SetTimeScale(0.0f);
    toasts->PushToast("Paused");
    eng::WeakRef<ToastItem> item = &Item(0);
    // From 968 to 752 is 216 units, or 0.72 s, so the slide is over within this second even at
    // time scale 0.
    Seconds(1.0);
    EXPECT_FLOAT_EQ(Y(0), 752.0f);
    Seconds(2.7);
    EXPECT_FALSE(item);
    EXPECT_TRUE(toasts->toastQueue.empty());
    EXPECT_EQ(E().time().time, 0.0);
}

TEST_F(ToastSystemTest, CloseFadesTheToastAway) {
    toasts->PushToast("Bye");
    Seconds(1.0);
    eng::WeakRef<ToastItem> item = &Item(0);
    Item(0).Close();
    // The text fades at 2 per second and the toast goes once it is down to 0.1.
    Seconds(0.2);
    ASSERT_EQ(toasts->toastQueue.size(), 1u) << "closing fades the toast, it does not remove it at once";
    // The alpha is 1 − 2 × 0.2 = 0.6 here and about 0.3 after the next wait; 0.1 is reached after
    // 0.45 s.
    const float faded = Item(0).text->color.a;
    EXPECT_NEAR(faded, 0.6f, 0.05f);
    Seconds(0.15);
    ASSERT_EQ(toasts->toastQueue.size(), 1u);
    EXPECT_LT(Item(0).text->color.a, faded);
    Seconds(0.35);
    EXPECT_TRUE(toasts->toastQueue.empty());
    EXPECT_FALSE(item);
}

// The panel sits at world (540, 1712) .. bottom edge, 900 wide and 108 tall.
TEST_F(ToastSystemTest, ShortDragSlidesBackAndLongDragDismisses) {
    toasts->PushToast("Drag me");
    Seconds(1.0);
    ToastItem& item = Item(0);
    float restX = item.transform().position().x;
    EXPECT_FLOAT_EQ(restX, 540.0f);

    Press({540, 1760});
    EXPECT_TRUE(item.swapping);
    EXPECT_TRUE(toasts->toastQueue[0]->PauseTime);
    MoveTo({544, 1760});
    Frames(3);
    Release({544, 1760});
    EXPECT_FALSE(item.swapping);
    Seconds(0.5);
    ASSERT_EQ(toasts->toastQueue.size(), 1u);
    EXPECT_FLOAT_EQ(item.transform().position().x, restX);
    EXPECT_FLOAT_EQ(Y(0), 752.0f);
    float alpha = item.text->color.a;
    EXPECT_LT(alpha, 1.0f);  // faded a little while off its place
    EXPECT_GT(alpha, 0.5f);

    // item must not be used once the toast is dismissed, so the removal is checked through ref.
    eng::WeakRef<ToastItem> ref = &item;
    Press({540, 1760});
    MoveTo({546, 1760});
    Frames(2);
    EXPECT_EQ(toasts->toastQueue.size(), 1u);  // held: still there
    Release({546, 1760});
    // Two frames are far less than the 0.45 s fade: a long drag removes the toast without waiting
    // for it.
    Frames(2);
    EXPECT_TRUE(toasts->toastQueue.empty());
    EXPECT_FALSE(ref);
}

// Its life is paused while the player holds it.
TEST_F(ToastSystemTest, HoldingAToastPausesItsLife) {
    toasts->PushToast("Hold");
    Seconds(1.0);
    Press({540, 1760});
    Seconds(4.0);
    EXPECT_EQ(toasts->toastQueue.size(), 1u);
    Release({540, 1760});
    // 1 s of life was used before the press, which leaves 2 s plus the 0.45 s fade = 2.45 s. Had
    // the hold restarted the life, 3.45 s would be needed and the toast would still be queued.
    Seconds(2.6);
    EXPECT_TRUE(toasts->toastQueue.empty());
}

TEST_F(ToastSystemTest, FindsTheCanvasWhenNoneIsSetAndSurvivesARemovedPanel) {
    EXPECT_NE(toasts->Canvas.get(), nullptr);
    EXPECT_EQ(toasts->Canvas->name(), "ToastCanvas");
    EXPECT_EQ(ToastSystem::Current(), toasts);
    toasts->PushToast("One");
    toasts->PushToast("Two");
    // The panel is destroyed without telling the system; the queue has to drop the dead entry and
    // give its slot to "Two": 860 − 108 = 752.
    E().Destroy(Item(0).gameObject());
    Frames(2);
    ASSERT_EQ(toasts->toastQueue.size(), 1u);
    EXPECT_EQ(Message(0), "Two");
    EXPECT_FLOAT_EQ(toasts->toastQueue[0]->targetYPosition, 752.0f);
}

TEST_F(ToastSystemTest, ServicesWithoutAReferencePushToTheCurrentScene) {
    ToastSystem::PushToCurrentScene("From a service");
    ASSERT_EQ(toasts->toastQueue.size(), 1u);
    EXPECT_EQ(Message(0), "From a service");
    // With the system gone there is nothing to show a toast, so the text goes to the log. The
    // fixture's toasts pointer must not be used after this.
    E().Destroy(toasts->gameObject());
    Frame();
    ToastSystem::PushToCurrentScene("Between scenes");
    EXPECT_TRUE(log.Contains(eng::LogLevel::Info, "Between scenes"));
}

TEST_F(ToastSystemTest, TreeDumpShowsTheQueueLayout) {
    toasts->PushToast("Not enough gems");
    toasts->PushToast("\xF0\x9F\x8E\x81 Reward collected");
    Seconds(2.0);
    EXPECT_EQ(eng::DumpUITree(E()),
              "canvas ToastCanvas (screen, order 0, scale 1.000)\n"
              "  Toast [90.0 1712.0 900.0 108.0]\n"
              "    - image sprite=\"toast_panel\" fill=1.00 color=(0.10,0.10,0.10,0.85) shape=panel\n"
              "    Text [130.0 1712.0 820.0 108.0]\n"
              "      - text \"Not enough gems\" size=40 color=(1.00,1.00,1.00,1.00) drawn=[390.0 1742.0 300.0 48.0]\n"
              "    Close [950.0 1780.0 40.0 40.0]\n"
              "      - image sprite=\"toast_close\" fill=1.00 color=(0.85,0.86,0.90,1.00) shape=cross\n"
              "      - button\n"
              "  Toast [90.0 1604.0 900.0 108.0]\n"
              "    - image sprite=\"toast_panel\" fill=1.00 color=(0.10,0.10,0.10,0.85) shape=panel\n"
              "    Text [130.0 1604.0 820.0 108.0]\n"
              "      - text \"\xF0\x9F\x8E\x81 Reward collected\" size=40 color=(1.00,1.00,1.00,1.00) "
              "drawn=[350.0 1634.0 380.0 48.0]\n"
              "    Close [950.0 1672.0 40.0 40.0]\n"
              "      - image sprite=\"toast_close\" fill=1.00 color=(0.85,0.86,0.90,1.00) shape=cross\n"
              "      - button\n");
}

}  // namespace

namespace {

bool Overlap(const eng::Rect& a, const eng::Rect& b) {
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

}  // namespace

// A tap on a toast reaches the control under it; a flick dismisses the toast and
// clicks nothing.
TEST_F(ToastSystemTest, TapsPassThroughAndAFlickClicksNothing) {
    int clicks = 0;
    eng::Object& spin = AddButton(clicks, "SpinButton", 440, 1720, 200, 80);  // under the first slot
    toasts->PushToast("Over the button");
    Seconds(1.0);
    ASSERT_TRUE(Overlap(Item(0).rectTransform->worldRect(), eng::EnsureRect(spin).worldRect()));

    Click({540, 1760});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(toasts->toastQueue.size(), 1u);

    Press({540, 1760});
    MoveTo({548, 1760});
    Frames(2);
    Release({548, 1760});
    Frames(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(toasts->toastQueue.empty());
}

// A screen's close button at the top right (where the first slot and the toast's
// own close control would be) stays uncovered and closes on the first click.
TEST_F(ToastSystemTest, ToastsStayClearOfAScreensCloseButton) {
    int clicks = 0;
    eng::Object& close = AddButton(clicks, "ShopCloseButton", 915, 1775, 110, 110);
    toasts->PushToast("First");
    toasts->PushToast("Second");
    Seconds(2.0);
    eng::Rect closeRect = eng::EnsureRect(close).worldRect();
    for (size_t i = 0; i < 2; ++i) EXPECT_FALSE(Overlap(Item(i).rectTransform->worldRect(), closeRect)) << i;
    // Slots below the button's bottom edge (1775 → 815 from the centre) less a 10-unit gap.
    EXPECT_FLOAT_EQ(toasts->toastQueue[0]->targetYPosition, 805.0f - 108.0f);

    Click({970, 1800});
    EXPECT_EQ(clicks, 1);

    // Once the screen closes, new slots use the top again.
    E().Build([&] { close.SetActive(false); });
    Frames(1);
    EXPECT_FLOAT_EQ(toasts->toastQueue[0]->targetYPosition, 860.0f - 108.0f);
}
