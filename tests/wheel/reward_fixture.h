#pragma once
// The menu's reward screens over the game's real storage table (encrypted entries
// included), a scene UI whose toasts outlive the test (so the queue records every
// push), and a TimeManager whose trusted time the test sets (it never asks the net).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/reward_screens.h"
#include "persistence/storage_fixture.h"
#include "persistence/string_extensions.h"
#include "platform/core/object.h"
#include "platform/input/input_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "services/time_manager.h"
#include "support/scripted_ads.h"
#include "support/toast_texts.h"
#include "ui/scene_ui.h"
#include "ui/toast.h"
#include "ui/toast_item.h"
#include "ui/toast_system.h"

namespace testing_support {

class RewardScreensTest : public StorageTest {
protected:
    RewardScreensTest() {
        input = &InstallPortraitScreen(E());
        E().Build([&] {
            storage = &E().CreateObject("StorageService").AddComponent<StorageService>();
            storage->SetEntries(StorageService::LoadData(StorageService::DefaultDataFile()));
        });
        E().Build([&] {
            time = &E().CreateObject("TimeManager").AddComponent<TimeManager>();
            time->SetEnabled(false);  // no update of its own: the test gives the time
        });
        ui = BuildSceneUI(E(), 1e6f);
        Frame();
    }

    // The trusted Pacific time ("2024-07-03T23:59:00"), or none (offline).
    void SetTime(std::optional<std::string> dateTime) {
        time->isUpdatedAtLeastOnce = true;
        if (!dateTime) {
            time->CachedTime.reset();
            return;
        }
        InternetTime t;
        t.dateTime = *dateTime;
        time->CachedTime = t;
    }

    void Put(StorageCommonKeyType k, const std::string& text) { storage->GetData(k)->Write(std::string_view(text)); }
    void Put(StorageCommonKeyType k, int v) { storage->GetData(k)->Write(v); }
    std::string Stored(StorageCommonKeyType k) { return storage->GetData(k)->Read(); }
    int StoredInt(StorageCommonKeyType k) { return Vantorel::CommonTools::StringExtensions::ToInt(Stored(k)); }

    std::vector<std::string> Toasts() const { return ToastTexts(ui.toasts); }
    std::string LastToast() const { return LastToastText(ui.toasts); }

    StorageService* storage = nullptr;
    TimeManager* time = nullptr;
    SceneUI ui;
    eng::InputSystem* input = nullptr;
};

}  // namespace testing_support
