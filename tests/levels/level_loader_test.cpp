// The level loader in a level scene with a real run, a real spawner and small maps:
// the stored level's map, waves, run values, enemy kinds and boss handed on; a
// stored number outside the levels; the endless run's map 3, its random maps and
// its wave table played past its end.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "enemies/enemy_spawner.h"
#include "levels/level_data.h"
#include "levels/level_loader.h"
#include "persistence/storage_fixture.h"
#include "platform/core/object.h"
#include "platform/physics/physics_world.h"
#include "run/game_event_log.h"
#include "run/state_manager.h"

namespace {

Levels Level(const std::string& id, int map, std::vector<Wave> waves, const std::string& boss) {
    Levels l;
    l.id = id;
    l.mapId = map;
    l.waves = std::move(waves);
    l.boss = boss;
    l.enemyRegistry = {{"walker_" + id, 2.0f}, {"runner_" + id, 1.0f}};
    return l;
}

class LevelLoaderTest : public testing_support::StorageTest {
protected:
    LevelLoaderTest() {
        eng::PhysicsWorld::Of(E());
        StorageService::Create(E());
        events_ = std::make_shared<std::ostringstream>();
        GameEventLog::OpenStream(events_);

        content.levels.levels = {Level("one", 0, {{10, 1.0f}, {0, 1.0f}}, "boss_one"),
                                 Level("two", 2, {{20, 0.5f}, {30, 0.4f}, {0, 0.4f}}, "boss_two"),
                                 Level("three", 1, {{5, 2.0f}, {0, 2.0f}}, "boss_three")};
        content.levels.levels[1].HP = 80.0f;
        content.levels.levels[1].Shield = 12.0f;
        content.levels.levels[1].CurrentLevel = 2;
        content.levels.levels[1].LevelProgressGainInPercent = 15.0f;
        content.levels.levels[1].LevelProgressDifficulty = 1.5f;
        content.levels.levels[1].RewardGemAmounts = 9;
        content.levels.endlessLevel = Level("endless", 0, {{3, 1.0f}, {4, 0.5f}}, "");
        for (int i = 0; i < 5; ++i) {
            LevelMap m;
            m.id = "map" + std::to_string(i);
            m.playerStart = {static_cast<float>(i), 0.0f, -static_cast<float>(i)};
            content.maps.push_back(m);
        }
        for (const char* id : {"boss_one", "boss_two", "boss_three"})
            bosses[id] = eng::Template{std::string("Boss ") + id, [](eng::Object&) {}};
    }
    ~LevelLoaderTest() override {
        GameEventLog::Close();
        engine.reset();
    }

    // The level scene's order: the hero and the spawner, the run, then the loader.
    void BuildScene(int storedLevel, bool endless) {
        StorageService::Instance()->GetData(StorageCommonKeyType::LevelNumber)->Write(storedLevel);
        StorageService::Instance()->GetData(StorageCommonKeyType::EndlessMode)->Write(endless);
        E().Build([&] {
            hero = &E().CreateObject("Hero");
            hero->SetTag("Player");
            hero->transform().SetPosition({50, 0, 50});
            spawner = &E().CreateObject("EnemySpawner").AddComponent<EnemySpawner>();
            run = &E().CreateObject("StateManager").AddComponent<StateManager>();
            loader = &LevelLoader::Create(E(), content);
            loader->findBossTemplate = [this](const std::string& id) -> const eng::Template* {
                auto it = bosses.find(id);
                return it == bosses.end() ? nullptr : &it->second;
            };
        });
    }
    // Which maps are shown, and which are still in the scene.
    std::vector<int> ShownMaps() const {
        std::vector<int> shown;
        for (size_t i = 0; i < loader->maps.size(); ++i)
            if (eng::Object* m = loader->maps[i].get(); m && m->activeInHierarchy() && !m->isPendingRemoval())
                shown.push_back(static_cast<int>(i));
        return shown;
    }
    int MapsInScene() const {
        int n = 0;
        for (const auto& m : loader->maps) n += m.get() != nullptr;
        return n;
    }
    std::string Events() const { return events_->str(); }

