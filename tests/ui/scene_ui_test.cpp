#include <gtest/gtest.h>

#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "support/ui_fixture.h"
#include "ui/scene_ui.h"
#include "ui/toast_item.h"
#include "ui/toast_system.h"
#include "ui/ui_service.h"

namespace {

class SceneUITest : public testing_support::UITest {};

// Toasts pushed by any feature land on the scene's own toast canvas, above the screens.
TEST_F(SceneUITest, ASceneBuildsItsServiceAndToastsOnTopOfTheScreens) {
    E().RegisterScene(1, "Menu", [](eng::Engine& e) { BuildSceneUI(e); });
    E().LoadSceneNow(1);
    ASSERT_NE(E().FindObjectOfType<UIService>(), nullptr);
    ToastSystem* toasts = ToastSystem::Current();
    ASSERT_NE(toasts, nullptr);
    toasts->PushToast("Hello");
    Seconds(1.0);
    ToastItem& item = *toasts->toastQueue.at(0)->toastItem;
    EXPECT_EQ(item.transform().parent()->gameObject().name(), "ToastCanvas");
    // Only its close control takes clicks: the panel lets them through to what is under it.
    eng::Graphic* hit = ui->Raycast({970, 1800});
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->transform().parent(), &item.transform());
    EXPECT_EQ(ui->Raycast({540, 1760}), nullptr);
    EXPECT_EQ(ui->RootCanvases().back()->gameObject().name(), "ToastCanvas");
}

}  // namespace
