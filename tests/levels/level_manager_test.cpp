// The level manager on a real storage service (data/storage.json, in-memory store):
// level states in storage and the calendar rule, completing a level, every kind of
// load request with its refusals, the pending load on unscaled time, the loading
// screen and the start-up uncovering.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "levels/level_manager.h"
#include "levels/loading_screen.h"
#include "levels/scene_index.h"
#include "persistence/storage_fixture.h"
#include "platform/core/object.h"
#include "platform/presentation/clip_animation.h"
#include "platform/ui/text.h"
#include "run/game_event_log.h"
#include "services/time_manager.h"
#include "ui/scene_ui.h"

namespace {

// Toasts() compares whole strings, so this must match the manager's refusal text to the last
// character.
constexpr const char* kRefused = "Loading Failed. Please Try Again!";

// Each test gets a fresh engine whose menu scene is already loaded, but no level manager: a test
// builds one with Make(), or with Ready() when the start-up is not what it checks. Checks read
// back through storage, the toasts on screen and the event log.
class LevelManagerTest : public testing_support::StorageTest {
protected:
    LevelManagerTest() {
        StorageService::Create(E());
        events_ = std::make_shared<std::ostringstream>();
        GameEventLog::OpenStream(events_);
        // The menu and the level scene: each has its toasts and its trusted time.
        for (int index : {kMenuScene, kLevelScene})
            E().RegisterScene(index, index == 1 ? "Menu" : "Level", [this](eng::Engine& e) {
                // This builder runs at every load of either scene and reads `day` then. A test
                // that changes `day` must load a scene again before the change reaches a
                // TimeManager.
                BuildSceneUI(e);
                auto& tm = e.CreateObject("TimeManager").AddComponent<TimeManager>();
                tm.SetEnabled(false);  // no request: the test says what the time is
                if (day > 0) {
                    InternetTime t;
                    t.day = day;
                    // The day is padded to two digits: 5 gives "2026-07-05T10:00:00", 12 gives
                    // "2026-07-12T10:00:00".
                    t.dateTime = "2026-07-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "T10:00:00";
                    tm.CachedTime = t;
                    tm.isUpdatedAtLeastOnce = true;
                }
            });
        E().LoadSceneNow(kMenuScene);
    }
    ~LevelManagerTest() override {
        GameEventLog::Close();
        // The registered scene builders hold `this`, so the engine goes here, while `day` and
        // `events_` still exist; left to the base class it would outlive them.
        engine.reset();
    }

    // Only creates the manager; the stored states are not read yet. The reference dies with the
    // manager's object, and a second manager made while the first lives is removed within a frame.
    LevelManager& Make(std::vector<LevelState> initial = {LevelState::UnlockAndNotCompleted}) {
        LevelManager* m = nullptr;
        E().Build([&] { m = &LevelManager::Create(E(), std::move(initial)); });
        return *m;
    }
    // A manager past its start-up: states read, screen uncovered.
    LevelManager& Ready() {
        LevelManager& m = Make();
        // Called by hand because the start-up would read the states only later.
        m.UpdateData();
        m.DeactivateLoadingScreen();
        // The cover goes only after its clip has played, so half a second passes before a test may
        // expect an uncovered screen.
        Seconds(0.5);
        return m;
    }

    StorageData& Data(StorageCommonKeyType k) { return *StorageService::Instance()->GetData(k); }
    std::string Stored(StorageCommonKeyType k) { return Data(k).Read(); }
    std::vector<std::string> StoredStates() { return StorageData::Split(Stored(StorageCommonKeyType::Levels)); }
    // Pads `head` with `rest` up to `total` entries: States({"1"}, 31, "2") is one "1" followed by
    // thirty "2". A head that is already longer comes back unchanged.
    static std::vector<std::string> States(std::vector<std::string> head, size_t total, const std::string& rest) {
        while (head.size() < total) head.push_back(rest);
        return head;
    }
    int Toasts(const std::string& text) {
        int n = 0;
        for (eng::Text* t : E().FindObjectsOfType<eng::Text>())
            if (t->text == text) ++n;
        return n;
    }
    // Parses the whole log again on each call, one JSON object per line, and keeps the log's
    // order, so back() is the latest event. A line that is not JSON throws and fails the test.
    std::vector<nlohmann::json> Events(const std::string& name) const {
        std::vector<nlohmann::json> out;
        std::istringstream lines(events_->str());
        for (std::string l; std::getline(lines, l);) {
            auto e = nlohmann::json::parse(l);
            if (e["event"] == name) out.push_back(e);
        }
        return out;
    }

