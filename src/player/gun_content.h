#pragma once
// The gun content of the game, read from the design data file "guns.json": every
// gun with its levels and saved-data id, the default gun, and the templates the
// guns use by name: bullets (with their hit effects and trails) and the gun models
// held in the hand. Bad data throws eng::DesignDataError naming the file, the entry
// and the field; the game refuses to start on it. Unknown keys are errors too.
//
// File format (every name below is a key of the file):
//   defaultGun  the name of the gun every run starts with
//   trails      [{name, time, width, color}]                     bullet trails
//   effects     [{name, duration, advance, color, count, speed, size}]   pooled hit effects
//   bullets     [{name, radius, color, trail, hitEffect, hitEffectBlood, effectLayers,
//                 maxRayDistance, explosive, explosionRadius, explosionForce,
//                 contactExplosion, pierce, advance}]              pooled, id = name;
//                 pierce: enemies a shot passes through before it stops (0 to 50, 0)
//   models      [{name, muzzle, flash, color, accent, scale}]   gun models in the hand
//   guns        [{id, name, levels: [{name, art, modelTemplate, price, SoundTrackName,
//                 Damage, Range, FireRateFrequency, BulletPoolObjId, BulletSpeed,
//                 FireDirections: [{InputBasedOn, Angle, RelativeVector, RandomNoise}]}]}]
// Colours are [r, g, b] or [r, g, b, a] in 0..1; vectors [x, y, z]; `advance` is how
// many clones the pool makes ahead of need.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/template_registry.h"
#include "player/gun_data.h"
#include "player/gun_manager.h"

class ObjectPool;

class GunContent {
public:
    // <assets>/guns.json
    static std::string DefaultPath();
    // Reads and checks the whole file. Throws eng::DesignDataError.
    static GunContent Load(const std::string& path = DefaultPath());
    // The content of DefaultPath(), read on first use and kept for the process.
    static const GunContent& Shared();

    // Every gun with its id, in file order.
    const std::vector<GunRegister>& Registry() const { return registry_; }
    const GunRef& DefaultGun() const { return defaultGun_; }
    // By name; nullptr when there is none.
    GunRef FindGun(const std::string& name) const;

    // Templates by name; nullptr when there is none.
    const eng::Template* BulletTemplate(const std::string& name) const;
    const eng::Template* EffectTemplate(const std::string& name) const;
    const eng::Template* TrailTemplate(const std::string& name) const;
    const eng::Template* ModelTemplate(const std::string& name) const;

    // Adds every bullet and hit effect to the pool's registrations (id = name).
    void RegisterPoolObjects(ObjectPool& pool) const;
    // Puts every template of the file into the registry by name (replacing one of
    // the same name, so the content can be loaded again).
    void RegisterTemplates(eng::TemplateRegistry& registry) const;

private:
    struct Named {
        std::string name;
        eng::Template tmpl;
        int advance = 0;
    };
    static const eng::Template* Find(const std::vector<Named>& list, const std::string& name);

    std::vector<GunRegister> registry_;
    GunRef defaultGun_;
    std::vector<Named> trails_, effects_, bullets_, models_;
};
