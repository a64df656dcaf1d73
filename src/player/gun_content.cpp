#include "player/gun_content.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <set>

#include "enemies/destroyer.h"
#include "enemies/object_pool.h"
#include "platform/core/layers.h"
#include "platform/core/object.h"
#include "platform/core/settings.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/presentation/particle_effect.h"
#include "platform/render/visual.h"
#include "player/bullet.h"
#include "upgrades/upgrade_data_files.h"

namespace {

using nlohmann::json;

// [SECTION] Reading with the place for messages

class Reader {
public:
    explicit Reader(std::string file) : file_(std::move(file)) {}

    [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
        throw DesignDataError(file_ + ": " + where + ": " + what);
    }
    const json& Field(const json& obj, const std::string& where, const char* key) const {
        if (!obj.is_object()) Fail(where, "expected an object");
        auto it = obj.find(key);
        if (it == obj.end()) Fail(where, std::string("missing field \"") + key + "\"");
        return *it;
    }
    static const json* Optional(const json& obj, const char* key) {
        auto it = obj.find(key);
        return it == obj.end() ? nullptr : &*it;
    }
    std::string Text(const json& v, const std::string& where) const {
        if (!v.is_string()) Fail(where, "expected a text");
        return v.get<std::string>();
    }
    bool Flag(const json& v, const std::string& where) const {
        if (!v.is_boolean()) Fail(where, "expected true or false");
        return v.get<bool>();
    }
    int32_t Int(const json& v, const std::string& where) const {
        if (!v.is_number_integer()) Fail(where, "expected a whole number");
        if (v.is_number_unsigned() ? v.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX)
                                   : (v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX))
            Fail(where, "out of the 32-bit range");
        return static_cast<int32_t>(v.get<int64_t>());
    }
    float Float(const json& v, const std::string& where) const {
        if (!v.is_number()) Fail(where, "expected a number");
        const double d = v.get<double>();
        if (!std::isfinite(static_cast<float>(d))) Fail(where, "out of the float range");
        return static_cast<float>(d);
    }
    const json& List(const json& v, const std::string& where) const {
        if (!v.is_array()) Fail(where, "expected a list");
        return v;
    }
    eng::Vector3 Vector(const json& v, const std::string& where) const {
        if (!v.is_array() || v.size() != 3) Fail(where, "expected [x, y, z]");
        return {Float(v[0], where + "[0]"), Float(v[1], where + "[1]"), Float(v[2], where + "[2]")};
    }
    eng::Color Colour(const json& v, const std::string& where) const {
        if (!v.is_array() || (v.size() != 3 && v.size() != 4)) Fail(where, "expected [r, g, b] or [r, g, b, a]");
        float c[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < v.size(); ++i) {
            c[i] = Float(v[i], where + "[" + std::to_string(i) + "]");
            if (c[i] < 0.0f || c[i] > 1.0f) Fail(where + "[" + std::to_string(i) + "]", "must lie in 0..1");
        }
        return {c[0], c[1], c[2], c[3]};
    }

    // Number helpers that name the rule broken.
    float Positive(const json& obj, const std::string& where, const char* key) const {
        const float f = Float(Field(obj, where, key), where + "." + key);
        if (!(f > 0.0f)) Fail(where + "." + key, "must be above 0 (got " + Shown(f) + ")");
        return f;
    }
    float NonNegative(const json& obj, const std::string& where, const char* key, float fallback) const {
        const json* v = Optional(obj, key);
        if (!v) return fallback;
        const float f = Float(*v, where + "." + key);
        if (f < 0.0f) Fail(where + "." + key, "must be 0 or more (got " + Shown(f) + ")");
        return f;
    }
    float OptionalPositive(const json& obj, const std::string& where, const char* key, float fallback) const {
        return Optional(obj, key) ? Positive(obj, where, key) : fallback;
    }
    int32_t Count(const json& obj, const std::string& where, const char* key, int32_t fallback) const {
        const json* v = Optional(obj, key);
        if (!v) return fallback;
        const int32_t n = Int(*v, where + "." + key);
        if (n < 0) Fail(where + "." + key, "must be 0 or more");
        return n;
    }
    static std::string Shown(float f) {
        std::string s = std::to_string(f);
        while (s.size() > 1 && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }

private:
    std::string file_;
};

json ParseFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw DesignDataError(path + ": cannot open the design data file");
    try {
        return json::parse(in);
    } catch (const json::parse_error& e) {
        throw DesignDataError(path + ": not valid JSON: " + e.what());
    }
}