    // The initialiser runs before the constructor's body, so the menu loaded there already has day
    // 12.
    int day = 12;  // the trusted day of the scenes loaded from now on; 0: none

private:
    std::shared_ptr<std::ostringstream> events_;
};

// [SECTION] Level states and the calendar rule

TEST_F(LevelManagerTest, StatesRoundTripThroughStorage) {
    LevelManager& m = Make({LevelState::UnlockAndNotCompleted, LevelState::Lock});
    m.UpdateData();  // nothing stored yet: the first launch's states, then the rule
    // In storage "0" is locked, "1" completed and "2" open but not completed. The two initial
    // states have grown to 31 and the locked second one has opened.
    EXPECT_EQ(StoredStates(), States({}, 31, "2"));
    m.levelStates[3] = LevelState::UnlockAndCompleted;
    m.levelStates[30] = LevelState::UnlockAndCompleted;
    m.SaveData();

    E().Destroy(m.gameObject());
    // Lets the destruction finish; with the first manager still alive, the next one would be the
    // copy that is dropped.
    Frame();
    LevelManager& again = Make();
    again.UpdateData();
    ASSERT_EQ(again.levelStates.size(), 31u);
    EXPECT_EQ(again.levelStates[3], LevelState::UnlockAndCompleted);
    EXPECT_EQ(again.levelStates[30], LevelState::UnlockAndCompleted);
    EXPECT_EQ(again.levelStates[4], LevelState::UnlockAndNotCompleted);
}

TEST_F(LevelManagerTest, AfterJulyEveryDailyLevelOpensAndCompletedMarksStay) {
    LevelManager& m = Make();
    Data(StorageCommonKeyType::Levels).Write("1&2");
    m.UpdateData();
    EXPECT_EQ(StoredStates(), States({"1"}, 31, "2"));
    // -1 stands for no locked level at all.
    EXPECT_EQ(m.GetLastLockedLevelIndex(), -1);

    // Entries past the 31 daily levels are dropped; locks open.
    Data(StorageCommonKeyType::Levels).Write(StorageData::Join(States({"0", "1", "0"}, 40, "1")));
    m.UpdateData();
    EXPECT_EQ(StoredStates(), States({"2", "1", "2"}, 31, "1"));
}

TEST_F(LevelManagerTest, InJulyTheLevelsUpToTheTrustedDayOpen) {
    day = 5;
    E().LoadSceneNow(kMenuScene);
    LevelManager& m = Make();
    m.InJulyCheckingEachDay("1");
    EXPECT_EQ(m.GetLevelStatesFormatted(), (std::vector<int>{1, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                              0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(StoredStates(), States({"1", "2", "2", "2", "2"}, 31, "0"));
    // This one is an index and the next a level number: with days 1 to 5 open, index 5 is day 6,
    // the first locked day, while the last open level is 5.
    EXPECT_EQ(m.GetLastLockedLevelIndex(), 5);
    EXPECT_EQ(m.GetLastOpenLevel(), 5);

    // Without a trusted time the rule changes nothing.
    day = 0;
    E().LoadSceneNow(kMenuScene);
    const std::string before = Stored(StorageCommonKeyType::Levels);
    m.InJulyCheckingEachDay("1&1&1");
    // Had the text been taken over, index 1 would now be 1 (completed). It keeps the 2 from day 5,
    // and storage stays as it was.
    EXPECT_EQ(m.GetLevelStatesFormatted()[1], 2);
    EXPECT_EQ(Stored(StorageCommonKeyType::Levels), before);
}

TEST_F(LevelManagerTest, ADamagedStoredTextIsReportedOnceAndRepairedKeepingWhatParses) {
    LevelManager& m = Make();
    Data(StorageCommonKeyType::Levels).Write("1&x&1&7&&2&1");
    m.UpdateData();
    // Entries 1, 3 and 4 cannot be used ("7" is a number but no state) and become "2"; the good
    // entries keep their places, so the last "1" is still at index 6.
    EXPECT_EQ(StoredStates(), States({"1", "2", "1", "2", "2", "2", "1"}, 31, "2"));
    EXPECT_EQ(log.Count("stored level states"), 1);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "entries 1 (\"x\"), 3 (\"7\"), 4 (\"\")"));
    m.UpdateData();
    m.CompleteLevel();
    // The first read wrote the repaired text back, so later reads and saves find nothing to
    // report.
    EXPECT_EQ(log.Count("stored level states"), 1);

    // Under the daily rule a damaged entry is locked until its day comes.
    day = 3;
    E().LoadSceneNow(kMenuScene);
    m.InJulyCheckingEachDay("1&?&1&?");
    // On day 3 the damaged index 1 is day 2, already reached, so it opens; the damaged index 3 is
    // day 4 and stays locked.
    EXPECT_EQ(StoredStates(), States({"1", "2", "1", "0"}, 31, "0"));
}

TEST_F(LevelManagerTest, WinningLevelFourStoresOneAtIndexThree) {
    LevelManager& m = Ready();
    m.loadingLevel = 4;
    m.CompleteLevel();
    EXPECT_EQ(StoredStates()[3], "1");
    // Levels count from 1 and states from 0; an off-by-one would show in a neighbour like this.
    EXPECT_EQ(StoredStates()[2], "2");
    ASSERT_EQ(Events("level_completed").size(), 1u);
    EXPECT_EQ(Events("level_completed")[0]["level"], 4);

    // A level scene loaded by someone else (the level runner) completes the stored level.
    m.loadingLevel = 0;
    // With loadingLevel at 0 the manager falls back on the stored number: 9 completes index 8.
    Data(StorageCommonKeyType::LevelNumber).Write(9);
    m.CompleteLevel();
    EXPECT_EQ(StoredStates()[8], "1");
    Data(StorageCommonKeyType::LevelNumber).Write(77);
    m.CompleteLevel();
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "level 77 has no state"));
}

