/*
 * Drives a TextAnimation through real frames and checks when its text changes, what it shows and
 * how often its clip plays. Counter builds the animated text inside one Build call, so the target
 * is in place before counting begins; Watch then runs frames and records each change of text
 * against game time. The expected pace is 1 s, 1 s, then 1 / 1.2 s a step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/presentation/clip_animation.h"
#include "support/ui_fixture.h"
#include "ui/text_animation.h"

namespace {

class TextAnimationTest : public testing_support::UITest {
protected:
    TextAnimation& Counter(int target) {
        TextAnimation* made = nullptr;
        E().Build([&] {
            eng::Object& canvas = MakeCanvas().gameObject();
            eng::Object& o = MakeBox("Coins", canvas, 0, 0, 200, 60, false);
            o.AddComponent<eng::Text>().text = "0";
            auto& anim = o.AddComponent<eng::ClipAnimation>();
            anim.AddClip("Pulse", 0.2f);
            anim.defaultClip = "Pulse";
            made = &o.AddComponent<TextAnimation>();
            made->targetValue = target;
        });
        return *made;
    }
    // The times (since now) at which the shown text changed, with the text.
    std::vector<std::pair<double, std::string>> Watch(TextAnimation& t, double seconds) {
        std::vector<std::pair<double, std::string>> changes;
        eng::Text& text = *t.GetComponent<eng::Text>();
        std::string last = text.text;
        double start = E().time().time;
        // The window is measured in game time, so at time scale 0 this loop would never end.
        while (E().time().time - start < seconds) {
            Frame();
            if (text.text != last) changes.emplace_back(E().time().time - start, last = text.text);
        }
        return changes;
    }
};

TEST_F(TextAnimationTest, CountsUpWithAcceleratingSteps) {
    TextAnimation& t = Counter(3);
    // Three steps end at about 1 + 1 + 0.83 = 2.83 s; the rest of the 4 s shows that no step
    // follows the target.
    auto changes = Watch(t, 4.0);
    ASSERT_EQ(changes.size(), 3u);
    const double kFrame = 1.0 / 60.0;
    EXPECT_EQ(changes[0].second, "1");
    EXPECT_NEAR(changes[0].first, 1.0, 1.5 * kFrame);
    EXPECT_EQ(changes[1].second, "2");
    EXPECT_NEAR(changes[1].first - changes[0].first, 1.0, 1.5 * kFrame);
    EXPECT_EQ(changes[2].second, "3");
    EXPECT_NEAR(changes[2].first - changes[1].first, 1.0 / 1.2, 1.5 * kFrame);
    EXPECT_EQ(t.GetComponent<eng::ClipAnimation>()->playCount("Pulse"), 3);
    EXPECT_EQ(t.currentValue, 3);
}

TEST_F(TextAnimationTest, TargetZeroShowsNoCounting) {
    TextAnimation& t = Counter(0);
    EXPECT_TRUE(Watch(t, 3.0).empty());
    EXPECT_EQ(t.GetComponent<eng::Text>()->text, "0");
    // The counter and the shown text differ here: currentValue moves on to 1 although the text
    // never leaves "0".
    EXPECT_EQ(t.currentValue, 1);
}

// Counting runs on game time and starts again, from where it was, on each activation.
TEST_F(TextAnimationTest, WaitsOnGameTimeAndKeepsItsValueWhenShownAgain) {
    TextAnimation& t = Counter(5);
    E().SetTimeScale(0.0f);
    // Two seconds of frames at time scale 0 (Watch follows game time, which stands still).
    const eng::Text& text = *t.GetComponent<eng::Text>();
    for (int frame = 0; frame < 120; ++frame) {
        Frame();
        ASSERT_EQ(text.text, "0") << "frame " << frame;
    }
    EXPECT_EQ(t.currentValue, 0);
    E().SetTimeScale(1.0f);
    Seconds(1.1);
    EXPECT_EQ(t.currentValue, 1);
    t.gameObject().SetActive(false);
    t.gameObject().SetActive(true);
    // The wait starts over on activation, so 1.05 s holds one 1 s step. A value of 2 shows that
    // the 1 was kept; a reset would end at 1 again.
    Seconds(1.05);
    EXPECT_EQ(t.currentValue, 2);
    EXPECT_EQ(t.GetComponent<eng::Text>()->text, "2");
}

}  // namespace
