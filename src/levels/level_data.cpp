/*
 * Turns the two JSON design files into level and map structs, and stops at the first broken rule
 * by throwing an error that names the place. Each reader checks its fields while it still holds
 * the JSON node, so the node itself reports the fault. Rules that span both files, or need the
 * enemies' data or the run's limits, are checked afterwards on the finished structs, where the
 * place is worked out again from the level's position in the content. The combined load covers the
 * map references only; the enemy and vitals checks are separate calls that need its result.
 */
#include "levels/level_data.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "platform/core/design_data.h"

// [SECTION] Reading
// [SECTION] Levels

// One spawn brings at most this many: a bigger crowd is a faster rate, not one burst.
constexpr int32_t kMostInAGroup = 64;
constexpr std::array<std::pair<std::string_view, SpawnFormation>, 2> kFormations{{
    {"side", SpawnFormation::Side},
    {"ring", SpawnFormation::Ring},
}};
// [SECTION] Maps
// [SECTION] Cross-checks

namespace {

using eng::DataNode;

// [SECTION] Reading

// Built by appending: GCC 12 at -O3 misreads "[" + std::to_string(i) as an overlapping copy.
std::string At(size_t i) {
    std::string s = "[";
    s += std::to_string(i);
    s += ']';
    return s;
}

// The length is checked before any element is read, so a list of two or four numbers is reported
// as a whole and not as a missing or ignored element.
eng::Vector3 Vec3(const DataNode& v) {
    if (!v.IsArray() || v.size() != 3) v.Fail("expected a list of three numbers [x, y, z]");
    return {v.At(0).Float(), v.At(1).Float(), v.At(2).Float()};
}

// "#rrggbb" or "#rrggbbaa".
eng::Color Colour(const DataNode& v) {
    const std::string s = v.Text();
    // Gives -1 for a character that is no hexadecimal digit, which the loop below turns into an
    // error.
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') v.Fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got \"" + s + "\"");
    // Alpha starts at 1, so the six-digit form, which never writes the fourth entry, comes out
    // opaque.
    std::array<float, 4> c{0, 0, 0, 1};
    // Steps over the '#' and takes two digits at a time: i = 1, 3, 5, 7 fills c[0] to c[3].
    // "#ff8000" gives 255/255 = 1, 128/255 = about 0.502 and 0.
    for (size_t i = 1; i + 1 < s.size(); i += 2) {
        const int hi = hex(s[i]), lo = hex(s[i + 1]);
        if (hi < 0 || lo < 0) v.Fail("\"" + s + "\" is not a hexadecimal colour");
        c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return {c[0], c[1], c[2], c[3]};
}

float Positive(const DataNode& v, const char* what) {
    const float f = v.Float();
    // Written as "not above 0" so that a NaN is refused along with 0 and negative numbers; f <= 0
    // would let it through.
    if (!(f > 0.0f)) v.Fail(std::string("must be above 0") + what);
    return f;
}

// [SECTION] Levels

Levels ReadLevel(DataNode v, bool endless) {
    v = v.Named("id");
    v.OnlyKeys({"id", "mapId", "boss", "enemyRegistry", "waves", "HP", "Shield", "CurrentLevel",
                "LevelProgressGainInPercent", "LevelProgressDifficulty", "RewardGemAmounts"});
    Levels l;
    l.id = v.Field("id").NonEmptyText();
    l.mapId = v.Field("mapId").Int(0);
    l.boss = v.Field("boss").Text();
    // An empty boss is accepted for the endless level only; CheckEnemies relies on this and skips
    // the boss lookup when the id is empty.
    if (!endless && l.boss.empty()) v.Field("boss").Fail("a daily level needs a boss");

    const DataNode reg = v.Field("enemyRegistry");
    if (reg.size() == 0) reg.Fail("a level needs at least one enemy kind");
    // The chances are weights and need not add up to 100: 60 and 20 give a total of 80, so the
    // first kind is picked three times in four. A single chance of 0 is allowed as long as another
    // one is above 0.
    float total = 0.0f;
    for (const DataNode& e : reg.Items()) {
        EnemyReg r = LevelDataFiles::ReadEnemyKind(e);
        total += r.chance;
        l.enemyRegistry.push_back(std::move(r));
    }
    // The weighted pick draws in [0, total]: with nothing to weigh it always takes the first.
    if (!(total > 0.0f)) reg.Fail("the chances must add up to more than 0");

    l.waves = LevelDataFiles::ReadWaves(v.Field("waves"), endless);

    l.HP = Positive(v.Field("HP"), "");
    l.Shield = v.Field("Shield").Float(0.0f);
    l.CurrentLevel = v.Field("CurrentLevel").Int(1);
    l.LevelProgressGainInPercent = Positive(v.Field("LevelProgressGainInPercent"), " (else the hero never levels up)");
    l.LevelProgressDifficulty = Positive(v.Field("LevelProgressDifficulty"), " (the level progress divides by it)");
    l.RewardGemAmounts = v.Field("RewardGemAmounts").Int(0);
    return l;
}

// [SECTION] Maps

constexpr std::array<std::pair<std::string_view, eng::VisualShape>, 5> kShapes{{
    {"Box", eng::VisualShape::Box},
    {"Cylinder", eng::VisualShape::Cylinder},
    {"Sphere", eng::VisualShape::Sphere},
    {"Cone", eng::VisualShape::Cone},
    {"Capsule", eng::VisualShape::Capsule},
}};

// The area is centred on the origin, and a point exactly on the edge counts as outside: with width
// 40, x must lie strictly between -20 and 20. Height is ignored. The map's width and depth must
// have been read before this is called.
bool InsideArea(const LevelMap& m, eng::Vector3 p) {
    return std::fabs(p.x) < m.width * 0.5f && std::fabs(p.z) < m.depth * 0.5f;
}

// Reads one obstacle or prop. The map passed in is still being filled; only its width and depth
// are used here.
MapPiece ReadPiece(const DataNode& v, bool prop, const LevelMap& m) {
    if (prop)
        v.OnlyKeys({"name", "shape", "position", "size", "rotationY", "color", "solid"});
    else
        v.OnlyKeys({"name", "shape", "position", "size", "rotationY", "color"});
    MapPiece p;
    p.name = v.Field("name").NonEmptyText();
    p.shape = v.Field("shape").Member(kShapes);
    p.position = Vec3(v.Field("position"));
    // Tests the centre only, so a large piece near the edge may reach past it.
    if (!InsideArea(m, p.position)) v.Field("position").Fail("lies outside the playing area");
    const DataNode size = v.Field("size");
    p.size = Vec3(size);
    if (!(p.size.x > 0.0f && p.size.y > 0.0f && p.size.z > 0.0f)) size.Fail("every extent must be above 0");
    // Round shapes get round colliders: their footprint must be a circle.
    if (p.shape != eng::VisualShape::Box && p.size.x != p.size.z) size.Fail("a round shape needs equal x and z extents");
    p.rotationY = v.FloatOr("rotationY", 0.0f);
    p.color = Colour(v.Field("color"));
    // An obstacle is solid without saying so, and "solid" is not among its permitted keys; a prop
    // blocks only when its data asks for it.
    p.solid = prop ? v.BoolOr("solid", false) : true;
    return p;
}

LevelMap ReadMap(DataNode v) {
    v = v.Named("id");
    v.OnlyKeys({"id", "name", "width", "depth", "wallHeight", "wallThickness", "groundColor", "wallColor", "sky",
                "ambient", "sunColor", "sunIntensity", "playerStart", "zone", "obstacles", "props"});
    LevelMap m;
    m.id = v.Field("id").NonEmptyText();
    m.name = v.Field("name").NonEmptyText();
    // Width and depth have to be read before the start, the zone and the pieces, since all of
    // those are tested against the playing area.
    m.width = Positive(v.Field("width"), "");
    m.depth = Positive(v.Field("depth"), "");
    m.wallHeight = Positive(v.Field("wallHeight"), "");
    m.wallThickness = Positive(v.Field("wallThickness"), "");
    m.groundColor = Colour(v.Field("groundColor"));
    m.wallColor = Colour(v.Field("wallColor"));
    m.sky = Colour(v.Field("sky"));
    m.ambient = Colour(v.Field("ambient"));
    m.sunColor = Colour(v.Field("sunColor"));
    m.sunIntensity = v.Field("sunIntensity").Float(0.0f);
    m.playerStart = Vec3(v.Field("playerStart"));
    if (!InsideArea(m, m.playerStart)) v.Field("playerStart").Fail("lies outside the playing area");
    m.zone = Vec3(v.Field("zone"));
    if (!InsideArea(m, m.zone)) v.Field("zone").Fail("lies outside the playing area");

    // One set serves both lists, so a prop cannot take the name of an obstacle either.
    std::set<std::string> names;
    auto readPieces = [&](const char* key, bool prop, std::vector<MapPiece>& out) {
        for (const DataNode& item : v.Field(key).Items()) {
            MapPiece p = ReadPiece(item, prop, m);
            if (!names.insert(p.name).second) item.Field("name").Fail("\"" + p.name + "\" is used twice in this map");
            out.push_back(std::move(p));
        }
    };
    readPieces("obstacles", false, m.obstacles);
    readPieces("props", true, m.props);

    // The hero must not start inside something it cannot leave.
    constexpr float kHeroRadius = 0.6f;
    // Runs once both lists are complete. Pieces that are not solid are passed over, so the hero
    // may start under a canopy, for example.
    auto blocks = [&](const std::vector<MapPiece>& pieces, const char* key) {
        for (size_t i = 0; i < pieces.size(); ++i)
            if (pieces[i].solid && FootprintNear(pieces[i], m.playerStart, kHeroRadius))
                v.Field("playerStart")
                    .Fail("the hero would start inside " + std::string(key) + At(i) + " (\"" + pieces[i].name + "\")");
    };
    blocks(m.obstacles, "obstacles");
    blocks(m.props, "props");
    return m;
}

// [SECTION] Cross-checks

// Where a level sits in levels.json, for messages: entry and its name.
struct LevelPlace {
    std::string entry;
    std::string name;
};

// Finds the level by its address, not its id: l must be the endless level or an element of
// c.levels itself. For a copy the pointer subtraction would be meaningless. The fifth daily level
// gives "levels[4]".
LevelPlace PlaceOf(const LevelContent& c, const Levels& l) {
    if (&l == &c.endlessLevel) return {"endlessLevel", l.id};
    return {"levels" + At(static_cast<size_t>(&l - c.levels.data())), l.id};
}

// Used by the checks that run after reading, when there is no JSON node left to report the fault.
[[noreturn]] void FailAt(const std::string& file, const LevelPlace& at, const std::string& field, const std::string& reason) {
    throw eng::DesignDataError(file, at.entry, at.name, field, reason);
}

}  // namespace

bool FootprintNear(const MapPiece& piece, eng::Vector3 p, float radius) {
    const float dx = p.x - piece.position.x, dz = p.z - piece.position.z;
    if (piece.shape != eng::VisualShape::Box) {
        // size.x is the diameter. A piece 2 wide and a radius of 0.6 give r = 1.6, so a point 1.5
        // away is near (2.25 < 2.56). Comparing squares saves the root.
        const float r = piece.size.x * 0.5f + radius;
        return dx * dx + dz * dz < r * r;
    }
    // Into the box's own frame: turned back by its rotation about y.
    const float a = piece.rotationY * 3.14159265f / 180.0f;
    // Take a box of x 4 and z 1 turned by 90 degrees, and a point at dx 0, dz 1.5: lx becomes -1.5
    // and lz 0. With radius 0.6 the limits are 2.6 and 1.1, so the point is near, while unturned
    // its 1.5 along z would have missed.
    const float lx = dx * std::cos(a) - dz * std::sin(a);
    const float lz = dx * std::sin(a) + dz * std::cos(a);
    // The rectangle grows by the radius on each side and keeps its square corners.
    return std::fabs(lx) < piece.size.x * 0.5f + radius && std::fabs(lz) < piece.size.z * 0.5f + radius;
}

// Adds up the seconds that are counted down. Waves of 45, 60 and 0 give 105 for a daily level,
// whose last wave is left out; 45, 60 and 30 give 135 for an endless run. A daily level with a
// single wave gives 0.
int32_t Levels::TimedSeconds(bool endless) const {
    int32_t total = 0;
    for (size_t i = 0; i < waves.size(); ++i)
        if (endless || i + 1 < waves.size()) total += waves[i].Time;
    return total;
}

EnemyReg LevelDataFiles::ReadEnemyKind(const eng::DataNode& e) {
    e.OnlyKeys({"enemy", "chance", "group", "formation"});
    EnemyReg r;
    r.poolObjectId = e.Field("enemy").NonEmptyText();
    r.chance = e.Field("chance").Float(0.0f);
    r.group = e.IntOr("group", 1, 1, kMostInAGroup);
    // Without the key the formation keeps the default that EnemyReg itself sets.
    if (const auto f = e.Optional("formation")) r.formation = f->Member(kFormations);
    return r;
}

std::vector<Wave> LevelDataFiles::ReadWaves(const eng::DataNode& waves, bool endless) {
    if (waves.size() == 0) waves.Fail("a level needs at least one wave");
    std::vector<Wave> out;
    for (size_t i = 0; i < waves.size(); ++i) {
        const DataNode w = waves.At(i);
        w.OnlyKeys({"Time", "SpawnRate"});
        // A daily level's boss wave is not counted down; every other wave is (an
        // endless run repeats its last entry, so that one is counted down too).
        const bool bossWave = !endless && i + 1 == waves.size();
        Wave wave;
        // The lower bound depends on the position: a Time of 0 passes in the last entry of a daily
        // level and fails in any other, and in an endless level it fails everywhere. A daily
        // level's only wave is its boss wave.
        wave.Time = w.Field("Time").Int(bossWave ? 0 : 1);
        // This is an interval, so a smaller number means more enemies: 0.5 is two spawns a second.
        // The check for 0 keeps the interval from vanishing.
        wave.SpawnRate = Positive(w.Field("SpawnRate"), " (seconds between two spawns)");
        out.push_back(wave);
    }
    return out;
}

std::string LevelDataFiles::LevelsPath() { return eng::DesignData::PathOf("levels.json"); }

std::string LevelDataFiles::MapsPath() { return eng::DesignData::PathOf("maps.json"); }

LevelContent LevelDataFiles::LoadLevels(const std::string& path) {
    const eng::DataFile file = eng::DataFile::Load(path);
    const DataNode root = file.root();
    root.OnlyKeys({"initialLevelStates", "levels", "endlessLevel"});
    LevelContent c;

    const DataNode states = root.Field("initialLevelStates");
    // Stored on the first launch before the calendar rule rebuilds the list.
    if (states.size() == 0) states.Fail("must not be empty");
    // A shorter list is accepted, because the level manager's calendar rules give a default state
    // to each level without an entry.
    if (static_cast<int>(states.size()) > kDailyLevels)
        states.Fail("has more entries than the " + std::to_string(kDailyLevels) + " daily levels");
    // The bounds 0 to 2 are what makes the cast to LevelState valid.
    for (const DataNode& s : states.Items()) c.initialLevelStates.push_back(static_cast<LevelState>(s.Int(0, 2)));

    const DataNode levels = root.Field("levels");
    if (static_cast<int>(levels.size()) != kDailyLevels)
        levels.Fail("expected exactly " + std::to_string(kDailyLevels) + " daily levels, found " +
                    std::to_string(levels.size()));
    // Shared by the daily levels and the endless one, so an id in an error message points to one
    // level.
    std::set<std::string> ids;
    for (const DataNode& item : levels.Items()) {
        Levels l = ReadLevel(item, false);
        if (!ids.insert(l.id).second) item.Named("id").Field("id").Fail("\"" + l.id + "\" is used twice");
        // The order read is the order kept: the position in this list is the level number minus
        // one.
        c.levels.push_back(std::move(l));
    }
    const DataNode endless = root.Field("endlessLevel");
    c.endlessLevel = ReadLevel(endless, true);
    if (!ids.insert(c.endlessLevel.id).second)
        endless.Field("id").Fail("\"" + c.endlessLevel.id + "\" is used by a daily level too");
    return c;
}

// The order in the file matters, as a level's mapId and kEndlessMap are indexes into the returned
// list.
std::vector<LevelMap> LevelDataFiles::LoadMaps(const std::string& path) {
    const eng::DataFile file = eng::DataFile::Load(path);
    const DataNode root = file.root();
    root.OnlyKeys({"maps"});
    const DataNode list = root.Field("maps");
    if (list.size() == 0) list.Fail("a level scene needs at least one map");
    std::vector<LevelMap> maps;
    std::set<std::string> ids;
    for (const DataNode& item : list.Items()) {
        LevelMap m = ReadMap(item);
        if (!ids.insert(m.id).second) item.Named("id").Field("id").Fail("\"" + m.id + "\" is used twice");
        maps.push_back(std::move(m));
    }
    return maps;
}

LevelSceneContent LevelDataFiles::Load(const std::string& levelsPath, const std::string& mapsPath) {
    // Braces evaluate from left to right, so when both files are bad the levels file is reported
    // first.
    LevelSceneContent c{LoadLevels(levelsPath), LoadMaps(mapsPath)};
    const int mapCount = static_cast<int>(c.maps.size());
    // An index of 3 needs at least four maps. The field is left empty because no entry in the
    // levels file sets this index.
    if (mapCount <= kEndlessMap)
        FailAt(levelsPath, PlaceOf(c.levels, c.levels.endlessLevel), "",
               "the endless run starts on map " + std::to_string(kEndlessMap) + ", but " + mapsPath + " has only " +
                   std::to_string(mapCount) + " maps");
    // Only the upper end is tested here, since ReadLevel has already refused a negative mapId.
    // With four maps, 3 passes and 4 fails.
    auto check = [&](const Levels& l) {
        if (l.mapId >= mapCount)
            FailAt(levelsPath, PlaceOf(c.levels, l), "mapId",
                   "map " + std::to_string(l.mapId) + " does not exist (" + mapsPath + " has " +
                       std::to_string(mapCount) + " maps)");
    };
    // The loop must bind by reference: PlaceOf works from the address of the element inside c.
    for (const Levels& l : c.levels.levels) check(l);
    check(c.levels.endlessLevel);
    return c;
}

// Both functions must be set, as calling an empty std::function throws std::bad_function_call
// instead of a design data error.
void LevelDataFiles::CheckEnemies(const LevelContent& content,
                                  const std::function<bool(const std::string&)>& isEnemyKind,
                                  const std::function<bool(const std::string&)>& isBoss, const std::string& levelsPath) {
    auto check = [&](const Levels& l) {
        for (size_t i = 0; i < l.enemyRegistry.size(); ++i)
            if (!isEnemyKind(l.enemyRegistry[i].poolObjectId))
                FailAt(levelsPath, PlaceOf(content, l), "enemyRegistry" + At(i) + ".enemy",
                       "no enemy kind \"" + l.enemyRegistry[i].poolObjectId + "\" in the enemies' data");
        if (!l.boss.empty() && !isBoss(l.boss))
            FailAt(levelsPath, PlaceOf(content, l), "boss", "no boss \"" + l.boss + "\" in the enemies' data");
    };
    for (const Levels& l : content.levels) check(l);
    check(content.endlessLevel);
}

void LevelDataFiles::CheckStartingVitals(const LevelContent& content, float maxHP, float maxShield,
                                         const std::string& levelsPath) {
    // A value equal to the maximum passes: with a MaxHP of 100, a level may start at 100 but not
    // at 101.
    auto check = [&](const Levels& l) {
        if (l.HP > maxHP)
            FailAt(levelsPath, PlaceOf(content, l), "HP", "is above the run's MaxHP (" + std::to_string(maxHP) + ")");
        if (l.Shield > maxShield)
            FailAt(levelsPath, PlaceOf(content, l), "Shield",
                   "is above the run's MaxShield (" + std::to_string(maxShield) + ")");
    };
    for (const Levels& l : content.levels) check(l);
    check(content.endlessLevel);
}
