/*
 * Turns the guns design file into object templates and gun records, which the rest of the game
 * then looks up by name. Load reads plain spec structs from the file, and the Make functions wrap
 * each spec in a template whose build function runs later, when an object is needed. Sections are
 * read in dependency order: bullets refer to trails and effects, and gun levels refer to models
 * and bullets. Some links are stored as copies of a template and others as a name, which doubles
 * as the pool id. RegisterPoolObjects and RegisterTemplates then hand the finished lists to the
 * object pool and the template registry.
 */
#include "player/gun_content.h"

#include <array>
#include <limits>
#include <set>

#include "enemies/destroyer.h"
#include "enemies/object_pool.h"
#include "platform/core/design_data.h"
#include "platform/core/layers.h"
#include "platform/core/object.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/presentation/particle_effect.h"
#include "platform/render/visual.h"
#include "player/bullet.h"
#include "run/game_layers.h"

namespace {

// [SECTION] Reading

eng::Vector3 ReadVector(const eng::DataNode& v) {
    // The size is checked before the elements are read, so a list of two or four numbers fails
    // here with the expected form.
    if (!v.IsArray() || v.size() != 3) v.Fail("expected [x, y, z]");
    return {v.At(0).Float(), v.At(1).Float(), v.At(2).Float()};
}

// Components are limited to 0..1 and alpha may be left out: [1, 0.5, 0] gives an opaque {1, 0.5,
// 0, 1}. The size check also keeps the loop within the four elements of c.
eng::Color ReadColour(const eng::DataNode& v) {
    if (!v.IsArray() || (v.size() != 3 && v.size() != 4)) v.Fail("expected [r, g, b] or [r, g, b, a]");
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < v.size(); ++i) c[i] = v.At(i).Float(0.0f, 1.0f);
    return {c[0], c[1], c[2], c[3]};
}

// Calls the reader only when the key is present; otherwise the fallback comes back unchanged. A
// value that is present but malformed still fails in the reader rather than falling back.
template <class T, class Read>
T OptionalOf(const eng::DataNode& node, std::string_view key, T fallback, Read read) {
    auto v = node.Optional(key);
    return v ? read(*v) : fallback;
}

// The spellings accepted for InputBasedOn in a fire direction. A new input type needs an entry
// here and its own branch where Load reads the directions, since anything but ByAngle is read
// there as a vector.
constexpr std::array<std::pair<std::string_view, FireDirectionInputType>, 2> kInputTypes{{
    {"ByAngle", FireDirectionInputType::ByAngle},
    {"ByCustomVector", FireDirectionInputType::ByCustomVector},
}};

// Lower bound for quantities that have to stay above zero, such as durations, widths, radii and
// speeds of flight. Where zero is meaningful, as for damage or particle speed, the bound is 0
// instead.
constexpr float kTiny = 1e-6f;

// [SECTION] Templates

struct TrailSpec {
    // Initial values in these spec structs are the defaults of the design file: Load passes each
    // field as its own fallback, so changing a number here changes every entry that omits the key.
    float time = 0.15f, width = 0.06f;
    eng::Color color{1.0f, 0.9f, 0.5f, 1.0f};
};

struct EffectSpec {
    float duration = 0.4f;
    eng::Color color{1.0f, 0.8f, 0.3f, 1.0f};
    int count = 12;
    float speed = 3.0f, size = 0.15f;
};

// The two hit effects are pool ids, while the trail is a whole template; left empty, it has no
// build function and the bullet flies without a trail. The layer mask has no default here because
// the file must give it.
struct BulletSpec {
    float radius = 0.08f;
    eng::Color color{1.0f, 0.85f, 0.3f, 1.0f};
    eng::Template trail;
    std::string hitEffect, hitEffectBlood;
    eng::LayerMask effectLayers;
    float maxRayDistance = 0.5f;
    bool explosive = false, contactExplosion = false;
    float explosionRadius = 1.0f, explosionForce = 10.0f;
    int pierce = 0;
};

struct ModelSpec {
    // The muzzle is a position in the model's own frame, and flash is in seconds.
    eng::Vector3 muzzle{0.0f, 0.04f, 0.3f}, scale{1, 1, 1};
    float flash = 0.06f;
    eng::Color color{0.25f, 0.25f, 0.28f, 1.0f}, accent{0.1f, 0.1f, 0.1f, 1.0f};
};

