/*
 * Turns the design records into templates, each a name, a builder that fills an empty root object,
 * and a list of the components the built tree promises. The constructor makes pickups, effects,
 * debris and projectiles before the kinds, because Kind looks up the templates it refers to by id
 * among those already made. Builders hold copies of their record and of the templates they need,
 * so they can run long after the content is gone. Effects, enemies and chests are also recorded
 * for the pool, while bosses are left as templates to be cloned.
 */
#include "enemies/enemy_templates.h"

#include <cmath>
#include <stdexcept>

#include "enemies/boss.h"
#include "enemies/chest.h"
#include "enemies/collectible.h"
#include "enemies/destroyed_objects.h"
#include "enemies/destroyer.h"
#include "enemies/explosive_enemy.h"
#include "enemies/explosive_items.h"
#include "enemies/jump_enemy.h"
#include "enemies/melee_enemy.h"
#include "enemies/throw_enemy.h"
#include "platform/core/layers.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/presentation/animator.h"
#include "platform/presentation/clip_animation.h"
#include "platform/presentation/particle_effect.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"

using eng::Object;
using eng::Vector3;

namespace {

// [SECTION] Body sizes of the figures at size 1 (the window's figures: enemy about
// 1.5 tall, brute 2.2, boss 3.2).
struct Body {
    float height;
    float radius;
};

// Shapes other than Brute and Boss get the enemy figure's measures. Size scales height and radius
// alike: a Brute of size 1.5 is 3.3 tall with radius 0.9. The collider, health bar and throw point
// all follow from this result.
Body BodyOf(const EnemyKind& k) {
    Body b{1.5f, 0.4f};
    if (k.shape == eng::VisualShape::Brute) b = {2.2f, 0.6f};
    if (k.shape == eng::VisualShape::Boss) b = {3.2f, 0.9f};
    return {b.height * k.size, b.radius * k.size};
}

Object& Child(Object& parent, const char* name, Vector3 localPosition = {}) {
    Object& child = parent.engine().CreateObject(name, &parent);
    child.transform().SetLocalPosition(localPosition);
    return child;
}

// Returns the new component so that callers can set the fields that differ, such as emission,
// accent or particles.
eng::Visual& AddVisual(Object& o, eng::VisualShape shape, eng::Color color, Vector3 scale = Vector3::one()) {
    auto& v = o.AddComponent<eng::Visual>();
    v.shape = shape;
    v.color = color;
    v.scale = scale;
    return v;
}

// A bar above the head: a world-space canvas (100 × 14 units at 0.01 m each), a dark
// back and the red fill. Built hidden; the enemy shows it at its first hit.
eng::Image& AddHealthBar(Object& root, float height, float width) {
    Object& bar = Child(root, "HealthBar", {0.0f, height + 0.35f, 0.0f});
    auto& canvas = bar.AddComponent<eng::Canvas>();
    canvas.renderMode = eng::Canvas::RenderMode::WorldSpace;
    // Width is in metres once the 0.01 scale applies: a width of 2 gives 200 units, so 2 m across
    // and 0.14 m high.
    canvas.rectTransform().SetSizeDelta({100.0f * width, 14.0f});
    bar.transform().SetLocalScale({0.01f, 0.01f, 0.01f});
    Object& back = Child(bar, "Background");
    auto& backImage = back.AddComponent<eng::Image>();
    backImage.sprite = "HealthBarBack";
    backImage.color = {0.1f, 0.1f, 0.1f, 0.8f};
    backImage.raycastTarget = false;
    backImage.rectTransform().StretchToParent();
    Object& fill = Child(bar, "Fill");
    auto& fillImage = fill.AddComponent<eng::Image>();
    fillImage.sprite = "HealthBarFill";
    fillImage.color = {0.9f, 0.15f, 0.15f, 1.0f};
    fillImage.raycastTarget = false;
    fillImage.rectTransform().StretchToParent();
    // Switched off last, when both images are in place. The caller keeps the returned fill image
    // as the enemy's healthBar.
    bar.SetActive(false);
    return fillImage;
}

// The kind's own behaviour with its attack values.
Enemy& AddBehaviour(Object& root, const EnemyKind& k) {
    // Reach, damage and interval, shared by every kind that attacks by itself.
    auto withAttack = [&k](auto& e) -> decltype(e) {
        // The lambda returns the same concrete type it was given, so the Throw and Boss cases can
        // go on to set fields that the Enemy base does not have.
        e.attackRange = k.attackRange;
        e.attackDamage = k.attackDamage;
        e.attackCooldown = k.attackCooldown;
        return e;
    };
    switch (k.behaviour) {
        case EnemyBehaviour::Melee: return withAttack(root.AddComponent<MeleeEnemy>());
        case EnemyBehaviour::Jump: return withAttack(root.AddComponent<JumpEnemy>());
        // Takes blast values in place of reach, damage and interval, so attack values in the
        // record have no effect on this kind.
        case EnemyBehaviour::Explosive: {
            auto& e = root.AddComponent<ExplosiveEnemy>();
            e.explosionRadius = k.explosionRadius;
            e.explosionDamage = k.explosionDamage;
            e.explosionDelay = k.explosionDelay;
            return e;
        }
        case EnemyBehaviour::Throw: {
            auto& e = withAttack(root.AddComponent<ThrowEnemy>());
            e.throwForce = k.throwForce;
            e.windUp = k.windUp;
            e.strikeRadius = k.strikeRadius;
            return e;
        }
        case EnemyBehaviour::Boss: {
            auto& e = withAttack(root.AddComponent<Boss>());
            e.enemyRegistry = k.minions;
            e.spawnRadius = k.spawnRadius;
            e.spawnRate = k.spawnRate;
            e.enemyAmount = k.enemyAmount;
            return e;
        }
        // A chest is built as an Enemy too, which lets it share health, drops and the bar, but it
        // gets no attack values.
        case EnemyBehaviour::Chest: return root.AddComponent<Chest>();
    }
    // Reached only by a value outside the listed behaviours; a new one needs a case here and in
    // CarriedBy.
    throw std::logic_error("unknown enemy behaviour");
}

// What a kind's tree promises (checked by TemplateRegistry::Verify in the tests).
std::vector<eng::CarriedComponent> CarriedBy(const EnemyKind& k) {
    // These entries repeat by hand what Kind's builder adds, so the two must change together. The
    // spawner's test for a Boss behaviour asks the template without building it, and a boss kind
    // missing its entry here would be taken for one without that behaviour.
    std::vector<eng::CarriedComponent> c;
    switch (k.behaviour) {
        case EnemyBehaviour::Melee: c.push_back(eng::Carried<MeleeEnemy>()); break;
        case EnemyBehaviour::Jump: c.push_back(eng::Carried<JumpEnemy>()); break;
        case EnemyBehaviour::Explosive: c.push_back(eng::Carried<ExplosiveEnemy>()); break;
        case EnemyBehaviour::Throw: c.push_back(eng::Carried<ThrowEnemy>()); break;
        case EnemyBehaviour::Boss: c.push_back(eng::Carried<Boss>()); break;
        case EnemyBehaviour::Chest: c.push_back(eng::Carried<Chest>()); break;
    }
    c.push_back(eng::Carried<eng::Rigidbody>());
    c.push_back(eng::Carried<eng::Animator>());
    // The strings are child paths below the root and must match the names given in Kind and
    // AddHealthBar.
    c.push_back(eng::Carried<eng::Visual>("Model"));
    c.push_back(eng::Carried<eng::Canvas>("HealthBar"));
    c.push_back(eng::Carried<eng::Image>("HealthBar/Fill"));
    return c;
}

}  // namespace

