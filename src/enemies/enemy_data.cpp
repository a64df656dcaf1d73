/*
 * Turns the two design-data files into one EnemyContent record, refusing values that are out of
 * range, ids used twice and references that name nothing. Load walks the lists one after another;
 * each entry passes a key check, has its fields copied into a plain record and claims its id in a
 * set shared by both files. References between entries are kept as id strings while reading and
 * are checked in one pass at the end, when the lists are full. That pass pairs records with their
 * nodes by position, so the vectors must keep the order and length of the lists in the files. Game
 * keeps a single loaded copy for the whole run.
 */
#include "enemies/enemy_data.h"

#include <array>
#include <cstdlib>
#include <set>
#include <utility>

namespace {

using eng::DataNode;

// The list an entry stands in limits its behaviour: "Throw" under "enemies" matches nothing here,
// just as "Melee" under "bosses" matches nothing in kBoss. Chest is in neither table, since only
// ReadChest sets it.
constexpr std::array<std::pair<std::string_view, EnemyBehaviour>, 3> kRegular{{
    {"Melee", EnemyBehaviour::Melee},
    {"Jump", EnemyBehaviour::Jump},
    {"Explosive", EnemyBehaviour::Explosive},
}};
constexpr std::array<std::pair<std::string_view, EnemyBehaviour>, 2> kBoss{{
    {"Boss", EnemyBehaviour::Boss},
    {"Throw", EnemyBehaviour::Throw},
}};
constexpr std::array<std::pair<std::string_view, ItemType>, 4> kItemTypes{{
    {"Coin", ItemType::Coin},
    {"Shield", ItemType::Shield},
    {"Health", ItemType::Health},
    {"Gem", ItemType::Gem},
}};
constexpr std::array<std::pair<std::string_view, eng::VisualShape>, 3> kFigures{{
    {"Enemy", eng::VisualShape::Enemy},
    {"Brute", eng::VisualShape::Brute},
    {"Boss", eng::VisualShape::Boss},
}};
constexpr std::array<std::pair<std::string_view, eng::VisualShape>, 6> kPickupShapes{{
    {"Coin", eng::VisualShape::Coin},
    {"Gem", eng::VisualShape::Gem},
    {"Sphere", eng::VisualShape::Sphere},
    {"Box", eng::VisualShape::Box},
    {"Capsule", eng::VisualShape::Capsule},
    {"Cylinder", eng::VisualShape::Cylinder},
}};

// Upper limit for health, damage, throw force and the chances in drop and minion tables. A chance
// may therefore be above 1, and nothing here requires a table to add up to a given total.
constexpr float kBig = 1e6f;

// Example: "#ff8000" has 7 characters, so red is ff = 255/255 = 1, green is 80 = 128/255, about
// 0.5, and blue is 0; alpha is 1 because only the 9-character form carries it.
eng::Color ColorOf(const DataNode& n) {
    const std::string text = n.Text();
    const bool shortForm = text.size() == 7, longForm = text.size() == 9;
    if (text.empty() || text[0] != '#' || !(shortForm || longForm) ||
        text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        n.Fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got \"" + text + "\"");
    // The index is where the two digits start, counting the '#' as 0. strtol gives no sign of bad
    // digits here, so this relies on the check above.
    auto channel = [&](size_t i) { return static_cast<float>(std::strtol(text.substr(i, 2).c_str(), nullptr, 16)) / 255.0f; };
    return {channel(1), channel(3), channel(5), longForm ? channel(7) : 1.0f};
}

// The fallback covers a missing key only; a colour that is present but malformed still ends in
// Fail.
eng::Color ColorOr(const DataNode& entry, std::string_view key, eng::Color fallback) {
    auto n = entry.Optional(key);
    return n ? ColorOf(*n) : fallback;
}

// An id that names nothing else in either file.
class Ids {
public:
    void Claim(const DataNode& entry, const std::string& id) {
        // insert both tests and records the id: its second value is false when the id was there
        // already, so the later of two equal entries is the one reported. The comparison is exact,
        // so "Gem" and "gem" are different ids.
        if (!seen_.insert(id).second) entry.Field("id").Fail("the id \"" + id + "\" is already used");
    }

private:
    std::set<std::string> seen_;
};

// Entries stay in file order, because CheckReferences finds the node of items[j] again by its
// position j.
std::vector<DropEntry> Drops(const DataNode& entry) {
    std::vector<DropEntry> out;
    for (DataNode d : entry.Field("items").Items()) {
        d.OnlyKeys({"item", "chance"});
        out.push_back({d.Field("item").NonEmptyText(), d.Field("chance").Float(0.0f, kBig)});
    }
    return out;
}

void ReadMovement(const DataNode& e, EnemyKind& k) {
    k.movement.speed = e.Field("speed").Float(0.0f, 100.0f);
    k.movement.stopDistance = e.Field("stopDistance").Float(0.0f, 100.0f);
    // The lower limit is above 0 because this is also the length of a detour leg: in
    // Enemy::FindNewPath a leg of length 0 would end where the enemy already stands.
    k.movement.obstacleDetectionDistance = e.Field("obstacleDetectionDistance").Float(0.1f, 100.0f);
}

void ReadAttack(const DataNode& e, EnemyKind& k) {
    k.attackRange = e.Field("attackRange").Float(0.0f, 1000.0f);
    k.attackDamage = e.Field("attackDamage").Float(0.0f, kBig);
    k.attackCooldown = e.Field("attackCooldown").Float(0.0f, 1000.0f);
}

// The fields every kind has; `health` is the full hit points the bar divides by.
void ReadCommon(const DataNode& e, EnemyKind& k) {
    k.id = e.Field("id").NonEmptyText();
    k.health = e.Field("health").Float(0.0f, kBig);
    // The range above starts at 0, so zero itself has to be refused separately.
    if (k.health <= 0.0f) e.Field("health").Fail("must be above 0 (the health bar shows health / full health)");
    k.size = e.FloatOr("size", 1.0f, 0.1f, 20.0f);
    k.color = ColorOf(e.Field("color"));
    // The fallback is the record's own initial value, so changing it in EnemyKind is enough. The
    // fallbacks for size and poolSize are written out here and must be changed here as well.
    k.accent = ColorOr(e, "accent", k.accent);
    k.poolSize = e.IntOr("poolSize", 0, 0, 5000);
}

EnemyKind ReadKind(DataNode e, bool boss) {
    e = e.Named("id");
    // One key list serves all behaviours, so a key that belongs to another one, such as windUp on
    // a Melee kind, is accepted but not read.
    e.OnlyKeys({"id", "behaviour", "health", "speed", "stopDistance", "obstacleDetectionDistance", "size", "shape",
                "color", "accent", "coin", "poolSize", "attackRange", "attackDamage", "attackCooldown",
                "explosionRadius", "explosionDamage", "explosionDelay", "projectile", "throwForce", "windUp",
                "strikeRadius", "minions",
                "enemyAmount", "spawnRadius", "spawnRate", "items"});
    EnemyKind k;
    ReadCommon(e, k);
    // The two tables are arrays of different lengths and so of different types, which is why the
    // choice is between two calls and not between two tables.
    k.behaviour = boss ? e.Field("behaviour").Member(kBoss) : e.Field("behaviour").Member(kRegular);
    ReadMovement(e, k);
    // The default figure follows the list and not the behaviour, so a Throw kind also gets the
    // Boss figure.
    k.shape = e.Has("shape") ? e.Field("shape").Member(kFigures)
                             : (boss ? eng::VisualShape::Boss : eng::VisualShape::Enemy);
    k.coin = e.TextOr("coin", "");
    // Only the fields of the chosen behaviour are filled. The rest keep their initial values, and
    // the empty projectile, minions and items are what makes CheckReferences pass over them.
    switch (k.behaviour) {
        case EnemyBehaviour::Melee:
        case EnemyBehaviour::Jump: ReadAttack(e, k); break;
        case EnemyBehaviour::Explosive:
            k.explosionRadius = e.FloatOr("explosionRadius", 5.0f, 0.1f, 100.0f);
            k.explosionDamage = e.FloatOr("explosionDamage", 50.0f, 0.0f, kBig);
            k.explosionDelay = e.FloatOr("explosionDelay", 1.2f, 0.0f, 100.0f);
            break;
        case EnemyBehaviour::Throw:
            ReadAttack(e, k);
            k.projectile = e.Field("projectile").NonEmptyText();
            k.throwForce = e.Field("throwForce").Float(0.0f, kBig);
            k.windUp = e.FloatOr("windUp", k.windUp, 0.1f, 10.0f);
            k.strikeRadius = e.FloatOr("strikeRadius", k.strikeRadius, 0.1f, 100.0f);
            k.items = Drops(e);
            break;
        case EnemyBehaviour::Boss:
            ReadAttack(e, k);
            for (DataNode m : e.Field("minions").Items()) {
                m.OnlyKeys({"enemy", "chance"});
                k.minions.push_back({m.Field("enemy").NonEmptyText(), m.Field("chance").Float(0.0f, kBig)});
            }
            k.enemyAmount = e.Field("enemyAmount").Int(0, 1000);
            k.spawnRadius = e.FloatOr("spawnRadius", 10.0f, 0.0f, 1000.0f);
            k.spawnRate = e.FloatOr("spawnRate", 1.0f, 0.01f, 1000.0f);
            k.items = Drops(e);
            break;
        // Not reached from either table; it is listed so that the switch names every behaviour
        // and, with no default, a compiler can warn when a new one is added.
        case EnemyBehaviour::Chest: break;
    }
    return k;
}

EnemyKind ReadChest(DataNode e) {
    e = e.Named("id");
    e.OnlyKeys({"id", "health", "size", "color", "accent", "debris", "poolSize", "items"});
    EnemyKind k;
    k.behaviour = EnemyBehaviour::Chest;
    ReadCommon(e, k);
    k.shape = eng::VisualShape::Box;
    // Movement starts with a speed of 3, so a chest has to be set to 0 explicitly.
    k.movement.speed = 0.0f;
    k.debris = e.Field("debris").NonEmptyText();
    k.items = Drops(e);
    return k;
}

// Each fallback is the style's own default, so a block with only "count" changes the count and
// nothing else.
eng::ParticleStyle ReadParticles(const DataNode& p) {
    p.OnlyKeys({"count", "speed", "spread", "gravity", "lifetime", "size", "additive"});
    eng::ParticleStyle s;
    s.count = p.IntOr("count", s.count, 1, 1000);
    s.speed = p.FloatOr("speed", s.speed, 0.0f, 100.0f);
    s.spread = p.FloatOr("spread", s.spread, 0.0f, 1.0f);
    s.gravity = p.FloatOr("gravity", s.gravity, -100.0f, 100.0f);
    s.lifetime = p.FloatOr("lifetime", s.lifetime, 0.01f, 100.0f);
    s.size = p.FloatOr("size", s.size, 0.01f, 100.0f);
    s.additive = p.BoolOr("additive", s.additive);
    return s;
}

// A reference from `node` that must name an entry of `kind` ("pickup", ...).
void Require(const DataNode& node, const std::string& id, bool exists, const char* kind) {
    if (!exists) node.Fail("names \"" + id + "\", which is no " + std::string(kind) + " id");
}

template <class T>
bool Contains(const std::vector<T>& list, const std::string& id) {
    for (const T& t : list)
        if (t.id == id) return true;
    return false;
}

// Every cross reference: coins and items name pickups, projectiles exist and their
// effects are effects, minions are regular kinds, chests' debris exists.
void CheckReferences(const EnemyContent& c, const eng::DataFile& enemies, const eng::DataFile& pickups) {
    auto checkKinds = [&](const char* list, const std::vector<EnemyKind>& kinds, const eng::DataFile& file) {
        const std::vector<DataNode> nodes = file.root().Field(list).Items();
        // nodes[i] is the source of kinds[i] only because Load adds exactly one record per list
        // item, in order. Skipping or sorting entries there would blame the wrong entry or index
        // past the end.
        for (size_t i = 0; i < kinds.size(); ++i) {
            const EnemyKind& k = kinds[i];
            const DataNode e = nodes[i].Named("id");
            // The test for empty must come first: the arguments of Require are evaluated even when
            // the id exists, and a kind without a coin may have no "coin" node to look up.
            if (!k.coin.empty()) Require(e.Field("coin"), k.coin, Contains(c.pickups, k.coin), "pickup");
            for (size_t j = 0; j < k.items.size(); ++j)
                Require(e.Field("items").At(j).Field("item"), k.items[j].item, Contains(c.pickups, k.items[j].item),
                        "pickup");
            if (!k.projectile.empty())
                Require(e.Field("projectile"), k.projectile, Contains(c.projectiles, k.projectile), "projectile");
            // Minions are looked up among the regular kinds alone, so a boss cannot name another
            // boss or a chest.
            for (size_t j = 0; j < k.minions.size(); ++j)
                Require(e.Field("minions").At(j).Field("enemy"), k.minions[j].poolObjectId,
                        Contains(c.enemies, k.minions[j].poolObjectId), "regular enemy");
            if (!k.debris.empty()) Require(e.Field("debris"), k.debris, Contains(c.debris, k.debris), "debris");
        }
    };
    checkKinds("enemies", c.enemies, enemies);
    checkKinds("bosses", c.bosses, enemies);
    checkKinds("chests", c.chests, pickups);
    const std::vector<DataNode> nodes = enemies.root().Field("projectiles").Items();
    for (size_t i = 0; i < c.projectiles.size(); ++i)
        Require(nodes[i].Named("id").Field("hitEffect"), c.projectiles[i].hitEffect,
                Contains(c.effects, c.projectiles[i].hitEffect), "effect");
    // Enemy::Death asks for "Hit" by a literal name that no record has to mention, so the
    // reference checks above would not notice that it is missing.
    for (const char* needed : {"Hit", "Explosion"})
        if (!Contains(c.effects, needed))
            enemies.root().Field("effects").Fail(std::string("the effect \"") + needed +
                                                 "\" is missing (deaths and blasts take it from the pool)");
}

}  // namespace

