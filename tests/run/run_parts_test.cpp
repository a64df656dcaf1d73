// The run's smaller parts: the event log, the neighbour registry, the shared run
// values, and the screen that keeps the game frozen.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/design_data.h"
#include "platform/core/object.h"
#include "run/game_event_log.h"
#include "run/insure_time_scale.h"
#include "run/run_neighbours.h"
#include "run/run_tuning.h"
#include "run/state_manager.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

namespace {

using testing_support::EngineTest;

// [SECTION] Event log

class EventLogTest : public EngineTest {
protected:
    // The log is shared by the whole process, so one left open would carry over into the next
    // test.
    ~EventLogTest() override { GameEventLog::Close(); }
    std::vector<nlohmann::json> Lines() const {
        std::vector<nlohmann::json> out;
        std::istringstream in(text->str());
        for (std::string l; std::getline(in, l);) out.push_back(nlohmann::json::parse(l));
        return out;
    }
    std::shared_ptr<std::ostringstream> text = std::make_shared<std::ostringstream>();
};

TEST_F(EventLogTest, LinesCarryTheRunClockFromTheOpeningAndTheirFields) {
    GameEventLog::Emit("before_open", {{"x", 1}});  // no log: nothing, no harm
    // These frames come before the opening and must not count; with them the event would carry
    // frame 240 and t 4.
    Frames(30);
    GameEventLog::OpenStream(text);
    Frames(150);  // 2.5 s at 1/60
    E().SetTimeScale(0.0f);
    Frames(60);  // the run's clock goes on while the game is frozen
    GameEventLog::Emit("sample", {{"int", 7}, {"float", 0.1f}, {"flag", true}, {"text", "a \"b\""}, {"t", 99}});
    std::vector<nlohmann::json> lines = Lines();
    // A single line also shows that the event emitted before the opening was dropped, not kept for
    // later.
    ASSERT_EQ(lines.size(), 1u);
    const nlohmann::json& e = lines[0];
    EXPECT_EQ(e["event"], "sample");
    // 150 + 60 = 210 frames since the opening, and 210 / 60 = 3.5 s. A clock that stopped with the
    // game would give 2.5.
    EXPECT_EQ(e["t"], 3.5);
    EXPECT_EQ(e["frame"], 210);
    EXPECT_EQ(e["int"], 7);
    EXPECT_EQ(e["flag"], true);
    EXPECT_EQ(e["text"], "a \"b\"");
    EXPECT_EQ(e["field_t"], 99);  // a reserved name keeps the log's own
    // A float is written as its own shortest text.
    EXPECT_NE(text->str().find("\"float\":0.1,"), std::string::npos) << text->str();
    // The first three keys come first, in this order.
    EXPECT_EQ(text->str().rfind("{\"event\":\"sample\",\"t\":3.5,\"frame\":210,", 0), 0u) << text->str();
}

TEST_F(EventLogTest, ObserversSeeEventsWithoutALogAndCanLeave) {
    std::vector<std::string> seen;
    // The name is copied into a string because a string_view does not keep its text alive after
    // the call.
    int id = GameEventLog::AddObserver([&](std::string_view e) { seen.emplace_back(e); });
    GameEventLog::Emit("win");
    GameEventLog::RemoveObserver(id);
    GameEventLog::Emit("lose");
    EXPECT_EQ(seen, std::vector<std::string>{"win"});
}

TEST_F(EventLogTest, AFileThatCannotBeOpenedIsNamed) {
    testing_support::TempDir dir;
    // The parent folders do not exist, and opening a file for writing does not create them, so the
    // open must fail.
    std::string path = dir.path() + "/no/such/folder/events.jsonl";
    try {
        GameEventLog::Open(path);
        FAIL() << "opened " << path;
    } catch (const std::runtime_error& e) {
        // The message is caught and searched, not just the throw expected, because the path is
        // what tells the user which file to mend.
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
    }
    // A failed opening must leave the log closed, not half open.
    EXPECT_FALSE(GameEventLog::IsOpen());
}

// [SECTION] Neighbours

struct CountingGuns : eng::Behaviour, RunGuns {
    int calls = 0;
    // Registering in Awake means AddComponent alone makes the component findable, with no frame
    // played; the tests below count on that.
    void Awake() override { RunNeighbour<RunGuns>::Register(*this); }
    void ActiveGuns(bool) override { ++calls; }
};

struct CountingSpawner : eng::Behaviour, RunSpawner {
    int kills = 0;
    void Awake() override { RunNeighbour<RunSpawner>::Register(*this); }
    void KillAllEnemies() override { ++kills; }
    void StopAllEnemies() override {}
    void ActiveEnemies() override {}
};

class NeighbourTest : public EngineTest {
protected:
    ~NeighbourTest() override {
        // The components die first, then the entries are cleared. The registry outlives a test, so
        // entries left in it would upset the next one, which starts by expecting an empty registry
        // or ends by counting entries.
        engine.reset();
        RunNeighbour<RunGuns>::Clear();
        RunNeighbour<RunSpawner>::Clear();
    }
};

TEST_F(NeighbourTest, AComponentCountsWhileItLivesAndNoneMeansNothingHappens) {
    EXPECT_EQ(RunNeighbour<RunGuns>::Find(), nullptr);
    WithNeighbour<RunGuns>([](RunGuns& g) { g.ActiveGuns(true); });  // nothing registered: no call, no harm
    eng::Object& o = E().CreateObject("GunManager");
    auto& guns = o.AddComponent<CountingGuns>();
    RunNeighbour<RunGuns>::Register(guns);  // twice: one entry
    WithNeighbour<RunGuns>([](RunGuns& g) { g.ActiveGuns(true); });
    EXPECT_EQ(guns.calls, 1);
    o.SetActive(false);  // an inactive one is still the scene's gun holder
    EXPECT_EQ(RunNeighbour<RunGuns>::Find(), &guns);
    E().Destroy(o);
    // Destruction is given a frame to be carried out before the lookup is repeated.
    Frame();
    EXPECT_EQ(RunNeighbour<RunGuns>::Find(), nullptr);
}

// Each run's gun holder registers itself and nothing may look it up before it dies;
// its entry's weak reference would keep the dead component's memory run after run.
TEST_F(NeighbourTest, ADeadNeighbourIsDroppedWhenTheNextOneRegisters) {
    for (int run = 0; run < 3; ++run) {
        eng::Object& o = E().CreateObject("GunManager");
        o.AddComponent<CountingGuns>();
        E().Destroy(o);
        Frame();
    }
    // One, not zero: the last dead holder's entry stays until another registration drops it. If
    // registering dropped nothing, three entries would be left.
    EXPECT_EQ(RunNeighbour<RunGuns>::KeptEntries(), 1u);
}

TEST_F(NeighbourTest, SpawnersAreCalledWhileTheirObjectIsActive) {
    auto& a = E().CreateObject("SpawnerA").AddComponent<CountingSpawner>();
    eng::Object& bObject = E().CreateObject("SpawnerB");
    auto& b = bObject.AddComponent<CountingSpawner>();
    // Unlike the lookup of the gun holder above, which still finds an inactive one, the loop over
    // spawners must pass this one by.
    bObject.SetActive(false);
    ForEachNeighbour<RunSpawner>([](RunSpawner& s) { s.KillAllEnemies(); });
    EXPECT_EQ(a.kills, 1);
    EXPECT_EQ(b.kills, 0);
    // A spawner that is no component has no object to be active or inactive, so its token alone
    // decides whether it is called.
    struct Plain : RunSpawner {
        int kills = 0;
        void KillAllEnemies() override { ++kills; }
        void StopAllEnemies() override {}
        void ActiveEnemies() override {}
    } plain;
    {
        // The inner block ends the token's life before the third round of calls.
        RunNeighbourToken token = RunNeighbour<RunSpawner>::RegisterPlain(plain);
        bObject.SetActive(true);
        ForEachNeighbour<RunSpawner>([](RunSpawner& s) { s.KillAllEnemies(); });
    }
    ForEachNeighbour<RunSpawner>([](RunSpawner& s) { s.KillAllEnemies(); });
    // Three rounds: a is active in all of them (3), b was inactive in the first (2), and plain was
    // registered for the second alone (1).
    EXPECT_EQ(a.kills, 3);
    EXPECT_EQ(b.kills, 2);
    EXPECT_EQ(plain.kills, 1);  // its token ended its registration
}

// [SECTION] Shared run values

class RunValuesTest : public EngineTest {
protected:
    std::string Write(const std::string& text) {
        std::string path = dir.path() + "/run.json";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a caller loads the file. A second call in one test overwrites the first text.
        std::ofstream(path) << text;
        return path;
    }
    // Returns a complete, acceptable file, or the same text with one edit.
    static std::string Valid(const std::string& replace = "", const std::string& with = "") {
        std::string text =
            R"({"CoinMultiplier": 100, "ShieldPartCount": 3, "PickupRadius": 2.5, "values": {"MaxHP": 120, "HPRestore": 1, "Armor": 2,
            "MaxShield": 30, "MaxShieldProtectionAtOnce": 10, "ShieldRegainFactor": 2, "ShieldRegainDelay": 3,
            "PickupRange": 0, "Damage": 0, "AttackSpeed": 0, "CritDamage": 10, "CritChance": 5, "Speed": 5,
            "BoostSpeedAmount": 4, "BoostSpeedTime": 2, "BoostSpeedRechargeTime": 8, "Range": 15}})";
        // Changes the first match only. The text to replace must occur, or std::string::replace
        // throws out_of_range. Including the opening quote matters: "Range" in quotes does not
        // match inside "PickupRange".
        if (!replace.empty()) text.replace(text.find(replace), replace.size(), with);
        return text;
    }
    testing_support::TempDir dir;
};

