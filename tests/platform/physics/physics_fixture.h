/*
 * Puts named objects with one collider each into the engine under test, and turns the contact
 * calls a behaviour receives into strings a test can count. A collider from Box is static until
 * the test adds a Rigidbody, while Ball adds one unless told not to. The usual course is to build
 * the objects, add a recorder to one of them, run Steps and then read what was recorded.
 */
#pragma once
// A real Bullet world behind a fresh engine, with builders for the usual shapes and
// a behaviour that records every contact call it gets.
#include <string>
#include <vector>

#include "platform/core/layers.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "run/game_layers.h"
#include "support/engine_fixture.h"

namespace testing_support {

// Records contact calls as "<Kind><Phase>:<other object's name>".
struct ContactRecorder : eng::Behaviour {
    std::vector<std::string> calls;
    // Trigger calls add nothing here, so an index into `calls` does not fit this list once a
    // trigger has been recorded.
    std::vector<eng::Collision> collisions;
    void OnCollisionEnter(const eng::Collision& c) override { Record("CollisionEnter", c); }
    void OnCollisionStay(const eng::Collision& c) override { Record("CollisionStay", c); }
    void OnCollisionExit(const eng::Collision& c) override { Record("CollisionExit", c); }
    void OnTriggerEnter(eng::Collider& c) override { calls.push_back("TriggerEnter:" + c.gameObject().name()); }
    void OnTriggerStay(eng::Collider& c) override { calls.push_back("TriggerStay:" + c.gameObject().name()); }
    void OnTriggerExit(eng::Collider& c) override { calls.push_back("TriggerExit:" + c.gameObject().name()); }
    // Compares the whole string, so the kind, the phase and the other object's name must all
    // match.
    int Count(const std::string& call) const {
        int n = 0;
        for (auto& c : calls) n += c == call;
        return n;
    }

private:
    void Record(const char* what, const eng::Collision& c) {
        // A collision without another object is still recorded, with "?" as its name.
        calls.push_back(std::string(what) + ":" + (c.gameObject ? c.gameObject->name() : "?"));
        collisions.push_back(c);
    }
};

class PhysicsTest : public EngineTest {
protected:
    eng::PhysicsWorld& World() { return eng::PhysicsWorld::Of(E()); }

    eng::Object& Box(const std::string& name, eng::Vector3 pos, eng::Vector3 size, int layer = eng::Layer::Default) {
        eng::Object& o = E().CreateObject(name);
        o.SetLayer(layer);
        o.transform().SetPosition(pos);
        o.AddComponent<eng::BoxCollider>().SetSize(size);
        return o;
    }
    // The top face is at y 0.
    eng::Object& Ground() { return Box("Ground", {0, -0.5f, 0}, {50, 1, 50}, GameLayer::Ground); }
    eng::Object& Ball(const std::string& name, eng::Vector3 pos, float radius = 0.5f, bool body = true) {
        eng::Object& o = E().CreateObject(name);
        o.transform().SetPosition(pos);
        o.AddComponent<eng::SphereCollider>().SetRadius(radius);
        if (body) o.AddComponent<eng::Rigidbody>();
        return o;
    }
    // Fixed steps: at 50 frames per second each frame is exactly one step.
    void Steps(int n) { Frames(n, 0.02f); }
};

}  // namespace testing_support
