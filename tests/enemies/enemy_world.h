#pragma once
// A level-like world for the enemies' tests: a real physics world with the enemies'
// collision matrix, the real object pool, a running StateManager, a hero stand-in
// (tagged "Player" at the origin), and helpers to register and place kinds built by
// the game's own template builder.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "enemies/enemy.h"
#include "enemies/enemy_content.h"
#include "enemies/enemy_physics.h"
#include "enemies/enemy_templates.h"
#include "enemies/object_pool.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "run/game_event_log.h"
#include "run/game_layers.h"
#include "run/state_manager.h"
#include "support/engine_fixture.h"

namespace testing_support {

class EnemyWorldTest : public EngineTest {
protected:
    EnemyWorldTest() {
        ConfigureEnemyPhysics(E());
        pool = &E().CreateObject("ObjectPool").AddComponent<ObjectPool>();
        hero = &E().CreateObject("Hero");
        hero->SetTag("Player");
        hero->SetLayer(GameLayer::Player);
        auto& body = hero->AddComponent<eng::Rigidbody>();
        body.SetIsKinematic(true);
        auto& capsule = hero->AddComponent<eng::CapsuleCollider>();
        capsule.SetRadius(0.4f);
        capsule.SetHeight(1.8f);
        capsule.SetCenter({0, 0.9f, 0});
        PickupKind coin;
        coin.id = "coin";
        content.pickups.push_back(coin);
        for (auto [id, time] : {std::pair{"Hit", 0.5f}, std::pair{"Explosion", 1.0f}}) {
            EffectKind fx;
            fx.id = id;
            fx.time = time;
            content.effects.push_back(fx);
        }
    }
    ~EnemyWorldTest() override { GameEventLog::Close(); }

    // A running run: the first wave starts at the StateManager's Start (next frame).
    StateManager& StartRun(std::vector<Wave> waves = {{600, 1000.0f}, {0, 0.0f}}) {
        run = &E().CreateObject("StateManager").AddComponent<StateManager>();
        run->Waves = std::move(waves);
        Frame();
        return *run;
    }

    // A melee kind that does nothing but walk (reach 0), for tests of the base.
    static EnemyKind Walker(std::string id = "walker") {
        EnemyKind k;
        k.id = std::move(id);
        k.behaviour = EnemyBehaviour::Melee;
        k.health = 100.0f;
        k.movement = {3.0f, 1.0f, 3.0f, 0.0f};
        k.coin = "coin";
        k.attackRange = 0.0f;
        return k;
    }

    // Builds every template of `content` and registers the pooled ones with the pool.
    void Register() {
        templates = std::make_unique<EnemyTemplates>(content);
        for (PoolObject& reg : templates->PoolRegistrations()) pool->PoolObjectsReg.push_back(reg);
    }
    const eng::Template& T(const std::string& id) const { return *templates->Find(id); }

    template <class K = Enemy>
    K& Place(const std::string& id, eng::Vector3 at) {
        eng::Object& o = pool->GetPoolObject(id, at, eng::Quaternion::identity());
        K* k = o.GetComponent<K>();
        EXPECT_NE(k, nullptr) << id;
        return *k;
    }

    eng::Object& Wall(eng::Vector3 centre, eng::Vector3 size) {
        eng::Object& w = E().CreateObject("Wall");
        w.SetLayer(GameLayer::Obstacle);
        w.transform().SetPosition(centre);
        w.AddComponent<eng::BoxCollider>().SetSize(size);
        return w;
    }

    // The game event log, written to memory.
    void OpenEvents() {
        events = std::make_shared<std::ostringstream>();
        GameEventLog::OpenStream(events);
    }
    int CountEvents(const std::string& fragment) const {
        int n = 0;
        std::istringstream lines(events->str());
        for (std::string line; std::getline(lines, line);)
            if (line.find(fragment) != std::string::npos) ++n;
        return n;
    }

    int CountNamed(const std::string& prefix) {
        int n = 0;
        for (eng::Object* o : E().FindGameObjectsWithTag("Coin"))
            if (!o->isPendingRemoval() && o->name().rfind(prefix, 0) == 0) ++n;
        return n;
    }

    EnemyContent content;
    std::unique_ptr<EnemyTemplates> templates;
    ObjectPool* pool = nullptr;
    eng::Object* hero = nullptr;
    StateManager* run = nullptr;
    std::shared_ptr<std::ostringstream> events;
};

}  // namespace testing_support