// The build function captures the spec by value. It runs long after Load has returned, so a
// reference to the spec, a local there, would dangle. The other Make functions do the same for the
// same reason.
eng::Template MakeTrail(const std::string& name, TrailSpec s) {
    return {name, [s](eng::Object& root) {
                auto& trail = root.AddComponent<eng::Trail>();
                trail.time = s.time;
                auto& v = root.AddComponent<eng::Visual>();
                v.shape = eng::VisualShape::Trail;
                v.trailWidth = s.width;
                v.color = s.color;
                v.emission = 1.0f;
                v.castShadow = false;
            },
            {eng::Carried<eng::Trail>(), eng::Carried<eng::Visual>()}};
}

// One duration drives the effect, the particles' lifetime and the Destroyer that ends it. Setting
// them apart would cut particles off or keep a finished effect out of the pool for longer.
eng::Template MakeEffect(const std::string& name, EffectSpec s) {
    return {name, [s](eng::Object& root) {
                auto& fx = root.AddComponent<eng::ParticleEffect>();
                fx.duration = s.duration;
                fx.playOnAwake = true;
                // Back to the pool once it has played.
                root.AddComponent<Destroyer>().time = s.duration;
                auto& v = root.AddComponent<eng::Visual>();
                v.shape = eng::VisualShape::Particles;
                v.color = s.color;
                v.emission = 1.0f;
                v.castShadow = false;
                v.particles.count = s.count;
                v.particles.speed = s.speed;
                v.particles.size = s.size;
                v.particles.lifetime = s.duration;
            },
            {eng::Carried<eng::ParticleEffect>(), eng::Carried<Destroyer>(), eng::Carried<eng::Visual>()}};
}

// Builds either bullet class through a Bullet reference, so the shared fields are set once for
// both. The collider and the body are added for contact explosions only; a plain bullet finds its
// hits by ray and needs neither.
eng::Template MakeBullet(const std::string& name, BulletSpec s) {
    return {name, [s](eng::Object& root) {
                root.SetLayer(GameLayer::Projectile);
                Bullet& b = s.contactExplosion ? root.AddComponent<ExplosiveBullet>() : root.AddComponent<Bullet>();
                b.trail = s.trail;
                b.hitEffect = s.hitEffect;
                b.hitEffectBlood = s.hitEffectBlood;
                b.effectLayers = s.effectLayers;
                b.maxRayDistance = s.maxRayDistance;
                b.explosive = s.explosive;
                b.explosionRadius = s.explosionRadius;
                b.explosionForce = s.explosionForce;
                b.pierce = s.pierce;
                // ExplosiveBullet declares its own explosionRadius and explosionForce, which hide
                // the ones in Bullet. The assignments above reach only the base fields, so without
                // these two the derived ones would keep their defaults of 1 and 10.
                if (auto* eb = dynamic_cast<ExplosiveBullet*>(&b)) {
                    eb->explosionRadius = s.explosionRadius;
                    eb->explosionForce = s.explosionForce;
                    // A body of its own so that touching something is a contact: kinematic,
                    // since the bullet flies by its transform.
                    root.AddComponent<eng::SphereCollider>().SetRadius(s.radius);
                    auto& rb = root.AddComponent<eng::Rigidbody>();
                    rb.SetIsKinematic(true);
                    rb.SetUseGravity(false);
                }
                auto& v = root.AddComponent<eng::Visual>();
                v.shape = eng::VisualShape::Sphere;
                // The scale is the diameter: a radius of 0.08 gives 0.16.
                v.scale = eng::Vector3::one() * (2.0f * s.radius);
                v.color = s.color;
                v.emission = 1.0f;
                v.castShadow = false;
            },
            {s.contactExplosion ? eng::Carried<ExplosiveBullet>() : eng::Carried<Bullet>(), eng::Carried<eng::Visual>()}};
}

