#pragma once
// The whole game as a launch builds it, over a stand-in of the time and IP-trace
// services on 127.0.0.1 (the 20th of July 2026, 9:00 Pacific), with a fresh
// preference store and none of the last test's single instances. Boot() registers
// the scenes and loads the start-up scene; a test may store first.
#include <functional>

#include "app/game_app.h"
#include "levels/level_loader.h"
#include "levels/level_manager.h"
#include "levels/scene_index.h"
#include "persistence/storage_fixture.h"
#include "platform/core/date_time.h"
#include "platform/core/settings.h"
#include "platform/net/http_server.h"
#include "run/saved_game_service.h"
#include "run/state_manager.h"
#include "services/time_manager.h"
#include "services/time_service_stand_in.h"
#include "support/net_support.h"

namespace testing_support {

class GameTest : public StorageTest {
protected:
    GameTest() {
        TimeServiceStandIn(eng::DateTime{2026, 7, 20, 9, 0, 0}).Install(server);
        server.Start();
        eng::Settings::Global().Set("net.reachability", "online");
        eng::Settings::Global().Set("net.time_host", server.baseUrl());
        eng::Settings::Global().Set("net.trace_hosts", server.baseUrl());
    }
    ~GameTest() override { engine.reset(); }

    void Boot() {
        app::RegisterScenes(E());
        E().LoadSceneNow(kStartupScene);
    }

    // Frames until `done` holds, at most `seconds` of game time, each a millisecond
    // apart on the wall clock so the stand-in's answers come in between.
    bool UntilServed(const std::function<bool()>& done, double seconds = 3.0) {
        const double end = E().time().unscaledTime + seconds;
        RunUntil(E(), [&] { return done() || E().time().unscaledTime > end; }, kFrame);
        return done();
    }

    // Frames until the scene's time manager has the stand-in's trusted time.
    bool UntilTrustedTime() {
        return RunUntil(
            E(),
            [&] {
                TimeManager* tm = E().FindObjectOfType<TimeManager>();
                return tm && tm->GetTime().has_value();
            },
            kFrame);
    }

    eng::HttpServer server;
};

}  // namespace testing_support