    LevelSceneContent content;
    std::map<std::string, eng::Template> bosses;
    eng::Object* hero = nullptr;
    EnemySpawner* spawner = nullptr;
    StateManager* run = nullptr;
    LevelLoader* loader = nullptr;

private:
    std::shared_ptr<std::ostringstream> events_;
};

TEST_F(LevelLoaderTest, HandsTheStoredLevelsMapWavesValuesKindsAndBossOn) {
    BuildScene(2, false);
    // Everything is in place before the run's start, which reads the wave table.
    ASSERT_EQ(run->Waves.size(), 3u);
    EXPECT_EQ(run->Waves[1].Time, 30);
    EXPECT_FLOAT_EQ(run->Waves[1].SpawnRate, 0.4f);
    EXPECT_FLOAT_EQ(run->HP, 80.0f);
    EXPECT_FLOAT_EQ(run->Shield, 12.0f);
    EXPECT_EQ(run->CurrentLevel, 2);
    EXPECT_FLOAT_EQ(run->LevelProgressGainInPercent, 15.0f);
    EXPECT_FLOAT_EQ(run->LevelProgressDifficulty, 1.5f);
    EXPECT_EQ(run->RewardGemAmounts, 9);
    ASSERT_EQ(spawner->enemyRegistry.size(), 2u);
    EXPECT_EQ(spawner->enemyRegistry[0].poolObjectId, "walker_two");
    EXPECT_EQ(spawner->bossEnemy.name, "Boss boss_two");
    EXPECT_EQ(loader->levelNumber(), 2);
    EXPECT_EQ(loader->currentMap(), 2);
    EXPECT_EQ(hero->transform().position(), content.maps[2].playerStart);
    EXPECT_NE(Events().find(R"("event":"level_loaded")"), std::string::npos);
    EXPECT_NE(Events().find(R"("level":2,"map":2,"endless":false)"), std::string::npos) << Events();

    // A daily level keeps only its own map.
    Frame();
    EXPECT_EQ(ShownMaps(), std::vector<int>{2});
    EXPECT_EQ(MapsInScene(), 1);
    EXPECT_EQ(run->CurrentWave, 0);  // the run started on the handed table
}

class StoredNumberTest : public LevelLoaderTest, public testing::WithParamInterface<int> {};

TEST_P(StoredNumberTest, OutsideTheLevelsPlaysTheNearestLevel) {
    const int stored = GetParam();
    BuildScene(stored, false);
    const int expected = stored > 3 ? 3 : 1;
    EXPECT_EQ(loader->levelNumber(), expected);
    EXPECT_EQ(run->Waves.size(), content.levels.levels[static_cast<size_t>(expected - 1)].waves.size());
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "there is no level " + std::to_string(stored)));
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredNumberTest, testing::Values(0, 7, -3), [](const auto& param) {
    return param.param < 0 ? "Negative" : (param.param == 0 ? "Zero" : "PastTheLast");
});

TEST_F(LevelLoaderTest, ABossWithoutATemplateIsReportedAndTheLevelStillLoads) {
    bosses.erase("boss_one");
    BuildScene(1, false);
    EXPECT_EQ(run->Waves.size(), 2u);
    EXPECT_EQ(spawner->bossEnemy.build, nullptr);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "names the boss \"boss_one\", which has no template"));
}

TEST_F(LevelLoaderTest, TheEndlessRunStartsOnMapThreeAndShowsARandomMapEveryWave) {
    BuildScene(2, true);
    EXPECT_TRUE(run->endlessMode);
    EXPECT_EQ(loader->currentMap(), 3);
    EXPECT_EQ(ShownMaps(), std::vector<int>{3});
    EXPECT_EQ(run->Waves.size(), 2u);
    EXPECT_EQ(spawner->bossEnemy.build, nullptr);  // the endless level has no boss
    EXPECT_NE(Events().find(R"("map":3,"endless":true)"), std::string::npos) << Events();

    // The run's start is its first wave: a random map from then on, always exactly
    // one shown, every map kept for later, the hero at the shown map's start.
    Frame();
    EXPECT_EQ(MapsInScene(), 5);
    std::set<int> seen;
    for (int wave = 0; wave < 40; ++wave) {
        if (wave > 0) run->StartWave();
        const std::vector<int> shown = ShownMaps();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], loader->currentMap());
        EXPECT_EQ(hero->transform().position(), content.maps[static_cast<size_t>(shown[0])].playerStart);
        seen.insert(shown[0]);
    }
    EXPECT_EQ(seen.size(), 5u);
    // Forty waves on a table of two: the last wave repeats, nothing past it is read.
    EXPECT_EQ(run->CurrentWave, 39);
    EXPECT_EQ(run->CurrentWaveData().Time, 4);
    EXPECT_EQ(run->CurrentWaveTimer, 4);
}

}  // namespace