// [SECTION] One record each

eng::Template EnemyTemplates::Pickup(const PickupKind& k) {
    // The record is captured by value because the builder runs at each instantiation, when the
    // content it came from may no longer exist.
    return {k.id,
            [k](Object& root) {
                root.SetTag("Coin");
                root.SetLayer(eng::Layer::Pickup);
                auto& body = root.AddComponent<eng::Rigidbody>();
                // 1 kg: the drop's impulse of 5 N·s pops it about 1.3 m up.
                body.SetMass(1.0f);
                body.SetAngularDrag(2.0f);
                root.AddComponent<eng::SphereCollider>().SetRadius(0.25f);
                auto& blink = root.AddComponent<eng::ClipAnimation>();
                // The clip fills the time between the warning and the end of the pickup's life, so
                // changing either constant keeps the two in step.
                blink.AddClip("Blink", Collectible::kLifeTime - Collectible::kWarnAfter);
                blink.defaultClip = "Blink";
                auto& pickup = root.AddComponent<Collectible>();
                // Points to a component of this same clone. Wiring inside the builder gives each
                // clone its own body and animation instead of sharing one.
                pickup.rb = &body;
                pickup.Type = k.type;
                pickup.value = k.value;
                pickup.anim = &blink;
                AddVisual(root, k.shape, k.color).emission = 0.3f;
            },
            {eng::Carried<Collectible>(), eng::Carried<eng::Rigidbody>()}};
}