TEST_F(RunValuesTest, TheGamesFileLoadsAndSetsEveryValue) {
    RunTuning shipped = RunTuning::Load();  // data/run.json as shipped
    // Just a lower bound is checked, so the shipped numbers can be tuned without touching this
    // test; a file that does not load would throw above.
    EXPECT_GE(shipped.ShieldPartCount, 1);
    RunTuning t = RunTuning::Load(Write(Valid()));
    StateManager* run = nullptr;
    E().Build([&] {
        run = &E().CreateObject("StateManager").AddComponent<StateManager>();
        // Applied inside Build, so the values are in place before the run's Awake.
        t.ApplyTo(*run);
    });
    EXPECT_EQ(run->MaxHP.finalValue, 120.0f);
    // The base is checked beside the final value: setting the final value alone would leave the
    // old base behind it.
    EXPECT_EQ(run->MaxHP.baseValue, 120.0f);
    EXPECT_EQ(run->Armor.value, 2.0f);
    EXPECT_EQ(run->Range.finalValue, 15.0f);
    EXPECT_EQ(run->Speed.finalValue, 5.0f);
}

// One edit to the valid file, and the field name the error message must then contain.
struct BadRunValues {
    const char* name;
    const char* replace;
    const char* with;
    const char* field;
};

class BadRunValuesTest : public RunValuesTest, public ::testing::WithParamInterface<BadRunValues> {};