// Gun::UpdateModel looks for the flash on the model's first child, so no other child may be
// created before the muzzle. Its position also decides where bullets start: Gun::MuzzlePoint steps
// one unit back from it along its forward axis. The scale is set on the Visual and the muzzle on
// the child's transform, so changing one does not adjust the other.
eng::Template MakeModel(const std::string& name, ModelSpec s) {
    return {name, [s](eng::Object& root) {
                auto& v = root.AddComponent<eng::Visual>();
                v.shape = eng::VisualShape::Gun;
                v.color = s.color;
                v.accent = s.accent;
                v.scale = s.scale;
                // In the hero's hands: drawn with his silhouette pass, so his outline
                // never shows through the gun he holds.
                v.silhouette = true;
                // The first child carries the muzzle flash; it looks along the barrel.
                eng::Object& muzzle = root.engine().CreateObject("Muzzle", &root);
                muzzle.transform().SetLocalPosition(s.muzzle);
                auto& flash = muzzle.AddComponent<eng::ParticleEffect>();
                flash.duration = s.flash;
                auto& fv = muzzle.AddComponent<eng::Visual>();
                fv.shape = eng::VisualShape::Particles;
                fv.color = {1.0f, 0.85f, 0.4f, 1.0f};
                fv.emission = 1.0f;
                fv.castShadow = false;
                fv.particles.count = 6;
                fv.particles.speed = 1.5f;
                fv.particles.spread = 0.3f;
                fv.particles.gravity = 0.0f;
                fv.particles.lifetime = s.flash;
                fv.particles.size = 0.12f;
            },
            {eng::Carried<eng::Visual>(), eng::Carried<eng::ParticleEffect>("Muzzle")}};
}

}  // namespace

// [SECTION] Loading

std::string GunContent::DefaultPath() { return eng::DesignData::PathOf("guns.json"); }

// Loaded on the first call and kept for the rest of the program, so later edits to the file are
// not picked up. If loading throws, the static stays uninitialised and the next call tries again.
const GunContent& GunContent::Shared() {
    static const GunContent content = Load();
    return content;
}

// Returns null for an unknown name. The pointer leads into the vector's storage, so adding to that
// list may invalidate it.
const eng::Template* GunContent::Find(const std::vector<Named>& list, const std::string& name) {
    for (const Named& n : list)
        if (n.name == name) return &n.tmpl;
    return nullptr;
}

const eng::Template* GunContent::BulletTemplate(const std::string& name) const { return Find(bullets_, name); }
const eng::Template* GunContent::EffectTemplate(const std::string& name) const { return Find(effects_, name); }
const eng::Template* GunContent::TrailTemplate(const std::string& name) const { return Find(trails_, name); }
const eng::Template* GunContent::ModelTemplate(const std::string& name) const { return Find(models_, name); }

// Null when no gun has that name. Load relies on this both to detect duplicate names and to check
// the default gun.
GunRef GunContent::FindGun(const std::string& name) const {
    for (const GunRegister& r : registry_)
        if (r.gun->name == name) return r.gun;
    return nullptr;
}

// Pool ids are the entry names, the same strings that bullets keep for their hit effects and gun
// levels keep in BulletPoolObjId. Trails and models stay out: they are cloned from their
// templates, not taken from the pool. Entries are appended, so a second call on the same pool
// would list them again.
void GunContent::RegisterPoolObjects(ObjectPool& pool) const {
    for (const auto* list : {&bullets_, &effects_})
        for (const Named& n : *list) {
            PoolObject reg;
            reg.ObjectId = n.name;
            reg.Template = n.tmpl;
            reg.initialGeneration = n.advance;
            pool.PoolObjectsReg.push_back(std::move(reg));
        }
}

// Covers all four lists, including the trails and models that the pool does not receive.
void GunContent::RegisterTemplates(eng::TemplateRegistry& registry) const {
    for (const auto* list : {&trails_, &effects_, &bullets_, &models_})
        for (const Named& n : *list) registry.Replace(n.tmpl);
}