eng::Template EnemyTemplates::Effect(const EffectKind& k) {
    return {k.id, [k](Object& root) {
                auto& fx = root.AddComponent<eng::ParticleEffect>();
                // The same time drives the particles and the Destroyer below, so the object is not
                // removed before its effect has run its duration.
                fx.duration = k.time;
                fx.playOnAwake = true;
                auto& v = AddVisual(root, eng::VisualShape::Particles, k.color);
                v.particles = k.particles;
                v.castShadow = false;
                root.AddComponent<Destroyer>().time = k.time;
            },
            {eng::Carried<Destroyer>(), eng::Carried<eng::ParticleEffect>()}};
}

eng::Template EnemyTemplates::Debris(const DebrisKind& k) {
    return {k.id, [k](Object& root) {
                root.AddComponent<DestroyedObjects>().fallSpeed = k.fallSpeed;
                // Pieces stand evenly on a circle of 0.3 m: four of them are a quarter turn apart.
                // With zero pieces the loop is skipped, so the division by k.pieces is never
                // reached.
                for (int i = 0; i < k.pieces; ++i) {
                    const float a = 6.2831855f * static_cast<float>(i) / static_cast<float>(k.pieces);
                    Object& piece = Child(root, "Piece", {std::cos(a) * 0.3f, 0.3f, std::sin(a) * 0.3f});
                    piece.SetLayer(eng::Layer::Prop);
                    piece.AddComponent<eng::BoxCollider>().SetSize({0.3f, 0.3f, 0.3f});
                    piece.AddComponent<eng::Rigidbody>().SetMass(0.3f);
                    AddVisual(piece, eng::VisualShape::Box, k.color, {0.3f, 0.3f, 0.3f});
                }
            },
            {eng::Carried<DestroyedObjects>()}};
}

eng::Template EnemyTemplates::Projectile(const ProjectileKind& k) const {
    return {k.id, [k](Object& root) {
                root.SetTag("EnemyProjectile");
                root.SetLayer(eng::Layer::Projectile);
                root.AddComponent<eng::Rigidbody>().SetMass(1.0f);
                root.AddComponent<eng::SphereCollider>().SetRadius(k.radius);
                auto& blast = root.AddComponent<ExplosiveItems>();
                blast.explosionRadius = k.explosionRadius;
                blast.damage = k.damage;
                blast.hitEffect = k.hitEffect;
                // The scale is a diameter while the collider takes a radius: a radius of 0.2 gives
                // a scale of 0.4, so the drawn ball matches the one that collides.
                AddVisual(root, eng::VisualShape::Sphere, k.color, Vector3::one() * (2.0f * k.radius));
            },
            {eng::Carried<ExplosiveItems>(), eng::Carried<eng::Rigidbody>()}};
}

