/*
 * Checks which screens UIService shows or hides for a requested UIType. A registered screen
 * matches when its own flags hold every requested bit, so a combined request is narrower than a
 * single one, and None matches them all. The fixture registers three hidden screens, A for Game, B
 * for Game and Pause and C for Pause, and Shown spells out those whose own active flag is set.
 * Showing and hiding happen inside the call, so the tests check the result without running a
 * frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/log.h"
#include "support/engine_fixture.h"
#include "ui/open_ui.h"
#include "ui/ui_service.h"

namespace {

using eng::Object;

// Counts its activations, to see that showing a screen starts its work at once.
class ScreenProbe : public eng::Behaviour {
public:
    int enabled = 0;
    void OnEnable() override { ++enabled; }
};

class UIServiceTest : public testing_support::EngineTest {
protected:
    UIServiceTest() {
        service = &E().CreateObject("UIService").AddComponent<UIService>();
        holder = &E().CreateObject("Screens");
        a = &Screen("A", UIType::Game);
        b = &Screen("B", UIType::Game | UIType::Pause);
        c = &Screen("C", UIType::Pause);
    }
    // Adds the screen to the end of the service's list, so the order of these calls is the list
    // order that lookups and switching follow.
    Object& Screen(const std::string& name, UIType types, Object* parent = nullptr) {
        Object* made = nullptr;
        E().Build([&] {  // created hidden: no activation before the first show
            made = &E().CreateObject(name, parent ? parent : holder);
            made->AddComponent<ScreenProbe>();
            made->SetActive(false);
        });
        Object& o = *made;
        service->TogglableUis.push_back({&o, types});
        return o;
    }
    std::string Shown() const {
        std::string s;
        // Reads a, b and c through plain pointers, so it must not be called once one of them is
        // destroyed. Screens added by a test do not appear.
        for (Object* o : {a, b, c})
            if (o->activeSelf()) s += o->name();
        return s;
    }

    UIService* service = nullptr;
    Object* holder = nullptr;
    Object *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(UIServiceTest, LoadLoadOnlyAndUnloadFollowTheMatchRule) {
    service->LoadOnlyUIByType(UIType::Game);
    EXPECT_EQ(Shown(), "AB");
    service->LoadUIByType(UIType::Pause);
    EXPECT_EQ(Shown(), "ABC");
    // B goes too although it is also a Game screen: holding the Pause bit is enough.
    service->UnLoadUIByType(UIType::Pause);
    EXPECT_EQ(Shown(), "A");
    // Both bits are needed: only B is both.
    service->LoadOnlyUIByType(UIType::Game | UIType::Pause);
    EXPECT_EQ(Shown(), "B");
    // A request that matches nothing: load and unload change nothing, load-only hides all.
    service->LoadUIByType(UIType::Shop);
    service->UnLoadUIByType(UIType::Shop);
    EXPECT_EQ(Shown(), "B");
    service->LoadOnlyUIByType(UIType::Shop);
    EXPECT_EQ(Shown(), "");
}

TEST_F(UIServiceTest, NoneMatchesEveryScreen) {
    service->LoadOnlyUIByType(UIType::None);
    EXPECT_EQ(Shown(), "ABC");
    service->UnLoadUIByType(UIType::None);
    EXPECT_EQ(Shown(), "");
    service->LoadUIByType(UIType::None);
    EXPECT_EQ(Shown(), "ABC");
    service->UnLoadAllUI();
    EXPECT_EQ(Shown(), "");
}

// On-screen controls pass the numeric flag value.
TEST_F(UIServiceTest, IntOverloadsTakeTheFlagValue) {
    // 64 is Pause and 2 is Game; 66 is 64 + 2, so it hides only B, which has both.
    service->LoadUIByType(64);
    EXPECT_EQ(Shown(), "BC");
    service->UnLoadUIByType(66);
    EXPECT_EQ(Shown(), "C");
    service->LoadOnlyUIByType(2);
    EXPECT_EQ(Shown(), "AB");
}

TEST_F(UIServiceTest, LookupsKeepListOrder) {
    ASSERT_NE(service->GetTogglableUIByType(UIType::Pause), nullptr);
    // A comes first in the list but has no Pause bit, so B is the first match.
    EXPECT_EQ(service->GetTogglableUIByType(UIType::Pause)->UIRect.get(), b);
    EXPECT_EQ(service->GetTogglableUIByType(UIType::Game)->UIRect.get(), a);
    EXPECT_EQ(service->GetTogglableUIByType(UIType::Win), nullptr);
    auto pause = service->GetTogglableUIsByType(UIType::Pause);
    ASSERT_EQ(pause.size(), 2u);
    EXPECT_EQ(pause[0].UIRect.get(), b);
    EXPECT_EQ(pause[1].UIRect.get(), c);
    EXPECT_TRUE(service->GetTogglableUIsByType(UIType::NameInput).empty());
}

TEST_F(UIServiceTest, ShowingStartsTheScreensWorkAtOnceInListOrder) {
    std::vector<std::string> order;
    for (Object* o : {a, b, c}) {
        struct Note : eng::Behaviour {
            std::vector<std::string>* out = nullptr;
            // out is set only after AddComponent has returned, so it may still be null when a
            // callback runs.
            void OnEnable() override { if (out) out->push_back("show " + gameObject().name()); }
            void OnDisable() override { if (out) out->push_back("hide " + gameObject().name()); }
        };
        o->AddComponent<Note>().out = &order;
    }
    // C has to be on beforehand, or there would be nothing to hide; its own "show" is then cleared
    // from the record.
    c->SetActive(true);
    order.clear();
    service->LoadOnlyUIByType(UIType::Game);
    EXPECT_EQ(a->GetComponent<ScreenProbe>()->enabled, 1);
    EXPECT_EQ(order, (std::vector<std::string>{"show A", "show B", "hide C"}));
    // order dies with the test body while the objects live on until the fixture goes, so the notes
    // are switched off first. Each Note was added last, hence back().
    for (Object* o : {a, b, c}) o->GetComponents<eng::Behaviour>().back()->SetEnabled(false);
}

TEST_F(UIServiceTest, EnableParentShowsAScreenUnderAnInactiveParent) {
    Object& dialogs = E().CreateObject("Dialogs");
    Object& d = Screen("D", UIType::BuyGems, &dialogs);
    dialogs.SetActive(false);

    service->LoadUIByType(UIType::BuyGems);
    EXPECT_TRUE(d.activeSelf());
    EXPECT_FALSE(d.activeInHierarchy());  // its own root is on, but it stays invisible
    EXPECT_EQ(d.GetComponent<ScreenProbe>()->enabled, 0);

    // D's own flag is already on, so this call only has the parent left to switch on, and OnEnable
    // runs for the first time.
    service->LoadUIByType(UIType::BuyGems, true);
    EXPECT_TRUE(d.activeInHierarchy());
    EXPECT_EQ(d.GetComponent<ScreenProbe>()->enabled, 1);

    dialogs.SetActive(false);
    service->LoadOnlyUIByType(UIType::BuyGems, true);
    EXPECT_TRUE(d.activeInHierarchy());
    EXPECT_EQ(Shown(), "");
}

TEST_F(UIServiceTest, MissingOrRemovedRootsAreSkippedAndReported) {
    // The empty root goes in front and moves the others up by one: A is now at 1 and C, destroyed
    // next, at 3.
    service->TogglableUis.insert(service->TogglableUis.begin(), TogglableUI{nullptr, UIType::Game});
    E().Destroy(*c);
    Frame();
    service->LoadOnlyUIByType(UIType::None);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_TRUE(b->activeSelf());

    EXPECT_FALSE(service->TogglableUis[0].CurrentState());
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "UI Canvas has not been set"));
    log.Clear();
    EXPECT_FALSE(service->TogglableUis[3].CurrentState());  // removed
    EXPECT_TRUE(log.Contains("UI Canvas has not been set"));
    log.Clear();
    EXPECT_TRUE(service->TogglableUis[1].CurrentState());
    EXPECT_FALSE(log.Contains("UI Canvas has not been set"));
}

TEST_F(UIServiceTest, OpenUITogglesItsPanel) {
    auto& toggle = E().CreateObject("Toggle").AddComponent<OpenUI>();
    toggle.panel = c;
    toggle.OpenClose();
    EXPECT_TRUE(c->activeSelf());
    toggle.OpenClose();
    EXPECT_FALSE(c->activeSelf());
    toggle.OpenClose();
    EXPECT_TRUE(c->activeSelf());
}

}  // namespace
