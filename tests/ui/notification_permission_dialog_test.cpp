/*
 * Drives the notification permission dialog with real clicks and checks what the caller, the scene
 * and the settings file see afterwards. `Ask` sends a request and plays a frame so that the dialog
 * can appear, then `FindButton` looks up the button to click. The answer comes back through a
 * callback into `answers` and `granted`, while the service keeps the decision in a file in the
 * test's folder.
 */
#include "ui/notification_permission_dialog.h"

#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "support/temp_dir.h"
#include "support/ui_fixture.h"

namespace {

class NotificationPermissionDialogTest : public testing_support::UITest {
protected:
    NotificationPermissionDialogTest() {
        service = &E().AddSystem<eng::DesktopNotifications>(dir.path() + "/notifications.json");
        InstallNotificationPermissionDialog(E());
    }
    // Returns null both when no dialog is open and when it lacks the button, so the tests assert
    // the result before using it.
    eng::Object* FindButton(const char* name) {
        eng::Object* dialog = E().Find("NotificationPermissionDialog");
        if (!dialog) return nullptr;
        for (auto* b : dialog->GetComponentsInChildren<eng::Button>())
            if (b->gameObject().name() == name) return &b->gameObject();
        return nullptr;
    }
    void Ask() {
        service->RequestPermission([this](bool g) {
            // Counts calls, so a lost or doubled answer shows up as well as a wrong one.
            ++answers;
            granted = g;
        });
        Frame();
    }

    testing_support::TempDir dir;
    eng::DesktopNotifications* service = nullptr;
    int answers = 0;
    bool granted = false;
};

TEST_F(NotificationPermissionDialogTest, AllowIsRememberedAndNotAskedAgain) {
    Ask();
    eng::Object* allow = FindButton("Allow");
    ASSERT_TRUE(allow);
    EXPECT_EQ(answers, 0);
    Click(eng::EnsureRect(*allow).worldRect().center());
    Frames(2);
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(granted);
    EXPECT_FALSE(E().Find("NotificationPermissionDialog"));

    Ask();
    // The second request is answered from the remembered choice, without a dialog.
    EXPECT_EQ(answers, 2);
    EXPECT_TRUE(granted);
    EXPECT_FALSE(E().Find("NotificationPermissionDialog"));
    // A second service built on the same file proves that the choice was saved and not just held
    // in memory.
    EXPECT_EQ(eng::DesktopNotifications(dir.path() + "/notifications.json").permission(),
              eng::NotificationPermission::Granted);
}

TEST_F(NotificationPermissionDialogTest, DontAllowIsRememberedAndAClosedDialogAsksAgain) {
    Ask();
    ASSERT_TRUE(FindButton("DontAllow"));
    E().Destroy(*E().Find("NotificationPermissionDialog"));  // gone with its scene, unanswered
    Frame();
    // The waiting caller still gets its one answer, a refusal, but nothing is remembered, so the
    // next request opens the dialog again.
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(granted);
    EXPECT_EQ(service->permission(), eng::NotificationPermission::NotDetermined);

    Ask();
    eng::Object* dontAllow = FindButton("DontAllow");
    ASSERT_TRUE(dontAllow);
    Click(eng::EnsureRect(*dontAllow).worldRect().center());
    Frames(2);
    EXPECT_EQ(answers, 2);
    EXPECT_FALSE(granted);
    EXPECT_EQ(service->permission(), eng::NotificationPermission::Denied);
}

}  // namespace