std::string EnemyData::EnemiesPath() { return eng::DesignData::PathOf("enemies.json"); }
std::string EnemyData::PickupsPath() { return eng::DesignData::PathOf("pickups.json"); }

EnemyContent EnemyData::Load(const std::string& enemiesPath, const std::string& pickupsPath) {
    const eng::DataFile enemies = eng::DataFile::Load(enemiesPath);
    const eng::DataFile pickups = eng::DataFile::Load(pickupsPath);
    enemies.root().OnlyKeys({"effects", "projectiles", "enemies", "bosses"});
    pickups.root().OnlyKeys({"pickups", "debris", "chests"});
    EnemyContent c;
    // One set for both files: a pickup and an enemy cannot share an id either.
    Ids ids;

    for (DataNode p : pickups.root().Field("pickups").Items()) {
        p = p.Named("id");
        p.OnlyKeys({"id", "type", "value", "shape", "color"});
        PickupKind k;
        k.id = p.Field("id").NonEmptyText();
        ids.Claim(p, k.id);
        k.type = p.Field("type").Member(kItemTypes);
        k.value = p.Field("value").Int(1, 1000000);
        // Without a shape only a Gem gets its own figure; Shield and Health pickups look like
        // coins.
        k.shape = p.Has("shape") ? p.Field("shape").Member(kPickupShapes)
                                 : (k.type == ItemType::Gem ? eng::VisualShape::Gem : eng::VisualShape::Coin);
        k.color = ColorOf(p.Field("color"));
        c.pickups.push_back(k);
    }
    for (DataNode d : pickups.root().Field("debris").Items()) {
        d = d.Named("id");
        d.OnlyKeys({"id", "pieces", "fallSpeed", "color"});
        DebrisKind k;
        k.id = d.Field("id").NonEmptyText();
        ids.Claim(d, k.id);
        k.pieces = d.Field("pieces").Int(1, 50);
        k.fallSpeed = d.Field("fallSpeed").Float(0.0f, 100.0f);
        k.color = ColorOf(d.Field("color"));
        c.debris.push_back(k);
    }
    for (DataNode e : enemies.root().Field("effects").Items()) {
        e = e.Named("id");
        e.OnlyKeys({"id", "time", "poolSize", "color", "particles"});
        EffectKind k;
        k.id = e.Field("id").NonEmptyText();
        ids.Claim(e, k.id);
        k.time = e.Field("time").Float(0.01f, 100.0f);
        k.poolSize = e.IntOr("poolSize", 0, 0, 5000);
        k.color = ColorOr(e, "color", k.color);
        if (auto p = e.Optional("particles")) k.particles = ReadParticles(*p);
        c.effects.push_back(k);
    }
    for (DataNode p : enemies.root().Field("projectiles").Items()) {
        p = p.Named("id");
        p.OnlyKeys({"id", "radius", "explosionRadius", "damage", "hitEffect", "color"});
        ProjectileKind k;
        k.id = p.Field("id").NonEmptyText();
        ids.Claim(p, k.id);
        k.radius = p.Field("radius").Float(0.05f, 10.0f);
        k.explosionRadius = p.Field("explosionRadius").Float(0.05f, 100.0f);
        k.damage = p.Field("damage").Int(0, 1000000);
        k.hitEffect = p.Field("hitEffect").NonEmptyText();
        k.color = ColorOr(p, "color", k.color);
        c.projectiles.push_back(k);
    }
    for (DataNode e : enemies.root().Field("enemies").Items()) {
        c.enemies.push_back(ReadKind(e, false));
        // ReadKind names its own copy of the node, so the loop's node is named again here for the
        // message.
        ids.Claim(e.Named("id"), c.enemies.back().id);
    }
    for (DataNode e : enemies.root().Field("bosses").Items()) {
        c.bosses.push_back(ReadKind(e, true));
        ids.Claim(e.Named("id"), c.bosses.back().id);
    }
    for (DataNode e : pickups.root().Field("chests").Items()) {
        c.chests.push_back(ReadChest(e));
        ids.Claim(e.Named("id"), c.chests.back().id);
    }
    // Has to come last: a boss may name any regular kind and a projectile any effect, wherever
    // they stand in their lists.
    CheckReferences(c, enemies, pickups);
    return c;
}

const EnemyContent& EnemyData::Game() {
    // Loaded on the first call and kept until the program ends, so later edits to the files are
    // not seen. If Load throws, the next call tries again.
    static const EnemyContent content = Load();
    return content;
}
