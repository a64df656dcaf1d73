/*
 * Runs a pickup on two clocks at once: a coroutine begun in Start takes away the body, plays the
 * warning and finally destroys the object, while the physics step flies it to a collector once
 * Collected has set one. Being collected does not stop the coroutine, so the flight has to finish
 * first. Arrival leads to Apply, which removes the pickup and credits its value to the run.
 */
#include "enemies/collectible.h"

#include <string>

#include "enemies/combat_helpers.h"
#include "platform/core/engine.h"
#include "platform/physics/rigidbody.h"
#include "platform/presentation/clip_animation.h"
#include "run/game_event_log.h"
#include "run/state_manager.h"

namespace {
const eng::Vector3 kCollectorOffset{0.0f, 1.0f, 0.0f};
}  // namespace

void Collectible::Collected(eng::Object& target) {
    t = &target;
    isCollected = true;
}

void Collectible::Start() { StartRoutine(LifeTime()); }

eng::Task<> Collectible::LifeTime() {
    // Each wait is the gap since the previous mark: 2 s, then 4 - 2 = 2 s, then 6 - 4 = 2 s.
    co_await eng::WaitForSeconds{kRestAfter};
    if (eng::Rigidbody* body = rb.get()) engine().Destroy(*body);
    co_await eng::WaitForSeconds{kWarnAfter - kRestAfter};
    if (eng::ClipAnimation* a = anim.get()) a->Play();
    co_await eng::WaitForSeconds{kLifeTime - kWarnAfter};
    // Still lying there, or still on its way: lost either way.
    engine().Destroy(gameObject());
}

void Collectible::FixedUpdate() {
    if (!isCollected || applied_) return;
    const eng::Object* collector = t.get();
    if (!collector) return;
    // The flight is a plain position change; a body still tumbling would pull it off course.
    if (eng::Rigidbody* body = rb.get(); body && !body->isKinematic()) body->SetIsKinematic(true);
    const float step = eng::Time::fixedDeltaTime();
    const eng::Vector3 goal = collector->transform().position() + kCollectorOffset;
    const eng::Vector3 direction = (goal - transform().position()).Normalized();
    // Speed grows before the move; half a second of flight takes it from 9 to 9 + 5 × 0.5 = 11.5.
    speed += acceleration * step;
    transform().SetPosition(transform().position() + direction * (speed * step));
    if (eng::Vector3::Distance(transform().position(), goal) < kArriveDistance) Apply();
}

void Collectible::Apply() {
    // Set first, so that a further physics step cannot credit the pickup twice.
    applied_ = true;
    engine().Destroy(gameObject());
    combat::PlaySound("Coin");
    GameEventLog::Emit("pickup_collected", {{"type", std::string(ItemTypeName(Type))}, {"value", static_cast<int>(value)}});
    StateManager* run = StateManager::Instance();
    // Without a run the pickup is still removed and logged, but credits nothing.
    if (!run) return;
    switch (Type) {
        case ItemType::Coin: run->GetCoin(value); break;
        case ItemType::Gem: run->GetGem(value); break;
        case ItemType::Shield: run->ChangeShield(static_cast<float>(value)); break;
        case ItemType::Health: run->ChangeHp(static_cast<float>(value)); break;
    }
}
