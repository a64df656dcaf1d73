// The menu's resume offer in the game's own scenes: shown at the first menu start of
// a launch when a run is saved, Resume plays that run again, Cancel discards it, and
// a resume refused for want of a trusted time leaves no request behind.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "levels/level_loader.h"
#include "levels/level_manager.h"
#include "levels/scene_index.h"
#include "platform/core/object.h"
#include "platform/core/settings.h"
#include "platform/input/input_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "run/game_data.h"
#include "run/resume_manager.h"
#include "run/saved_game_service.h"
#include "run/state_manager.h"
#include "services/time_manager.h"
#include "support/game_fixture.h"
#include "support/net_support.h"

namespace {

using Key = StorageCommonKeyType;

class ResumeOfferTest : public testing_support::GameTest {
protected:

    // Boots the game; with `record`, a run of day 1 saved in its second wave is
    // stored first (as the last launch left it).
    void Boot(bool record, const std::function<void(StorageService&)>& spoil = {}) {
        GameTest::Boot();
        if (record) {
            StorageService& s = *StorageService::Instance();
            StorageService::WriteGroup([&] {
                s.GetData(Key::SavedGame)->Write(true);
                s.GetData(Key::SavedCurrentWave)->Write(1);
                s.GetData(Key::SavedWeapons)->Write(std::vector<std::string>{"0@1"});
                s.GetData(Key::SavedEquippedWeapons)->Write(std::vector<std::string>{"0@1"});
                s.GetData(Key::SavedCurrentCoins)->Write(300);
                s.GetData(Key::SavedHP)->Write(50.0f);
                s.GetData(GameData::kLevelNumberKey)->Write(1);
            });
            if (spoil) spoil(s);
        }
        Seconds(0.3);
        ASSERT_EQ(E().activeSceneIndex(), kMenuScene);
    }
    void TrustedTime() { ASSERT_TRUE(UntilTrustedTime()); }
    // Frames until the start-up cover has lifted from the menu.
    void Uncovered() {
        ASSERT_TRUE(Until([&] { return !LevelManager::Instance()->isCovered(); }, 6.0));
    }
    bool DialogShown() { return E().Find("ResumeSavedGameDialog") != nullptr; }
    std::string Stored(Key k) { return StorageService::Instance()->GetData(k)->Read(); }

};

TEST_F(ResumeOfferTest, OfferedOnceAndResumePlaysTheSavedRun) {
    Boot(/*record=*/true);
    ASSERT_TRUE(DialogShown());
    eng::Object* info = E().Find("ResumeSavedGameInfo");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetComponent<eng::Text>()->text, "DAY 1 - WAVE 2");
    TrustedTime();
    Uncovered();
    Click("ResumeSavedGameButton");
    EXPECT_FALSE(DialogShown());
    ASSERT_TRUE(Until([&] { return E().activeSceneIndex() == kLevelScene && StateManager::Instance(); }, 2.0));
    Frame();
    StateManager* run = StateManager::Instance();
    EXPECT_EQ(run->CurrentWave, 1);
    EXPECT_EQ(run->Coins, 300);
    EXPECT_FLOAT_EQ(run->HP, 50.0f);
    EXPECT_FALSE(LevelManager::Instance()->isSavedGame()) << "the request was used up";

    // Back in the menu in the same launch the record is still there, the offer is not.
    run->Pause();
    ASSERT_EQ(Stored(Key::SavedGame), "True");
    LevelManager::Instance()->LoadLevel(0, 0.1f);
    ASSERT_TRUE(Until([&] { return E().activeSceneIndex() == kMenuScene; }, 2.0));
    Seconds(0.5);
    EXPECT_FALSE(DialogShown());
}

TEST_F(ResumeOfferTest, NoRecordNoOfferAndCancelDiscardsTheRecord) {
    Boot(/*record=*/false);
    EXPECT_FALSE(DialogShown());
    EXPECT_TRUE(ResumeManager::Offered(E())) << "made at the first menu start, whether or not shown";

    engine.reset();
    engine = std::make_unique<eng::Engine>();  // the next launch, on the same store
    Boot(/*record=*/true);
    ASSERT_TRUE(DialogShown());
    Uncovered();
    Click("CancelSavedGameButton");
    EXPECT_FALSE(DialogShown());
    EXPECT_EQ(Stored(Key::SavedGame), "False");
    EXPECT_EQ(Stored(Key::SavedCurrentCoins), "0");
    EXPECT_EQ(E().activeSceneIndex(), kMenuScene);
}

// A record the level scene would refuse is not offered: the dialog would promise a
// run that never comes back.
TEST_F(ResumeOfferTest, ARecordTheLevelWouldRefuseIsNotOffered) {
    struct Case {
        const char* name;
        std::function<void(StorageService&)> spoil;
        const char* logged;
    };
    const Case cases[] = {
        {"a wave past the day's table", [](StorageService& s) { s.GetData(Key::SavedCurrentWave)->Write(99); },
         "the saved run's wave 100 is past the"},
        {"a day the game does not have", [](StorageService& s) { s.GetData(GameData::kLevelNumberKey)->Write(40); },
         "day 40 is no day of the game"},
        {"hit points below 0", [](StorageService& s) { s.GetData(Key::SavedHP)->Write(-50.0f); },
         "the stored 'PS_HP' -50 is not above 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine = std::make_unique<eng::Engine>();  // a launch on a fresh store
        UseStore(std::make_shared<eng::MemoryPreferenceStore>());
        log.Clear();
        Boot(/*record=*/true, c.spoil);
        EXPECT_FALSE(DialogShown());
        EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
        engine.reset();
    }
}

TEST_F(ResumeOfferTest, AResumeRefusedWithoutATrustedTimeLeavesNoRequest) {
    // The trace answers (no retry overlay), the time service does not.
    eng::Settings::Global().Set("net.time_host", "http://127.0.0.1:1");
    Boot(/*record=*/true);
    ASSERT_TRUE(DialogShown());
    Uncovered();  // after five seconds without a time
    Click("ResumeSavedGameButton");
    ASSERT_TRUE(log.Contains("is refused (no_trusted_time)")) << "the tap reached the dialog";
    EXPECT_EQ(E().activeSceneIndex(), kMenuScene);
    EXPECT_FALSE(LevelManager::Instance()->isLoadingLevel);
    EXPECT_FALSE(LevelManager::Instance()->isSavedGame()) << "a refused resume must not stay requested";
    EXPECT_TRUE(DialogShown()) << "the player may try again";
    EXPECT_EQ(Stored(Key::SavedGame), "True") << "the record is kept for that";
}

}  // namespace
