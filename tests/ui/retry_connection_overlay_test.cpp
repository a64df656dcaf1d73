/*
 * Checks the offline overlay against a local HTTP server that plays the connection check's trace
 * host. The `online` flag switches the server's reply: the overlay must appear after the first
 * check and go away after a click on Retry.
 */
#include "ui/retry_connection_overlay.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/core/settings.h"
#include "platform/ui/button.h"
#include "services/internet_utils.h"
#include "support/net_support.h"
#include "support/ui_fixture.h"

namespace {

class RetryConnectionOverlayTest : public testing_support::UITest {
protected:
    // The settings are shared by the whole process; left in place, they would send later tests to
    // this server's address.
    ~RetryConnectionOverlayTest() override { eng::Settings::Global().Clear(); }
    eng::HttpServer server;
    // Atomic because the request handler may run on another thread than the test.
    std::atomic<bool> online{false};
    std::atomic<int> asked{0};
};

TEST_F(RetryConnectionOverlayTest, ShownWhileOfflineAndRetryHidesItOnceTheConnectionIsBack) {
    server.Get("/cdn-cgi/trace", [this](const eng::HttpServerRequest&) {
        ++asked;
        // Both replies have status 200; only the `ip=` text tells online from offline.
        return eng::HttpServerReply{200, "text/plain", online ? "ip=203.0.113.7" : "loc=US"};
    });
    server.Start();
    eng::Settings::Global().Set("net.reachability", "online");
    eng::Settings::Global().Set("net.trace_hosts", server.baseUrl());

    eng::Object& utilsObject = InternetUtils::Create(E());
    auto* utils = utilsObject.GetComponent<InternetUtils>();
    eng::WeakRef<eng::Object> overlay = utils->RetryConnectionUI;
    ASSERT_TRUE(overlay);
    EXPECT_FALSE(overlay->activeSelf());
    Frame();
    ASSERT_TRUE(testing_support::RunUntil(E(), [&] { return overlay->activeSelf(); }));

    online = true;
    eng::Object* retry = nullptr;
    for (eng::Transform* child : overlay->transform().children())
        if (child->gameObject().name() == "Retry") retry = &child->gameObject();
    ASSERT_TRUE(retry && retry->GetComponent<eng::Button>());
    Frame();  // lay the overlay out on the screen
    Click(eng::EnsureRect(*retry).worldRect().center());
    ASSERT_TRUE(testing_support::RunUntil(E(), [&] { return !overlay->activeSelf(); }));
    // One request from the first check and one from the click, with no polling in between.
    EXPECT_EQ(asked, 2);
}

}  // namespace