// Everything gathers in a local that is returned only at the end, so a file that fails part way
// yields no half-filled content.
GunContent GunContent::Load(const std::string& path) {
    const eng::DataFile file = eng::DataFile::Load(path);
    const eng::DataNode root = file.root();
    // Optional keys fall back silently, so the lists of allowed keys are what expose a misspelled
    // one. A new key has to be added both to its list and to the code that reads it.
    root.OnlyKeys({"defaultGun", "trails", "effects", "bullets", "models", "guns"});
    GunContent out;

    // Names are unique within each list; later lists refer to earlier ones by name.
    auto readNamed = [&](const char* key, std::initializer_list<std::string_view> keys, auto&& make,
                         std::vector<Named>& into) {
        for (eng::DataNode e : root.Field(key).Items()) {
            e = e.Named("name");
            e.OnlyKeys(keys);
            const std::string name = e.Field("name").NonEmptyText();
            // Checked before the entry is added, so the error points at the second use of the
            // name.
            if (Find(into, name)) e.Field("name").Fail("\"" + name + "\" is used twice");
            // Only effects and bullets list "advance" among their keys; for trails and models it
            // stays 0.
            into.push_back({name, make(e, name), e.IntOr("advance", 0, 0)});
        }
    };
    // Resolves a name against a list that has already been read and returns a copy of the
    // template, which stays valid when the list grows. The dereference at the end depends on Fail
    // not returning.
    auto refTo = [](const eng::DataNode& field, const std::vector<Named>& list, const char* what) {
        const std::string name = field.Text();
        const eng::Template* t = Find(list, name);
        if (!t) field.Fail(std::string("no ") + what + " is named \"" + name + "\"");
        return *t;
    };

    readNamed("trails", {"name", "time", "width", "color"}, [&](const eng::DataNode& e, const std::string& name) {
        TrailSpec s;
        s.time = e.FloatOr("time", s.time, kTiny);
        s.width = e.FloatOr("width", s.width, kTiny);
        s.color = OptionalOf(e, "color", s.color, ReadColour);
        return MakeTrail(name, s);
    }, out.trails_);

    readNamed("effects", {"name", "duration", "advance", "color", "count", "speed", "size"},
              [&](const eng::DataNode& e, const std::string& name) {
        EffectSpec s;
        s.duration = e.FloatOr("duration", s.duration, kTiny);
        s.color = OptionalOf(e, "color", s.color, ReadColour);
        s.count = e.IntOr("count", s.count, 0);
        s.speed = e.FloatOr("speed", s.speed, 0.0f);
        s.size = e.FloatOr("size", s.size, kTiny);
        return MakeEffect(name, s);
    }, out.effects_);

    readNamed("bullets",
              {"name", "radius", "color", "trail", "hitEffect", "hitEffectBlood", "effectLayers", "maxRayDistance",
               "explosive", "contactExplosion", "explosionRadius", "explosionForce", "pierce", "advance"},
              [&](const eng::DataNode& e, const std::string& name) {
        BulletSpec s;
        s.radius = e.FloatOr("radius", s.radius, kTiny);
        s.color = OptionalOf(e, "color", s.color, ReadColour);
        // The trail is copied whole because the bullet clones it itself, whereas the hit effects
        // below keep just the name, as they are fetched from the pool by id.
        if (auto t = e.Optional("trail")) s.trail = refTo(*t, out.trails_, "trail");
        if (auto h = e.Optional("hitEffect")) s.hitEffect = refTo(*h, out.effects_, "effect").name;
        if (auto h = e.Optional("hitEffectBlood")) s.hitEffectBlood = refTo(*h, out.effects_, "effect").name;
        // Starts from an empty mask so that the file alone decides what the ray can hit. Each name
        // sets one bit: layers numbered 3 and 8 would give 8 + 256 = 264. The key is required, but
        // an empty list leaves a mask that matches nothing.
        s.effectLayers = eng::LayerMask::Nothing();
        for (const eng::DataNode& l : e.Field("effectLayers").Items()) {
            const std::string layer = l.Text();
            const int n = GameLayer::Names.Find(layer);
            if (n < 0) l.Fail("no layer is named \"" + layer + "\"");
            s.effectLayers.value |= 1u << n;
        }
        s.maxRayDistance = e.FloatOr("maxRayDistance", s.maxRayDistance, kTiny);
        s.explosive = e.BoolOr("explosive", s.explosive);
        s.contactExplosion = e.BoolOr("contactExplosion", s.contactExplosion);
        s.explosionRadius = e.FloatOr("explosionRadius", s.explosionRadius, kTiny);
        s.explosionForce = e.FloatOr("explosionForce", s.explosionForce, 0.0f);
        // The upper bound is the size of the fixed array in which Bullet remembers the enemies a
        // shot has passed through.
        s.pierce = e.IntOr("pierce", s.pierce, 0, Bullet::kMostPierced);
        if (s.pierce > 0 && s.explosive) e.Field("pierce").Fail("an explosive shot stops where it explodes: it cannot pierce");
        return MakeBullet(name, s);
    }, out.bullets_);

    readNamed("models", {"name", "muzzle", "flash", "color", "accent", "scale"},
              [&](const eng::DataNode& e, const std::string& name) {
        ModelSpec s;
        s.muzzle = OptionalOf(e, "muzzle", s.muzzle, ReadVector);
        s.scale = OptionalOf(e, "scale", s.scale, ReadVector);
        s.flash = e.FloatOr("flash", s.flash, kTiny);
        s.color = OptionalOf(e, "color", s.color, ReadColour);
        s.accent = OptionalOf(e, "accent", s.accent, ReadColour);
        return MakeModel(name, s);
    }, out.models_);

    // [SECTION] Guns
    std::set<int32_t> ids;
    // Guns come after the lists their levels refer to. A gun joins the registry once its levels
    // have been read.
    for (eng::DataNode g : root.Field("guns").Items()) {
        g = g.Named("name");
        g.OnlyKeys({"id", "name", "levels"});
        auto gun = std::make_shared<GunDataObject>();
        gun->name = g.Field("name").NonEmptyText();
        if (out.FindGun(gun->name)) g.Field("name").Fail("\"" + gun->name + "\" is used twice");
        // Saved runs store the id: it has to be unique and is never renumbered.
        const int32_t id = g.Field("id").Int(0);
        if (!ids.insert(id).second) g.Field("id").Fail(std::to_string(id) + " is used twice");

        const eng::DataNode levels = g.Field("levels");
        if (levels.size() == 0) levels.Fail("a gun needs at least one level");
        for (const eng::DataNode& l : levels.Items()) {
            l.OnlyKeys({"name", "art", "modelTemplate", "price", "SoundTrackName", "Damage", "Range",
                        "FireRateFrequency", "FireDirections", "BulletPoolObjId", "BulletSpeed"});
            auto level = std::make_shared<GunLevelDataObject>();
            level->gunName = gun->name;
            // Taken before the level is appended, so the index equals its position in GunLevels: 0
            // for the first, 1 for the second.
            level->levelIndex = static_cast<int32_t>(gun->GunLevels.size());
            level->name = l.Field("name").NonEmptyText();
            level->art = l.Field("art").Text();
            level->modelTemplate = refTo(l.Field("modelTemplate"), out.models_, "model");
            level->price = l.Field("price").Int(0);
            level->SoundTrackName = l.Field("SoundTrackName").NonEmptyText();
            level->Damage = l.Field("Damage").Float(0.0f);
            level->Range = l.Field("Range").Float(kTiny);
            // The shot interval is 1 / FireRateFrequency: 0 or less is no cadence at all.
            const eng::DataNode rate = l.Field("FireRateFrequency");
            level->FireRateFrequency = rate.Float();
            // Written as a negated comparison so that NaN is refused too. A rate of 2.5 passes and
            // means a shot every 0.4 s.
            if (!(level->FireRateFrequency > 0.0f))
                rate.Fail("must be above 0 shots per second (the interval is 1 / FireRateFrequency)");
            level->BulletSpeed = l.Field("BulletSpeed").Float(kTiny);
            level->BulletPoolObjId = refTo(l.Field("BulletPoolObjId"), out.bullets_, "bullet").name;
            // Each entry is one bullet of the volley, kept in file order: angles of -10, 0 and 10
            // make a fan of three.
            for (const eng::DataNode& d : l.Field("FireDirections").Items()) {
                d.OnlyKeys({"InputBasedOn", "Angle", "RelativeVector", "RandomNoise"});
                FireDirection fd;
                fd.InputBasedOn = d.Field("InputBasedOn").Member(kInputTypes);
                // Only the field that belongs to the chosen input type is required and read. The
                // other may be present, but it is ignored and keeps its default.
                if (fd.InputBasedOn == FireDirectionInputType::ByAngle)
                    fd.Angle = d.Field("Angle").Float(-360.0f, 360.0f);
                else
                    fd.RelativeVector = ReadVector(d.Field("RelativeVector"));
                // Half-width of the spread in degrees: 5 with an Angle of 10 gives a turn between
                // 5 and 15.
                fd.RandomNoise = d.FloatOr("RandomNoise", 0.0f, 0.0f, 180.0f);
                level->FireDirections.push_back(fd);
            }
            gun->GunLevels.push_back(std::move(level));
        }
        out.registry_.push_back({id, std::move(gun)});
    }

    // Resolved last because the name can only be found once the guns are in the registry. The
    // default is therefore never null in content that has loaded.
    const eng::DataNode def = root.Field("defaultGun");
    out.defaultGun_ = out.FindGun(def.Text());
    if (!out.defaultGun_) def.Fail("no gun is named \"" + def.Text() + "\"");
    return out;
}
