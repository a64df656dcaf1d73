/*
 * Small helpers for combat code: playing a sound, placing a pooled effect, finding the hero or the
 * camera, and tossing out an item. The sound, effect and hero helpers look up their shared
 * instance on each call and tolerate its absence, so callers need no setup but must expect null
 * from those returning a pointer. DropItem and MainCameraObject instead rely on a current engine.
 */
#include "enemies/combat_helpers.h"

#include <exception>

#include "audio/sfx_service.h"
#include "enemies/object_pool.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/camera.h"
#include "player/player_controller.h"

namespace combat {

void PlaySound(const std::string& name) {
    if (SFXService* sfx = SFXService::Instance()) sfx->Play(name);
}

eng::Object* SpawnEffect(std::string_view id, eng::Vector3 position, eng::Quaternion rotation, std::string_view who) {
    ObjectPool* pool = ObjectPool::Instance();
    if (!pool) {
        eng::Log::Errorf("'{}': no object pool in the scene for the effect '{}'", who, id);
        return nullptr;
    }
    // A standard exception from the pool becomes a log line and null, so a failed effect does not
    // cut short the caller's own work.
    try {
        return &pool->GetPoolObject(id, position, rotation);
    } catch (const std::exception& e) {
        eng::Log::Errorf("'{}': {}", who, e.what());
        return nullptr;
    }
}

eng::Object* Hero() {
    if (PlayerController* hero = PlayerController::Instance()) return &hero->gameObject();
    // Scenes without the hero's controller (test scenes, benchmarks) mark a stand-in.
    eng::Engine* engine = eng::Engine::CurrentOrNull();
    return engine ? engine->FindWithTag("Player") : nullptr;
}

eng::Object& DropItem(const eng::Template& item, eng::Vector3 position, eng::Vector3 forward) {
    eng::Object& drop = eng::Engine::Current().Instantiate(item, position + eng::Vector3::up(),
                                                            eng::Quaternion::identity());
    // An item without a rigidbody is still created, one unit above the position, but gets no toss.
    if (auto* body = drop.GetComponent<eng::Rigidbody>()) {
        // Zero or negative, so the push leans away from `forward`: with u = -0.6 and forward (0,
        // 0, 1) the impulse is (0, 5, -3).
        const float u = eng::Random::Range(-0.6f, 0.0f);
        body->AddForce((eng::Vector3::up() + forward * u) * 5.0f, eng::ForceMode::Impulse);
        body->AddTorque(eng::Vector3::up() * eng::Random::Range(1.0f, 2.0f), eng::ForceMode::Impulse);
    }
    return drop;
}

eng::Object* MainCameraObject() {
    // Camera::main() walks the tagged objects; every enemy asks each frame.
    struct CameraCache {
        eng::WeakRef<eng::Object> camera;
        // No real frame has this number, so the first call always does the lookup.
        long long frame = -1;
    };
    eng::Engine& engine = eng::Engine::Current();
    CameraCache& cache = engine.Owned<CameraCache>();
    // One lookup serves the whole frame, unless the cached camera disappears within it.
    if (cache.frame != engine.time().frameCount || cache.camera.IsGone()) {
        eng::Camera* cam = eng::Camera::main();
        cache.camera = cam ? &cam->gameObject() : nullptr;
        cache.frame = engine.time().frameCount;
    }
    return cache.camera.get();
}

}  // namespace combat