TEST_F(LevelManagerTest, OpenLevelOpensALockedLevelOnlyAndChecksTheIndex) {
    LevelManager& m = Ready();
    m.levelStates[6] = LevelState::Lock;
    m.OpenLevel(6);
    EXPECT_EQ(m.levelStates[6], LevelState::UnlockAndNotCompleted);
    m.levelStates[2] = LevelState::UnlockAndCompleted;
    m.OpenLevel(2);
    EXPECT_EQ(m.levelStates[2], LevelState::UnlockAndCompleted);
    // 31 is one past the last index, 30. Neither bad index may grow the list.
    m.OpenLevel(31);
    m.OpenLevel(-1);
    EXPECT_EQ(m.levelStates.size(), 31u);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "no level at index 31"));
}

// [SECTION] Loading

struct TypeCase {
    // Becomes part of the test's name, so only letters, digits and underscores are allowed.
    const char* name;
    int storedLevel;
    LoadLevelType type;
    int target;       // 0: the menu
    int storedAfter;  // LevelNumber once the scene has loaded
};

class LoadTypeTest : public LevelManagerTest, public testing::WithParamInterface<TypeCase> {};

TEST_P(LoadTypeTest, ResolvesItsTargetStoresItAndLoadsItsScene) {
    const TypeCase& c = GetParam();
    LevelManager& m = Ready();
    Data(StorageCommonKeyType::LevelNumber).Write(c.storedLevel);
    ASSERT_TRUE(m.LoadLevel(c.type, 0.2f));
    // The target is settled when the request is accepted, before the 0.2 s delay has run out.
    EXPECT_EQ(m.loadingLevel, c.target);
    Seconds(0.3);
    EXPECT_EQ(E().activeSceneIndex(), c.target == 0 ? kMenuScene : kLevelScene);
    // The menu has target 0 but leaves the stored day alone: 7 stays 7, so play can go on from
    // there.
    EXPECT_EQ(Stored(StorageCommonKeyType::LevelNumber), std::to_string(c.storedAfter));
    EXPECT_TRUE(log.Contains("Load Scene: " + std::to_string(c.target)));
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadTypeTest,
                         testing::Values(TypeCase{"NextAfterTheLastStaysThere", 31, LoadLevelType::nextLevel, 31, 31},
                                         TypeCase{"NextGoesOnWhenOpen", 5, LoadLevelType::nextLevel, 6, 6},
                                         TypeCase{"CurrentPlaysItAgain", 7, LoadLevelType::currentLevel, 7, 7},
                                         TypeCase{"FirstLevelIsTheMenu", 7, LoadLevelType::FirstLevel, 0, 7}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(LevelManagerTest, LevelNumbersOutsideTheDailyLevelsAreRefusedWithTheToast) {
    LevelManager& m = Ready();
    int refusals = 0;
    for (int n : {34, 32, 33, -1}) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(m.LoadLevel(n, 0.0f));
        EXPECT_FALSE(m.isLoadingLevel);
        // No time passes inside the loop, so earlier toasts are still there and the count climbs
        // from 1 to 4.
        EXPECT_EQ(Toasts(kRefused), ++refusals);
    }
    // A load with no delay would have happened by now, so still being in the menu shows that
    // nothing was queued.
    Seconds(0.5);
    EXPECT_EQ(E().activeSceneIndex(), kMenuScene);
    EXPECT_FALSE(m.isCovered());
    EXPECT_EQ(Events("level_load_refused").size(), 4u);

    m.levelStates[9] = LevelState::Lock;
    EXPECT_FALSE(m.LoadLevel(10, 0.0f));
    EXPECT_EQ(Events("level_load_refused").back()["reason"], "locked");
    EXPECT_TRUE(m.LoadLevel(0, 0.0f));  // the menu
}

TEST_F(LevelManagerTest, ASecondRequestWhileOneIsPendingIsRefusedAndTheFirstCompletes) {
    LevelManager& m = Ready();
    bool firstCallback = false, secondCallback = false;
    ASSERT_TRUE(m.LoadLevel(3, 0.5f));
    // With no delay this one would overtake the first if it were accepted.
    EXPECT_FALSE(m.LoadLevel(LoadLevelType::currentLevel, 0.0f, [&] { secondCallback = true; }));
    EXPECT_FALSE(m.LoadEndless(0.0f));
    EXPECT_EQ(Toasts(kRefused), 2);
    // Set after the request was accepted and still run: the manager looks at the callback when the
    // scene loads.
    m.OnStartCallback = [&] { firstCallback = true; };
    Seconds(0.6);
    EXPECT_EQ(E().activeSceneIndex(), kLevelScene);
    EXPECT_EQ(Stored(StorageCommonKeyType::LevelNumber), "3");
    EXPECT_EQ(Stored(StorageCommonKeyType::EndlessMode), "False");
    EXPECT_TRUE(firstCallback);
    EXPECT_FALSE(secondCallback);
}

TEST_F(LevelManagerTest, WithoutATrustedTimeTheTypedLoadIsRefusedAndNothingIsCovered) {
    day = 0;
    E().LoadSceneNow(kMenuScene);
    LevelManager& m = Ready();
    EXPECT_FALSE(m.LoadLevel(LoadLevelType::nextLevel, 0.1f));
    EXPECT_FALSE(m.LoadEndless(0.1f));
    EXPECT_FALSE(m.isCovered());
    EXPECT_FALSE(m.isLoadingLevel);
    EXPECT_EQ(Toasts(kRefused), 2);
    EXPECT_EQ(Stored(StorageCommonKeyType::EndlessMode), "False");
}

// The pause stops scaled time; loading goes on, covered, and runs its callback once.
TEST_F(LevelManagerTest, APendingLoadWaitsItsDelayOnUnscaledTimeBehindTheCover) {
    LevelManager& m = Ready();
    E().time().timeScale = 0.0f;
    int callbacks = 0;
    ASSERT_TRUE(m.LoadLevel(LoadLevelType::currentLevel, 0.3f, [&] { ++callbacks; }));
    EXPECT_TRUE(m.isCovered());
    EXPECT_TRUE(m.LoadingScreenObject.get()->IsPlaying("Loading"));
    Seconds(0.2);
    EXPECT_EQ(E().activeSceneIndex(), kMenuScene);
    Seconds(0.15);
    EXPECT_EQ(E().activeSceneIndex(), kLevelScene);
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(m.isCovered());  // uncovered 0.1 s after the load, once "Load" has played
    Seconds(0.6);
    EXPECT_FALSE(m.isCovered());
    // Two clips are at work: "Loading" plays while covered, "Load" uncovers.
    EXPECT_EQ(m.LoadingScreenObject.get()->playCount("Load"), 2);  // start-up, then this load

    ASSERT_TRUE(m.LoadLevel(LoadLevelType::FirstLevel, 0.0f));
    Seconds(0.2);
    EXPECT_EQ(E().activeSceneIndex(), kMenuScene);
    // The second request brought no callback, and the first one's must not run again.
    EXPECT_EQ(callbacks, 1);
}

TEST_F(LevelManagerTest, EndlessIsRequestedOnlyWithAnAcceptedLoad) {
    LevelManager& m = Ready();
    Data(StorageCommonKeyType::LevelNumber).Write(2);
    ASSERT_TRUE(m.LoadEndless(0.0f));
    EXPECT_EQ(Stored(StorageCommonKeyType::EndlessMode), "True");
    Seconds(0.1);
    EXPECT_EQ(E().activeSceneIndex(), kLevelScene);
    EXPECT_EQ(Stored(StorageCommonKeyType::LevelNumber), "2");  // no day of the event is skipped
}

// [SECTION] Start-up

TEST_F(LevelManagerTest, StartUpUncoversAtTheFirstTrustedTimeOrAfterFiveSeconds) {
    day = 0;
    E().LoadSceneNow(kMenuScene);
    LevelManager& m = Make();
    EXPECT_TRUE(m.isCovered());
    Seconds(1.0);
    // `true` widens the search, since the fixture has disabled this component.
    TimeManager* tm = E().FindObjectOfType<TimeManager>(true);
    ASSERT_NE(tm, nullptr);
    tm->isUpdatedAtLeastOnce = true;
    tm->OnTimeUpdatedForFirstTime.Invoke();
    EXPECT_TRUE(m.isCovered());
    Seconds(0.5);
    EXPECT_FALSE(m.isCovered());
    EXPECT_TRUE(m.hasBeenDeActive);
    EXPECT_EQ(m.LoadingScreenObject.get()->playCount("Load"), 1);
    // The clock now stands at 5.5 s, past the five-second fallback, which must not uncover a
    // second time.
    Seconds(4.0);
    EXPECT_EQ(m.LoadingScreenObject.get()->playCount("Load"), 1);  // once only
    // The stored states were read 1.5 s after the start.
    EXPECT_EQ(StoredStates().size(), 31u);
}

TEST_F(LevelManagerTest, StartUpUncoversAfterFiveSecondsWithoutATime) {
    day = 0;
    E().LoadSceneNow(kMenuScene);
    LevelManager& m = Make();
    // Just short of the five-second limit; the next 0.5 s crosses it and leaves 0.4 s for the
    // clip.
    Seconds(4.9);
    EXPECT_TRUE(m.isCovered());
    Seconds(0.5);
    EXPECT_FALSE(m.isCovered());
}

TEST_F(LevelManagerTest, TheFirstManagerWinsAndSurvivesSceneLoads) {
    LevelManager& first = Make();
    // The returned reference is not kept, because this copy is gone after the next frame.
    Make();
    Frame();
    EXPECT_EQ(LevelManager::Instance(), &first);
    // The later copy went, and its loading screen with it.
    EXPECT_EQ(E().FindObjectsOfType<LevelManager>(true).size(), 1u);
    EXPECT_EQ(E().FindObjectsOfType<LoadingScreenManager>(true).size(), 1u);
    E().LoadSceneNow(kLevelScene);
    EXPECT_EQ(LevelManager::Instance(), &first);
    // Code that asks for the level manager through the run's neighbour lookup must reach the same
    // surviving object.
    EXPECT_EQ(RunNeighbour<RunLevelManager>::Find(), &first);
}

}  // namespace