std::string At(const char* list, size_t i, const json& entry) {
    std::string where = std::string(list) + "[" + std::to_string(i) + "]";
    if (entry.is_object())
        if (auto it = entry.find("name"); it != entry.end() && it->is_string()) where += " \"" + it->get<std::string>() + "\"";
    return where;
}

// [SECTION] Templates

struct TrailSpec {
    float time = 0.15f, width = 0.06f;
    eng::Color color{1.0f, 0.9f, 0.5f, 1.0f};
};

struct EffectSpec {
    float duration = 0.4f;
    eng::Color color{1.0f, 0.8f, 0.3f, 1.0f};
    int count = 12;
    float speed = 3.0f, size = 0.15f;
};

struct BulletSpec {
    float radius = 0.08f;
    eng::Color color{1.0f, 0.85f, 0.3f, 1.0f};
    eng::Template trail;
    std::string hitEffect, hitEffectBlood;
    eng::LayerMask effectLayers;
    float maxRayDistance = 0.5f;
    bool explosive = false, contactExplosion = false;
    float explosionRadius = 1.0f, explosionForce = 10.0f;
};

struct ModelSpec {
    eng::Vector3 muzzle{0.0f, 0.04f, 0.3f}, scale{1, 1, 1};
    float flash = 0.06f;
    eng::Color color{0.25f, 0.25f, 0.28f, 1.0f}, accent{0.1f, 0.1f, 0.1f, 1.0f};
};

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
            }};
}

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
            }};
}

eng::Template MakeBullet(const std::string& name, BulletSpec s) {
    return {name, [s](eng::Object& root) {
                root.SetLayer(eng::Layer::Projectile);
                Bullet& b = s.contactExplosion ? root.AddComponent<ExplosiveBullet>() : root.AddComponent<Bullet>();
                b.trail = s.trail;
                b.hitEffect = s.hitEffect;
                b.hitEffectBlood = s.hitEffectBlood;
                b.effectLayers = s.effectLayers;
                b.maxRayDistance = s.maxRayDistance;
                b.explosive = s.explosive;
                b.explosionRadius = s.explosionRadius;
                b.explosionForce = s.explosionForce;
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
                v.scale = eng::Vector3::one() * (2.0f * s.radius);
                v.color = s.color;
                v.emission = 1.0f;
                v.castShadow = false;
            }};
}

eng::Template MakeModel(const std::string& name, ModelSpec s) {
    return {name, [s](eng::Object& root) {
                auto& v = root.AddComponent<eng::Visual>();
                v.shape = eng::VisualShape::Gun;
                v.color = s.color;
                v.accent = s.accent;
                v.scale = s.scale;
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
            }};
}

}  // namespace

// [SECTION] Loading

std::string GunContent::DefaultPath() { return eng::Settings::Global().AssetsDir() + "/guns.json"; }

const GunContent& GunContent::Shared() {
    static const GunContent content = Load();
    return content;
}

const eng::Template* GunContent::Find(const std::vector<Named>& list, const std::string& name) {
    for (const Named& n : list)
        if (n.name == name) return &n.tmpl;
    return nullptr;
}

const eng::Template* GunContent::BulletTemplate(const std::string& name) const { return Find(bullets_, name); }
const eng::Template* GunContent::EffectTemplate(const std::string& name) const { return Find(effects_, name); }
const eng::Template* GunContent::TrailTemplate(const std::string& name) const { return Find(trails_, name); }
const eng::Template* GunContent::ModelTemplate(const std::string& name) const { return Find(models_, name); }

GunRef GunContent::FindGun(const std::string& name) const {
    for (const GunRegister& r : registry_)
        if (r.gun->name == name) return r.gun;
    return nullptr;
}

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