eng::Template EnemyTemplates::Kind(const EnemyKind& k) const {
    // References are resolved now, not in the builder, so an unknown id throws while the templates
    // are made and not in the middle of a wave. An empty id is allowed and leaves an empty
    // template.
    const eng::Template coin = k.coin.empty() ? eng::Template{} : Require(k.coin, k.id);
    const std::vector<ItemReg> items = Items(k);
    const eng::Template projectile = k.projectile.empty() ? eng::Template{} : Require(k.projectile, k.id);
    const eng::Template debris = k.debris.empty() ? eng::Template{} : Require(k.debris, k.id);
    // The resolved templates are captured as copies, so the builder does not depend on where this
    // object keeps its list or on how that list grows.
    eng::Template t{k.id, [k, coin, items, projectile, debris](Object& root) {
                const bool chest = k.behaviour == EnemyBehaviour::Chest;
                const Body b = BodyOf(k);
                root.SetTag(chest ? "Chest" : "Enemy");
                root.SetLayer(eng::Layer::Enemy);
                auto& body = root.AddComponent<eng::Rigidbody>();
                // At five times the mass, the same impulse changes a boss's speed by a fifth as
                // much.
                body.SetMass(k.isBoss() ? 5.0f : 1.0f);
                // Walkers on flat ground: the contact with the ground is not needed.
                body.SetUseGravity(false);
                // With gravity off nothing would bring a lifted walker down again, so its height
                // is frozen as well. Freezing rotation keeps contacts from tipping the body over.
                body.SetConstraints(eng::RigidbodyConstraints::FreezePositionY |
                                    eng::RigidbodyConstraints::FreezeRotation);
                if (chest) {
                    // A kinematic body is not moved by contacts, so a crowd cannot push a chest
                    // away. The gravity and freeze settings above matter for the walkers.
                    body.SetIsKinematic(true);
                    auto& box = root.AddComponent<eng::BoxCollider>();
                    box.SetSize(Vector3{1.0f, 0.8f, 0.8f} * k.size);
                    // Half the box's height, which puts its base at the root's origin; the capsule
                    // below is raised by half its height for the same reason.
                    box.SetCenter({0.0f, 0.4f * k.size, 0.0f});
                } else {
                    auto& capsule = root.AddComponent<eng::CapsuleCollider>();
                    capsule.SetRadius(b.radius);
                    capsule.SetHeight(b.height);
                    capsule.SetCenter({0.0f, b.height * 0.5f, 0.0f});
                }
                auto& animator = root.AddComponent<eng::Animator>();
                // Comes back as the Enemy base, through which the shared fields are set once for
                // all behaviours. What belongs to one behaviour is added further down, after a
                // dynamic_cast.
                Enemy& e = AddBehaviour(root, k);
                e.kind = k.id;
                e.health = k.health;
                e.movementVars = k.movement;
                e.Coin = coin;
                // One animator on the root serves both roles, so hit and model animation go to the
                // same component.
                e.hitAnimator = &animator;
                e.modelAnimator = &animator;
                // The figure sits on its own child, apart from the root that carries the body and
                // collider.
                Object& model = Child(root, "Model");
                if (chest) {
                    AddVisual(model, eng::VisualShape::Box, k.color, Vector3{1.0f, 0.8f, 0.8f} * k.size).offset = {
                        0.0f, 0.4f * k.size, 0.0f};
                } else {
                    AddVisual(model, k.shape, k.color, Vector3::one() * k.size).accent = k.accent;
                }
                // The first number is the top of the figure, above which the bar floats by 0.35. A
                // Boss shape of size 1 has its bar at 3.55 m, and boss kinds get one twice as
                // wide.
                e.healthBar = &AddHealthBar(root, chest ? 0.8f * k.size : b.height, k.isBoss() ? 2.0f : 1.0f);
                if (auto* explosive = dynamic_cast<ExplosiveEnemy*>(&e)) {
                    // The blast's reach, shown while armed.
                    Object& warning = Child(root, "Warning");
                    auto& clip = warning.AddComponent<eng::ClipAnimation>();
                    // The clip lasts exactly as long as the fuse, so the warning and the blast are
                    // tuned by the one explosionDelay.
                    clip.AddClip("Warning", k.explosionDelay);
                    clip.defaultClip = "Warning";
                    // Drawn at the blast's diameter: an explosionRadius of 3 gives a sphere 6
                    // across, so what the player sees is the radius that the behaviour was given.
                    auto& v = AddVisual(warning, eng::VisualShape::Sphere, {1.0f, 0.2f, 0.1f, 0.3f},
                                        Vector3::one() * (2.0f * k.explosionRadius));
                    v.emission = 1.0f;
                    v.castShadow = false;
                    explosive->explosionAnim = &clip;
                } else if (auto* thrower = dynamic_cast<ThrowEnemy*>(&e)) {
                    thrower->items = items;
                    thrower->projectile = projectile;
                    // Above and ahead of the body, clear of its own capsule. A Boss shape of size
                    // 1 throws from 4.0 up and 1.4 forward; the margins of 0.8 and 0.5 do not grow
                    // with size.
                    thrower->throwPoint = &Child(root, "ThrowPoint", {0.0f, b.height + 0.8f, b.radius + 0.5f});
                } else if (auto* boss = dynamic_cast<Boss*>(&e)) {
                    boss->items = items;
                    Object& fx = Child(root, "SpawnEffect");
                    auto& particles = fx.AddComponent<eng::ParticleEffect>();
                    particles.loop = true;
                    particles.playOnAwake = true;
                    auto& v = AddVisual(fx, eng::VisualShape::Particles, {0.6f, 0.2f, 0.9f, 1.0f});
                    v.particles.count = 40;
                    v.particles.spread = 0.3f;
                    v.castShadow = false;
                    // The loop has no end of its own, so the object starts switched off and the
                    // boss keeps a pointer to it.
                    fx.SetActive(false);
                    boss->spawnEffect = &fx;
                } else if (auto* box = dynamic_cast<Chest*>(&e)) {
                    box->items = items;
                    // Although debris is looked up for any kind that names it, a chest is the one
                    // behaviour that receives it.
                    box->destroyedObj = debris;
                }
            }};
    // Worked out from the same record but outside the builder, so the promise can be read before
    // any object exists.
    t.carries = CarriedBy(k);
    return t;
}

