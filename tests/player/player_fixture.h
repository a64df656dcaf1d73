#pragma once
// A real Bullet world and the real object pool, with builders for what the hero's
// tests need: enemies (the real Enemy, standing still) and chests from the pool,
// hands with a gun, and gun levels made in code.
#include <memory>
#include <string>
#include <vector>

#include "enemies/enemy.h"
#include "enemies/object_pool.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/presentation/animator.h"
#include "platform/presentation/particle_effect.h"
#include "player/aim.h"
#include "player/bullet.h"
#include "player/gun.h"
#include "player/gun_data.h"
#include "player/head_look.h"
#include "run/game_layers.h"
#include "run/run_neighbours.h"
#include "support/engine_fixture.h"

namespace player_testing {

// Counts how often a pooled effect was taken out of the pool (the first activation
// is its creation, before the pool parks it).
struct EffectProbe : eng::Behaviour {
    int shown = -1;
    void OnEnable() override { ++shown; }
};

class PlayerTest : public testing_support::EngineTest {
protected:
    PlayerTest() {
        eng::PhysicsWorld::Of(E());
        eng::Object& p = E().CreateObject("ObjectPool");
        pool = &p.AddComponent<ObjectPool>();
        pool->PoolObjectsReg.push_back(EnemyRegistration("Target", "Enemy", 100.0f));
        pool->PoolObjectsReg.push_back(EnemyRegistration("Chest", "Chest", 30.0f));
        pool->PoolObjectsReg.push_back(EffectRegistration("Spark"));
        pool->PoolObjectsReg.push_back(EffectRegistration("Blood"));
        pool->PoolObjectsReg.push_back(EffectRegistration("Blast"));
        pool->PoolObjectsReg.push_back(EffectRegistration("Hit"));  // an enemy's death
        pool->PoolObjectsReg.push_back(BulletRegistration("Shot", false));
        pool->PoolObjectsReg.push_back(BulletRegistration("Boom", true));
        // Let the pool start; no advance clones are asked for.
        Frame();
    }

    // An enemy standing at `at` (its collider's centre), tagged `tag`, of `health`.
    eng::Object& SpawnEnemy(eng::Vector3 at, const std::string& id = "Target") {
        return pool->GetPoolObject(id, at, eng::Quaternion::identity());
    }
    static Enemy& EnemyOf(eng::Object& o) { return *o.GetComponent<Enemy>(); }

    // How many clones of the id are out of the pool now.
    int OutOfPool(const std::string& id) const {
        int n = 0;
        for (const PoolObject& e : pool->Pooled()) n += e.ObjectId == id && e.isAllocated;
        return n;
    }
    int Shown(const std::string& effectId) const {
        int n = 0;
        for (const PoolObject& e : pool->Pooled())
            if (e.ObjectId == effectId && e.Object) n += e.Object->GetComponent<EffectProbe>()->shown;
        return n;
    }

    // A hand at `at` facing +z with its aim and gun (level given by the test).
    struct Hand {
        eng::Object* object;
        Aim* aim;
        Gun* gun;
        eng::AimConstraint* arm;
        eng::Animator* animator;
    };
    Hand MakeHand(eng::Vector3 at, Aim::HandDirection side = Aim::HandDirection::Right) {
        eng::Object& o = E().CreateObject("Hand");
        o.transform().SetPosition(at);
        Hand h;
        h.object = &o;
        h.animator = &o.AddComponent<eng::Animator>();
        h.arm = &o.AddComponent<eng::AimConstraint>();
        h.aim = &o.AddComponent<Aim>();
        h.aim->handDirection = side;
        h.aim->anim = h.animator;
        h.aim->armConstraint = h.arm;
        h.aim->aimRangeLimit = {180.0f, -180.0f};
        h.aim->range = 10.0f;
        h.gun = &o.AddComponent<Gun>();
        h.gun->aim = h.aim;
        return h;
    }

    static GunLevelRef Level(float rate, std::vector<float> angles = {0.0f}, std::string bullet = "Shot",
                             float damage = 10.0f, float range = 20.0f, float speed = 30.0f) {
        auto l = std::make_shared<GunLevelDataObject>();
        l->name = "Test";
        l->gunName = "TestGun";
        l->FireRateFrequency = rate;
        l->Damage = damage;
        l->Range = range;
        l->BulletSpeed = speed;
        l->BulletPoolObjId = std::move(bullet);
        l->SoundTrackName = "PistolShot";
        for (float a : angles) {
            FireDirection d;
            d.Angle = a;
            l->FireDirections.push_back(d);
        }
        return l;
    }

    ObjectPool* pool = nullptr;

private:
    static PoolObject EnemyRegistration(const std::string& id, const std::string& tag, float health) {
        PoolObject reg;
        reg.ObjectId = id;
        reg.Template = {id, [tag, health](eng::Object& root) {
                            root.SetTag(tag);
                            root.SetLayer(GameLayer::Enemy);
                            root.AddComponent<eng::SphereCollider>().SetRadius(0.5f);
                            auto& rb = root.AddComponent<eng::Rigidbody>();
                            rb.SetIsKinematic(true);
                            auto& e = root.AddComponent<Enemy>();
                            e.health = health;
                            e.followPlayer = false;
                            e.DropCoin = false;
                        }};
        return reg;
    }
    static PoolObject EffectRegistration(const std::string& id) {
        PoolObject reg;
        reg.ObjectId = id;
        reg.Template = {id, [](eng::Object& root) { root.AddComponent<EffectProbe>(); }};
        return reg;
    }
    static PoolObject BulletRegistration(const std::string& id, bool explosive) {
        PoolObject reg;
        reg.ObjectId = id;
        reg.Template = {id, [explosive](eng::Object& root) {
                            root.SetLayer(GameLayer::Projectile);
                            auto& b = root.AddComponent<Bullet>();
                            b.hitEffect = explosive ? "Blast" : "Spark";
                            b.hitEffectBlood = "Blood";
                            b.effectLayers = GameLayer::Names.Mask({"Default", "Obstacle", "Enemy", "Prop"});
                            b.explosive = explosive;
                            b.explosionRadius = 2.0f;
                            b.trail = {"Trail", [](eng::Object& t) { t.AddComponent<eng::Trail>(); }};
                        }};
        return reg;
    }
};

}  // namespace player_testing