GunContent GunContent::Load(const std::string& path) {
    const json root = ParseFile(path);
    const Reader r(path);
    if (!root.is_object()) r.Fail("(top)", "expected an object");
    GunContent out;

    // Names are unique within each list; later lists refer to earlier ones by name.
    auto readNamed = [&](const char* key, auto&& make, std::vector<Named>& into) {
        const json& list = r.List(r.Field(root, "(top)", key), key);
        std::set<std::string> seen;
        for (size_t i = 0; i < list.size(); ++i) {
            const json& e = list[i];
            const std::string where = At(key, i, e);
            const std::string name = r.Text(r.Field(e, where, "name"), where + ".name");
            if (name.empty()) r.Fail(where + ".name", "must not be empty");
            if (!seen.insert(name).second) r.Fail(where + ".name", "\"" + name + "\" is used twice");
            into.push_back({name, make(e, where, name), r.Count(e, where, "advance", 0)});
        }
    };

    readNamed("trails", [&](const json& e, const std::string& where, const std::string& name) {
        TrailSpec s;
        s.time = r.OptionalPositive(e, where, "time", s.time);
        s.width = r.OptionalPositive(e, where, "width", s.width);
        if (const json* c = Reader::Optional(e, "color")) s.color = r.Colour(*c, where + ".color");
        return MakeTrail(name, s);
    }, out.trails_);

    readNamed("effects", [&](const json& e, const std::string& where, const std::string& name) {
        EffectSpec s;
        s.duration = r.OptionalPositive(e, where, "duration", s.duration);
        if (const json* c = Reader::Optional(e, "color")) s.color = r.Colour(*c, where + ".color");
        s.count = r.Count(e, where, "count", s.count);
        s.speed = r.NonNegative(e, where, "speed", s.speed);
        s.size = r.OptionalPositive(e, where, "size", s.size);
        return MakeEffect(name, s);
    }, out.effects_);

    auto effectRef = [&](const json& e, const std::string& where, const char* key) {
        const json* v = Reader::Optional(e, key);
        if (!v) return std::string{};
        std::string id = r.Text(*v, where + "." + key);
        if (!Find(out.effects_, id)) r.Fail(where + "." + key, "no effect is named \"" + id + "\"");
        return id;
    };

    readNamed("bullets", [&](const json& e, const std::string& where, const std::string& name) {
        BulletSpec s;
        s.radius = r.OptionalPositive(e, where, "radius", s.radius);
        if (const json* c = Reader::Optional(e, "color")) s.color = r.Colour(*c, where + ".color");
        if (const json* t = Reader::Optional(e, "trail")) {
            const std::string trail = r.Text(*t, where + ".trail");
            const eng::Template* tmpl = Find(out.trails_, trail);
            if (!tmpl) r.Fail(where + ".trail", "no trail is named \"" + trail + "\"");
            s.trail = *tmpl;
        }
        s.hitEffect = effectRef(e, where, "hitEffect");
        s.hitEffectBlood = effectRef(e, where, "hitEffectBlood");
        const json& layers = r.List(r.Field(e, where, "effectLayers"), where + ".effectLayers");
        s.effectLayers = eng::LayerMask::Nothing();
        for (size_t i = 0; i < layers.size(); ++i) {
            const std::string at = where + ".effectLayers[" + std::to_string(i) + "]";
            const std::string layer = r.Text(layers[i], at);
            const int n = eng::Layer::NameToLayer(layer);
            if (n < 0) r.Fail(at, "no layer is named \"" + layer + "\"");
            s.effectLayers.value |= 1u << n;
        }
        s.maxRayDistance = r.OptionalPositive(e, where, "maxRayDistance", s.maxRayDistance);
        if (const json* x = Reader::Optional(e, "explosive")) s.explosive = r.Flag(*x, where + ".explosive");
        if (const json* x = Reader::Optional(e, "contactExplosion"))
            s.contactExplosion = r.Flag(*x, where + ".contactExplosion");
        s.explosionRadius = r.OptionalPositive(e, where, "explosionRadius", s.explosionRadius);
        s.explosionForce = r.NonNegative(e, where, "explosionForce", s.explosionForce);
        return MakeBullet(name, s);
    }, out.bullets_);

    readNamed("models", [&](const json& e, const std::string& where, const std::string& name) {
        ModelSpec s;
        if (const json* m = Reader::Optional(e, "muzzle")) s.muzzle = r.Vector(*m, where + ".muzzle");
        if (const json* m = Reader::Optional(e, "scale")) s.scale = r.Vector(*m, where + ".scale");
        s.flash = r.OptionalPositive(e, where, "flash", s.flash);
        if (const json* c = Reader::Optional(e, "color")) s.color = r.Colour(*c, where + ".color");
        if (const json* c = Reader::Optional(e, "accent")) s.accent = r.Colour(*c, where + ".accent");
        return MakeModel(name, s);
    }, out.models_);

    // [SECTION] Guns
    const json& guns = r.List(r.Field(root, "(top)", "guns"), "guns");
    std::set<int32_t> ids;
    std::set<std::string> names;
    for (size_t i = 0; i < guns.size(); ++i) {
        const json& g = guns[i];
        const std::string where = At("guns", i, g);
        auto gun = std::make_shared<GunDataObject>();
        gun->name = r.Text(r.Field(g, where, "name"), where + ".name");
        if (gun->name.empty()) r.Fail(where + ".name", "must not be empty");
        if (!names.insert(gun->name).second) r.Fail(where + ".name", "\"" + gun->name + "\" is used twice");
        const int32_t id = r.Int(r.Field(g, where, "id"), where + ".id");
        // Saved runs store the id: it has to be unique and is never renumbered.
        if (id < 0) r.Fail(where + ".id", "must be 0 or more");
        if (!ids.insert(id).second) r.Fail(where + ".id", std::to_string(id) + " is used twice");

        const json& levels = r.List(r.Field(g, where, "levels"), where + ".levels");
        if (levels.empty()) r.Fail(where + ".levels", "a gun needs at least one level");
        for (size_t li = 0; li < levels.size(); ++li) {
            const json& l = levels[li];
            const std::string at = where + ".levels[" + std::to_string(li) + "]";
            auto level = std::make_shared<GunLevelDataObject>();
            level->gunName = gun->name;
            level->levelIndex = static_cast<int32_t>(li);
            level->name = r.Text(r.Field(l, at, "name"), at + ".name");
            level->art = r.Text(r.Field(l, at, "art"), at + ".art");
            const std::string model = r.Text(r.Field(l, at, "modelTemplate"), at + ".modelTemplate");
            const eng::Template* modelTmpl = Find(out.models_, model);
            if (!modelTmpl) r.Fail(at + ".modelTemplate", "no model is named \"" + model + "\"");
            level->modelTemplate = *modelTmpl;
            level->price = r.Int(r.Field(l, at, "price"), at + ".price");
            if (level->price < 0) r.Fail(at + ".price", "must be 0 or more");
            level->SoundTrackName = r.Text(r.Field(l, at, "SoundTrackName"), at + ".SoundTrackName");
            level->Damage = r.Float(r.Field(l, at, "Damage"), at + ".Damage");
            if (level->Damage < 0.0f) r.Fail(at + ".Damage", "must be 0 or more");
            level->Range = r.Positive(l, at, "Range");
            // The shot interval is 1 / FireRateFrequency: 0 (or less) is no cadence at all.
            level->FireRateFrequency = r.Positive(l, at, "FireRateFrequency");
            level->BulletSpeed = r.Positive(l, at, "BulletSpeed");
            level->BulletPoolObjId = r.Text(r.Field(l, at, "BulletPoolObjId"), at + ".BulletPoolObjId");
            if (!Find(out.bullets_, level->BulletPoolObjId))
                r.Fail(at + ".BulletPoolObjId", "no bullet is named \"" + level->BulletPoolObjId + "\"");
            const json& dirs = r.List(r.Field(l, at, "FireDirections"), at + ".FireDirections");
            for (size_t di = 0; di < dirs.size(); ++di) {
                const json& d = dirs[di];
                const std::string dat = at + ".FireDirections[" + std::to_string(di) + "]";
                FireDirection fd;
                const std::string kind = r.Text(r.Field(d, dat, "InputBasedOn"), dat + ".InputBasedOn");
                if (kind == "ByAngle") {
                    fd.InputBasedOn = FireDirectionInputType::ByAngle;
                    fd.Angle = r.Float(r.Field(d, dat, "Angle"), dat + ".Angle");
                } else if (kind == "ByCustomVector") {
                    fd.InputBasedOn = FireDirectionInputType::ByCustomVector;
                    fd.RelativeVector = r.Vector(r.Field(d, dat, "RelativeVector"), dat + ".RelativeVector");
                } else {
                    r.Fail(dat + ".InputBasedOn", "unknown member \"" + kind + "\" (ByAngle or ByCustomVector)");
                }
                fd.RandomNoise = r.NonNegative(d, dat, "RandomNoise", 0.0f);
                level->FireDirections.push_back(fd);
            }
            gun->GunLevels.push_back(std::move(level));
        }
        out.registry_.push_back({id, std::move(gun)});
    }

    const std::string def = r.Text(r.Field(root, "(top)", "defaultGun"), "defaultGun");
    out.defaultGun_ = out.FindGun(def);
    if (!out.defaultGun_) r.Fail("defaultGun", "no gun is named \"" + def + "\"");
    return out;
}