// [SECTION] The whole content

EnemyTemplates::EnemyTemplates(const EnemyContent& content) {
    // The order matters: kinds come last because their coin, items, projectile and debris must
    // already be in the list when Kind asks for them. Pickups, debris and projectiles get no pool
    // registration here.
    for (const PickupKind& k : content.pickups) templates_.push_back(Pickup(k));
    for (const EffectKind& k : content.effects) {
        templates_.push_back(Effect(k));
        // back() is the template added just above, so the registration must follow its push_back
        // directly. The record's id serves as both template name and pool id.
        registrations_.push_back(PoolObject{k.id, templates_.back(), {}, false, k.poolSize});
    }
    for (const DebrisKind& k : content.debris) templates_.push_back(Debris(k));
    for (const ProjectileKind& k : content.projectiles) templates_.push_back(Projectile(k));
    // Enemies and chests share one record type, so one loop gives both a template and a pool
    // registration.
    for (const auto* list : {&content.enemies, &content.chests}) {
        for (const EnemyKind& k : *list) {
            templates_.push_back(Kind(k));
            registrations_.push_back(PoolObject{k.id, templates_.back(), {}, false, k.poolSize});
        }
    }
    // Bosses are left out of the registrations: the spawner instantiates its boss straight from
    // the template, so asking the pool for a boss id would not find one registered here.
    for (const EnemyKind& k : content.bosses) templates_.push_back(Kind(k));
}

// A plain search by exact name; of two templates with one id, the first made is returned. An
// unknown id gives null, for callers that can do without it.
const eng::Template* EnemyTemplates::Find(const std::string& id) const {
    for (const eng::Template& t : templates_)
        if (t.name == id) return &t;
    return nullptr;
}

// The throwing form of Find, used while the list is still being filled. An id defined later in the
// order therefore fails just like a misspelt one; `who` puts the referring record into the
// message.
const eng::Template& EnemyTemplates::Require(const std::string& id, const std::string& who) const {
    if (const eng::Template* t = Find(id)) return *t;
    throw std::invalid_argument("'" + who + "' names '" + id + "', which is not defined before it");
}

std::vector<ItemReg> EnemyTemplates::Items(const EnemyKind& k) const {
    // Keeps the record's order and repeats, with the chances passed on as they are. A kind without
    // items gets an empty list, and one unknown item makes the whole kind fail.
    std::vector<ItemReg> out;
    for (const DropEntry& d : k.items) out.push_back(ItemReg{Require(d.item, k.id), d.chance});
    return out;
}

// Hands out a copy, so a caller may change its registrations without touching the ones kept here.
std::vector<PoolObject> EnemyTemplates::PoolRegistrations() const { return registrations_; }
