/*
 * Drops balls onto a ground box in an engine without game scenes, runs it for a set time and
 * reports where each ball ended up. A LandingLog on each ball collects contacts through the
 * engine's callbacks during the run; the report reads them afterwards, next to position and speed.
 * The exit status is 0 only when every ball rests on the ground.
 */
#include "tools/physics_check.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "platform/core/engine.h"
#include "platform/core/layers.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "tools/command_line.h"
#include "run/game_layers.h"

namespace tools {

namespace {

// Counts landings and remembers the first contact of its ball.
struct LandingLog : eng::Behaviour {
    int enters = 0;
    int triggers = 0;
    float impactSpeed = 0.0f;
    void OnCollisionEnter(const eng::Collision& c) override {
        // The post-increment compares the old count, so the first contact sets the speed and later
        // bounces leave it alone.
        if (enters++ == 0) impactSpeed = c.relativeVelocity.Magnitude();
    }
    void OnTriggerEnter(eng::Collider&) override { ++triggers; }
};

}  // namespace

int RunPhysicsCheck(const PhysicsCheckOptions& options, std::ostream& out) {
    eng::Engine engine;
    eng::PhysicsWorld& world = eng::PhysicsWorld::Of(engine);
    eng::Object& ground = engine.CreateObject("Ground");
    ground.SetLayer(GameLayer::Ground);
    // A box 1 high centred at -0.5 has its top at y = 0, which the resting test below relies on.
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<eng::BoxCollider>().SetSize({40, 1, 40});
    // A trigger zone over the middle of the field, as a pickup's magnet would be.
    eng::Object& zone = engine.CreateObject("Zone");
    zone.transform().SetPosition({0, 1, 0});
    auto& zoneBox = zone.AddComponent<eng::BoxCollider>();
    // Centred at height 1, the zone reaches from 0 to 2 in height and from -2 to 2 sideways.
    zoneBox.SetSize({4, 2, 4});
    zoneBox.SetIsTrigger(true);

    std::vector<eng::Object*> balls;
    std::vector<LandingLog*> logs;
    for (int i = 0; i < options.balls; ++i) {
        eng::Object& b = engine.CreateObject("Ball" + std::to_string(i));
        // Five balls to a row, 1.5 apart, starting at -3: ball 7 gets x = 2 * 1.5 - 3 = 0 and z =
        // 1 * 1.5 - 3 = -1.5. Each one also starts 0.5 higher than the one before, so they land in
        // turn.
        float x = static_cast<float>(i % 5) * 1.5f - 3.0f, z = static_cast<float>(i / 5) * 1.5f - 3.0f;
        b.transform().SetPosition({x, 2.0f + static_cast<float>(i) * 0.5f, z});
        b.AddComponent<eng::SphereCollider>().SetRadius(0.5f);
        b.AddComponent<eng::Rigidbody>();
        logs.push_back(&b.AddComponent<LandingLog>());
        balls.push_back(&b);
    }
    engine.RunSeconds(options.seconds, 1.0f / 60.0f);

    int resting = 0;
    out << fmt::format("{} balls after {:.2f} s ({} colliders, {} touching pairs):\n", options.balls, options.seconds,
                       world.colliderCount(), world.touchingPairCount());
    for (size_t i = 0; i < balls.size(); ++i) {
        eng::Vector3 p = balls[i]->transform().position();
        eng::Vector3 v = balls[i]->GetComponent<eng::Rigidbody>()->velocity();
        // A ball of radius 0.5 lying on ground at height 0 has its centre at 0.5. The tolerances
        // allow for small leftovers of the simulation; a ball lying on top of another does not
        // count as resting.
        bool rests = std::fabs(p.y - 0.5f) < 0.05f && v.Magnitude() < 0.1f;
        resting += rests;
        out << fmt::format("  {:<7} at ({:6.2f}, {:5.2f}, {:6.2f})  speed {:5.2f}  landings {}  first impact {:5.2f} m/s  "
                           "zone entries {}  {}\n",
                           balls[i]->name(), p.x, p.y, p.z, v.Magnitude(), logs[i]->enters, logs[i]->impactSpeed,
                           logs[i]->triggers, rests ? "resting" : "moving");
    }
    eng::RaycastHit hit;
    // Ignoring triggers lets the ray pass through the zone and reach a ball or the ground beneath
    // it. From height 10, a reach of 20 is more than enough for the ground at 0.
    if (eng::Physics::Raycast({0, 10, 0}, eng::Vector3::down(), hit, 20.0f, eng::LayerMask::DefaultRaycastLayers(),
                              eng::QueryTriggerInteraction::Ignore))
        out << fmt::format("ray down the middle hits '{}' at height {:.2f}\n", hit.gameObject->name(), hit.point.y);
    return resting == options.balls ? 0 : 1;
}

CLI::App* PhysicsCommand::Add(CLI::App& cli) {
    CLI::App* cmd = cli.add_subcommand("physics", "Drop balls onto a ground box and report where they rest");
    AddWholeNumber(*cmd, "--balls", options_.balls, "Number of balls (default 5)", 1, 200);
    AddDecimal(*cmd, "--seconds", options_.seconds, "Seconds of simulated time (default 3)", 0.0, true);
    return cmd;
}

int PhysicsCommand::Run(const CommandContext&) { return RunPhysicsCheck(options_, std::cout); }

}  // namespace tools
