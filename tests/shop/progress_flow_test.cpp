// Progress between runs through the game's own scenes: the menu's shop buys a
// permanent upgrade and a hat, and the next run starts with the raised value (in
// the event log) and the hero wears the hat.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <sstream>
#include <string>

#include "app/game_app.h"
#include "levels/level_loader.h"
#include "levels/level_manager.h"
#include "levels/scene_index.h"
#include "platform/core/object.h"
#include "platform/core/settings.h"
#include "platform/input/input_system.h"
#include "platform/render/visual.h"
#include "platform/ui/rect_transform.h"
#include "player/player_controller.h"
#include "platform/presentation/animator.h"
#include "run/game_event_log.h"
#include "run/run_tuning.h"
#include "run/state_manager.h"
#include "shop/outfit_catalogue.h"
#include "shop/shop_screen.h"
#include "support/game_fixture.h"
#include "support/net_support.h"
#include "ui/toast_system.h"
#include "support/temp_dir.h"
#include "upgrades/upgrade_manager.h"

namespace {

using Key = StorageCommonKeyType;

class ProgressFlowTest : public testing_support::GameTest {
protected:
    ProgressFlowTest() {
        eng::Settings::Global().Set("data_dir", dir.path());
        Boot();
        GameEventLog::OpenStream(events);
    }
    ~ProgressFlowTest() override { GameEventLog::Close(); }
    // Toasts over the element take the pointer first: they are let go by first, as a
    // player would wait for them.
    void Click(const std::string& name) {
        UntilServed([] { return ToastSystem::Current() && ToastSystem::Current()->toastQueue.empty(); }, 6.0);
        EngineTest::Click(name);
    }
    void Store(Key k, int v) { StorageService::Instance()->GetData(k)->Write(v); }
    int StoredInt(Key k) {
        return Vantorel::CommonTools::StringExtensions::ToInt(StorageService::Instance()->GetData(k)->Read());
    }
    nlohmann::json LastEvent(const std::string& name) {
        nlohmann::json found;
        std::istringstream in(events->str());
        for (std::string l; std::getline(in, l);)
            if (auto j = nlohmann::json::parse(l); j["event"] == name) found = j;
        return found;
    }

    testing_support::TempDir dir;
    std::shared_ptr<std::ostringstream> events = std::make_shared<std::ostringstream>();
};

TEST_F(ProgressFlowTest, AnUpgradeAndAHatBoughtInTheMenuShowInTheNextRun) {
    ASSERT_TRUE(UntilServed([&] { return E().activeSceneIndex() == kMenuScene; }));
    LevelManager* levels = LevelManager::Instance();
    ASSERT_TRUE(UntilServed([&] { return !levels->isCovered(); }));
    // The day's gems came with the menu.
    ASSERT_TRUE(UntilServed([&] { return StoredInt(Key::Currency) == 2000; }));

    // Health: its first level costs one watched ad, its second 250 gems.
    Store(Key::RewardAd, 1);
    ASSERT_TRUE(OpenShop(ShopUiManager::Panel::Upgrades));
    Click("Upgrade0");
    Click("Upgrade0");
    EXPECT_EQ(StoredInt(Key::RewardAd), 0);
    EXPECT_EQ(StoredInt(Key::Currency), 1750);
    EXPECT_EQ(UpgradeManager::Instance()->GetRegister(0)->currentLevel, 2);

    const OutfitCatalogue outfits = OutfitCatalogue::Load();
    int cap = -1;
    for (const auto& i : outfits.items)
        if (i.placement == OutfitItemPlacement::Hat && !i.isDefaultItem && i.price <= 1750 &&
            i.UsedCurrency == UsedCurrencyType::MainGameCurrency) {
            cap = i.id;
            break;
        }
    ASSERT_GE(cap, 0);
    Click("CommonSkinsButton");
    Click("ShopItem" + std::to_string(cap));
    Click("ShopCloseButton");

    Click("PlayButton");
    Click("BackpackPlayButton");  // every level starts from the backpack
    ASSERT_TRUE(UntilServed([&] { return E().activeSceneIndex() == kLevelScene && StateManager::Instance(); }));
    Frames(2);
    const float hp = RunTuning::Load().Value("MaxHP");
    const nlohmann::json values = LastEvent("run_values");
    ASSERT_FALSE(values.is_null()) << events->str();
    EXPECT_FLOAT_EQ(values["max_hp"].get<float>(), hp * 1.1f * 1.1f);
    EXPECT_FLOAT_EQ(StateManager::Instance()->MaxHP.Get(), hp * 1.1f * 1.1f);

    // The hero wears the hat bought, not the default one.
    PlayerController* hero = PlayerController::Instance();
    ASSERT_NE(hero, nullptr);
    eng::Transform* body = &hero->myAnimator->gameObject().transform();
    EXPECT_TRUE(body->Find("Outfit/Outfit" + std::to_string(cap))->gameObject().activeInHierarchy());
    int defaultHat = -1;
    for (const auto& i : outfits.items)
        if (i.placement == OutfitItemPlacement::Hat && i.isDefaultItem) defaultHat = i.id;
    EXPECT_FALSE(body->Find("Outfit/Outfit" + std::to_string(defaultHat))->gameObject().activeInHierarchy());
}

}  // namespace