TEST_P(BadRunValuesTest, IsRefusedNamingTheField) {
    const BadRunValues& c = GetParam();
    // The file differs from a valid one by this edit alone, so a refusal can be put down to it.
    std::string path = Write(Valid(c.replace, c.with));
    try {
        RunTuning::Load(path);
        // FAIL records the failure and returns without throwing, so the catch below cannot hide
        // it.
        FAIL() << "accepted";
    } catch (const eng::DesignDataError& e) {
        EXPECT_EQ(e.file(), path);
        EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
    }
}

// For the misspelt entries the expected name is the one written in the file, such as "Armour",
// since that is what the reader of the message must look for. The case names become test names, so
// they hold letters alone.
INSTANTIATE_TEST_SUITE_P(Run, BadRunValuesTest,
                         ::testing::Values(BadRunValues{"NoSegments", "\"ShieldPartCount\": 3", "\"ShieldPartCount\": 0",
                                                        "ShieldPartCount"},
                                           BadRunValues{"MissingValue", "\"Speed\": 5,", "", "Speed"},
                                           BadRunValues{"MistypedValue", "\"Armor\"", "\"Armour\"", "Armour"},
                                           BadRunValues{"UnknownField", "\"CoinMultiplier\"", "\"Coins\"", "Coins"},
                                           BadRunValues{"NoPickupRadius", "\"PickupRadius\": 2.5", "\"PickupRadius\": 0",
                                                        "PickupRadius"},
                                           BadRunValues{"TextForANumber", "\"Range\": 15", "\"Range\": \"far\"",
                                                        "Range"}),
                         [](const auto& p) { return std::string(p.param.name); });

// [SECTION] Keeping the game frozen

class InsureTimeScaleTest : public EngineTest {};

TEST_F(InsureTimeScaleTest, AScaleOfOneIsUndoneInTheSameFrameAndHidingUnfreezes) {
    eng::Object& screen = E().CreateObject("UpgradeShop");
    screen.AddComponent<InsureTimeScale>();
    Frame();
    // One frame with the component present is enough to freeze the game, with no call from the
    // test.
    EXPECT_EQ(E().time().timeScale, 0.0f);
    EXPECT_EQ(log.Count("Set Time Scale 0 "), 1);
    // An ad closing in the middle of a frame (here: an invocation after Update).
    auto& b = E().CreateObject("Ad").AddComponent<eng::Behaviour>();
    // The zero delay puts the call into the next frame, after Update has run. A check made in
    // Update alone would miss it and leave the scale at 1 when the frame ends.
    b.Invoke("close", 0.0f, [&] { E().SetTimeScale(1.0f); });
    Frame();
    EXPECT_EQ(E().time().timeScale, 0.0f);
    double before = E().time().time;
    E().SetTimeScale(1.0f);  // between frames
    Frame();
    EXPECT_EQ(E().time().timeScale, 0.0f);
    // One frame lasts 1/60 s, about 0.017, and two about 0.033, so the limit of 0.02 allows one
    // frame of game time and no more.
    EXPECT_LT(E().time().time - before, 0.02);  // at most the one frame it was set for
    E().SetTimeScale(0.5f);  // a scale other than 1 is left alone
    Frame();
    EXPECT_EQ(E().time().timeScale, 0.5f);
    // Back to 0 first, so that the 1 seen after hiding can come from nothing but the hiding.
    E().SetTimeScale(0.0f);
    screen.SetActive(false);
    // Checked before a frame is played: SetActive(false) itself must unfreeze the game. The check
    // after the next frame shows that the hidden screen does not freeze it again.
    EXPECT_EQ(E().time().timeScale, 1.0f);
    Frame();
    EXPECT_EQ(E().time().timeScale, 1.0f);
}

}  // namespace
