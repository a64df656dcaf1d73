// The level runner's script format.
#include <gtest/gtest.h>

#include <string>

#include "headless/level_script.h"

namespace {

using Kind = LevelScriptAction::Kind;

// Feeds script texts to LevelScript::Parse and checks what comes back. An accepted script becomes
// a list of timed actions plus one ending condition; a refused one throws LevelScriptError. The
// first test reads accepted scripts field by field, while the refused ones are rows of a table
// that a parameterised test runs one at a time. Everything here is text in, struct or exception
// out, so no game has to run.
TEST(LevelScriptTest, StatementsBecomeTimedActionsInTimeThenLineOrder) {
    LevelScript s = LevelScript::Parse(
        "# a comment\n"
        "\n"
        "at 2.5 joystick 1 -0.5\n"
        "at 1 click Next Wave Button\r\n"
        "  at 2.5 release\n"
        "at 20 dump-ui out/tree dump.txt\n"
        "at 3 coin 4\n"
        "at 3 damage 12.5\n"
        "until seconds 30\n",
        "s.txt");
    // Comment, blank and 'until' lines give no action, which leaves six of the nine lines. The
    // assertion stops the test here because the indexes below would otherwise run past the end.
    ASSERT_EQ(s.actions.size(), 6u);
    EXPECT_EQ(s.actions[0].kind, Kind::Click);
    EXPECT_EQ(s.actions[0].text, "Next Wave Button");  // names may hold spaces
    EXPECT_EQ(s.actions[1].kind, Kind::Joystick);
    EXPECT_FLOAT_EQ(s.actions[1].x, 1.0f);
    EXPECT_FLOAT_EQ(s.actions[1].y, -0.5f);
    EXPECT_EQ(s.actions[2].kind, Kind::Release);  // same time: file order
    EXPECT_EQ(s.actions[2].line, 5);
    // A coin's whole number arrives in amount, a damage in x, the field that also holds the
    // joystick's X.
    EXPECT_EQ(s.actions[3].amount, 4);
    EXPECT_FLOAT_EQ(s.actions[4].x, 12.5f);
    EXPECT_EQ(s.actions[5].text, "out/tree dump.txt");
    // The damage's range, as its message names it, starts at 0.
    EXPECT_FLOAT_EQ(LevelScript::Parse("at 1 damage 0\nuntil win\n", "z").actions.at(0).x, 0.0f);
    EXPECT_EQ(s.until, LevelScript::Until::Seconds);
    EXPECT_EQ(s.untilSeconds, 30.0);
    EXPECT_EQ(LevelScript::Parse("until win", "w").until, LevelScript::Until::Win);
    EXPECT_EQ(LevelScript::Parse("at 0 pause\nat 1 resume\nuntil lose\n", "l").until, LevelScript::Until::Lose);
    // 'quit' is written first but is due last, so the order checked below can come only from the
    // times.
    LevelScript q = LevelScript::Parse("at 3 quit\nat 1 app-pause\nat 2 app-resume\nuntil quit\n", "q");
    EXPECT_EQ(q.until, LevelScript::Until::Quit);
    ASSERT_EQ(q.actions.size(), 3u);
    EXPECT_EQ(q.actions[0].kind, Kind::AppPause);
    EXPECT_EQ(q.actions[1].kind, Kind::AppResume);
    EXPECT_EQ(q.actions[2].kind, Kind::Quit);
}

// The name becomes part of the test's name, so it must be unique and hold only letters and digits.
struct BadScript {
    const char* name;
    const char* text;
    const char* message;
};

class BadScripts : public ::testing::TestWithParam<BadScript> {};

TEST_P(BadScripts, NameTheFileAndTheLine) {
    try {
        LevelScript::Parse(GetParam().text, "run.txt");
        // Reached only when Parse returns normally; a different exception type also fails the
        // test, since it is not caught here.
        FAIL() << "accepted";
    } catch (const LevelScriptError& e) {
        // The whole message must match. Converting to std::string makes this a comparison of
        // texts, not of pointers.
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Run, BadScripts,
    ::testing::Values(
        BadScript{"UnknownAction", "at 1 jump\nuntil win\n", "run.txt:1: unknown action 'jump'"},
        BadScript{"BadTime", "until win\nat soon pause\n", "run.txt:2: the time must be a number, got 'soon'"},
        BadScript{"NegativeTime", "at -1 pause\nuntil win", "run.txt:1: the time must not be negative"},
        BadScript{"JoystickOutOfRange", "at 1 joystick 2 0\nuntil win", "run.txt:1: the joystick's X and Y lie in -1..1"},
        BadScript{"JoystickArity", "at 1 joystick 1\nuntil win", "run.txt:1: expected 'at T joystick X Y'"},
        BadScript{"ClickWithoutName", "at 1 click\nuntil win", "run.txt:1: expected 'at T click NAME'"},
        BadScript{"DamageBelowZero", "at 1 damage -1\nuntil win", "run.txt:1: the damage lies in 0..1000000000"},
        BadScript{"CoinNotWhole", "at 1 coin 1.5\nuntil win", "run.txt:1: N must be a whole number from 1 to 1000000, got '1.5'"},
        BadScript{"ExtraWords", "at 1 pause now\nuntil win", "run.txt:1: 'pause' takes nothing after it"},
        BadScript{"NoStatement", "wait 3\nuntil win", "run.txt:1: expected 'at T ACTION ...' or 'until ...', got 'wait'"},
        BadScript{"BadUntil", "until dawn", "run.txt:1: expected 'until win', 'until lose', 'until seconds S' or 'until quit'"},
        BadScript{"TwoUntils", "until win\nuntil lose", "run.txt:2: a second 'until' line (a script has exactly one)"},
        BadScript{"UntilQuitWithoutQuit", "at 1 pause\nuntil quit\n", "run.txt: 'until quit' needs an 'at T quit' line"},
        BadScript{"NoUntil", "at 1 pause\n", "run.txt: no 'until' line (until win, until lose, until seconds S or until quit)"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
