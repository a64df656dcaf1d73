/*
 * Connects the enemy templates to the running game. The templates are built and put into the
 * global registry on the first request, which AddToLevelScene makes itself if nothing has done so
 * before. It then sets up the scene's physics, pool, spawner and damage numbers.
 */
#include "enemies/enemy_scene.h"

#include "enemies/enemy_data.h"
#include "enemies/enemy_physics.h"
#include "enemies/enemy_spawner.h"
#include "enemies/hit_text_spawner.h"
#include "enemies/object_pool.h"
#include "platform/core/template_registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace EnemyScene {

const EnemyTemplates& GameTemplates() {
    // Registration is part of the initialiser, so it happens once together with the build, however
    // often this is called.
    static const EnemyTemplates templates = [] {
        EnemyTemplates t(EnemyData::Game());
        for (const eng::Template& each : t.all()) eng::TemplateRegistry::Global().Replace(each);
        return t;
    }();
    return templates;
}

EnemySpawner& AddToLevelScene(eng::Engine& engine, ObjectPool& pool, eng::Object* uiCanvas) {
    ConfigureEnemyPhysics(engine);
    for (PoolObject& reg : GameTemplates().PoolRegistrations()) pool.PoolObjectsReg.push_back(std::move(reg));
    EnemySpawner& spawner = engine.CreateObject("EnemySpawner").AddComponent<EnemySpawner>();
    if (!uiCanvas) {
        uiCanvas = &engine.CreateObject("HitTextCanvas");
        uiCanvas->AddComponent<eng::Canvas>();
    }
    eng::Object& numbers = engine.CreateObject("HitTextSpawner", uiCanvas);
    eng::EnsureRect(numbers).StretchToParent();
    numbers.AddComponent<HitTextSpawner>();
    return spawner;
}

}  // namespace EnemyScene
