/*
 * Runs a small enemy loader and some direct lookups over JSON texts, and checks both the values
 * read and the exact wording of each refusal. A document becomes a DataFile, whose root gives
 * DataNodes; each step down extends the path that a DesignDataError later reports. The second half
 * registers named checks with DesignData and runs them through CheckAll, which turns exceptions
 * into a list of texts. That registry is shared by the tests of the program, so a test that
 * registers a failing check must replace it with a passing one before it ends.
 */
#include "platform/core/design_data.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using eng::DataFile;
using eng::DataNode;
using eng::DesignDataError;

enum class Kind { Walker, Jumper };
// The names are matched against the JSON text, and an unknown one is answered with this list in
// this order: "known: Walker, Jumper".
constexpr std::array<std::pair<std::string_view, Kind>, 2> kKinds{{{"Walker", Kind::Walker}, {"Jumper", Kind::Jumper}}};

// The initial values of speed and kind double as the defaults for fields an entry leaves out; name
// and health are required by the loader.
struct EnemyRow {
    std::string name;
    float health = 0;
    int32_t coins = 0;
    float speed = 3.5f;
    Kind kind = Kind::Walker;
    bool boss = false;
};

// A loader written the way content loaders are meant to be.
std::vector<EnemyRow> ReadEnemies(const DataFile& file) {
    std::vector<EnemyRow> out;
    for (DataNode e : file.root().Field("enemies").Items()) {
        // Has to come before the other reads, because it is what adds (entry "Bat") to their
        // messages. An entry that is no object, or whose name is empty, is reported by its index
        // alone.
        e = e.Named("name");
        // Checked before the fields are read, so a misspelt "heatlh" is reported as an unknown
        // field and not as a missing "health".
        e.OnlyKeys({"name", "health", "coins", "speed", "kind", "boss"});
        EnemyRow r;
        r.name = e.Field("name").NonEmptyText();
        // The argument is the minimum. With no maximum given, the largest float is the limit, so
        // 1e300 is refused instead of turning into infinity.
        r.health = e.Field("health").Float(1.0f);
        // The arguments are the default, then the lowest and the highest value allowed: 100 passes
        // and 101 is refused.
        r.coins = e.IntOr("coins", 0, 0, 100);
        // Passing the row's own value as the default keeps 3.5 in one place.
        r.speed = e.FloatOr("speed", r.speed, 0.0f);
        // An absent kind leaves Walker in place, but one that is present and unknown still throws.
        if (auto k = e.Optional("kind")) r.kind = k->Member(kKinds);
        r.boss = e.BoolOr("boss", false);
        out.push_back(r);
    }
    return out;
}

TEST(DesignData, ReadsFieldsAndKeepsDefaultsForAbsentOptionalOnes) {
    const DataFile f = DataFile::Parse(R"({"enemies": [
        {"name": "Slime", "health": 30, "coins": 2, "kind": "Jumper", "boss": true},
        {"name": "Bat", "health": 12.5}]})",
                                       "enemies.json");
    const std::vector<EnemyRow> rows = ReadEnemies(f);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Slime");
    EXPECT_EQ(rows[0].health, 30.0f);
    EXPECT_EQ(rows[0].coins, 2);
    EXPECT_EQ(rows[0].kind, Kind::Jumper);
    EXPECT_TRUE(rows[0].boss);
    // 12.5 and 3.5 are exact in binary, so plain equality is enough here.
    EXPECT_EQ(rows[1].health, 12.5f);
    EXPECT_EQ(rows[1].speed, 3.5f);
    EXPECT_EQ(rows[1].kind, Kind::Walker);
}

TEST(DesignData, EveryProblemNamesTheFileTheEntryAndTheField) {
    struct Case {
        const char* name;
        const char* json;
        const char* message;  // the whole message after "enemies.json: "
    };
    // Nearly every text has a single fault, so the expected message is settled. 4294967296 is
    // 2^32: cut to 32 bits it would become 0 and pass the 0 to 100 range, hence its own message.
    // The typo case also lacks "health", which shows which check comes first.
    const Case cases[] = {
        {"not JSON", R"({"enemies": [)", nullptr},
        {"missing list", R"({"enemy": []})", R"(missing field "enemies")"},
        {"list of the wrong kind", R"({"enemies": {}})", "enemies: expected a list, got an object"},
        {"entry not an object", R"({"enemies": [3]})", "enemies[0]: expected an object, got a whole number"},
        {"missing field", R"({"enemies": [{"name": "Bat"}]})", R"(enemies[0]: missing field "health" (entry "Bat"))"},
        {"wrong kind", R"({"enemies": [{"name": "Bat", "health": "lots"}]})",
         R"(enemies[0].health: expected a number, got a text (entry "Bat"))"},
        {"below the minimum", R"({"enemies": [{"name": "Bat", "health": 0}]})",
         R"(enemies[0].health: must be between 1 and 3.40282e+38, got 0 (entry "Bat"))"},
        {"integer with a fraction", R"({"enemies": [{"name": "Bat", "health": 1, "coins": 1.5}]})",
         R"(enemies[0].coins: expected an integer, got a number with a fraction (entry "Bat"))"},
        {"integer out of range", R"({"enemies": [{"name": "Bat", "health": 1, "coins": 101}]})",
         R"(enemies[0].coins: must be between 0 and 100, got 101 (entry "Bat"))"},
        {"beyond 32 bits", R"({"enemies": [{"name": "Bat", "health": 1, "coins": 4294967296}]})",
         R"(enemies[0].coins: out of the 32-bit range (entry "Bat"))"},
        {"unknown member", R"({"enemies": [{"name": "Bat", "health": 1, "kind": "Flyer"}]})",
         R"(enemies[0].kind: unknown member "Flyer" (known: Walker, Jumper) (entry "Bat"))"},
        {"typo in a key", R"({"enemies": [{"name": "Bat", "heatlh": 1}]})",
         R"(enemies[0]: unknown field "heatlh" (known: name, health, coins, speed, kind, boss) (entry "Bat"))"},
        {"empty name, second entry", R"({"enemies": [{"name": "A", "health": 1}, {"name": "", "health": 1}]})",
         "enemies[1].name: must not be empty"},
        {"float beyond float", R"({"enemies": [{"name": "Bat", "health": 1e300}]})",
         R"(enemies[0].health: must be between 1 and 3.40282e+38, got 1e+300 (entry "Bat"))"},
    };
    for (const Case& c : cases) {
        try {
            ReadEnemies(DataFile::Parse(c.json, "enemies.json"));
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const DesignDataError& e) {
            EXPECT_EQ(e.file(), "enemies.json") << c.name;
            // Broken JSON has no fixed message to compare with, so only the phrase "not valid
            // JSON" is looked for.
            if (c.message)
                EXPECT_EQ(std::string(e.what()), std::string("enemies.json: ") + c.message) << c.name;
            else
                EXPECT_NE(std::string(e.what()).find("not valid JSON"), std::string::npos) << c.name;
        }
    }
}

TEST(DesignData, ErrorPartsAreSeparateForTools) {
    try {
        // Named("id") marks levels[1] as the entry, and the path is split there: what lies above
        // goes to entry(), what follows to field(). The first wave is valid, so the index 1 in
        // waves[1].Time must come from the wave that failed.
        DataFile::Parse(R"({"levels": [{}, {"id": "x", "waves": [{"Time": 1}, {"Time": "soon"}]}]})", "levels.json")
            .root()
            .Field("levels")
            .At(1)
            .Named("id")
            .Field("waves")
            .At(1)
            .Field("Time")
            .Float();
        FAIL();
    } catch (const DesignDataError& e) {
        EXPECT_EQ(e.entry(), "levels[1]");
        EXPECT_EQ(e.entryName(), "x");
        EXPECT_EQ(e.field(), "waves[1].Time");
        EXPECT_EQ(e.reason(), "expected a number, got a text");
    }
}

// The checks run side by side; a failure is still listed in the checks' order, even
// when the check before it finishes last, and every check runs once.
TEST(DesignData, ChecksRunTogetherAndReportInTheirOrder) {
    // Atomic, because several checks may count at the same moment on different threads.
    std::atomic<int> runs{0};
    eng::DesignData::AddCheck("test.order.slow", [&] {
        ++runs;
        // Long enough for the fast check to throw first, so a list kept in order of finishing
        // would come out reversed.
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        throw std::runtime_error("first");
    });
    for (int i = 0; i < 6; ++i) eng::DesignData::AddCheck("test.order.quiet" + std::to_string(i), [&] { ++runs; });
    eng::DesignData::AddCheck("test.order.fast", [&] {
        ++runs;
        throw std::runtime_error("second");
    });
    std::vector<std::string> failures = eng::DesignData::CheckAll();
    // Each text is the check's name, a colon and the exception's message. Comparing the whole list
    // also requires the other registered checks to pass.
    EXPECT_EQ(failures, (std::vector<std::string>{"test.order.slow: first", "test.order.fast: second"}));
    EXPECT_EQ(runs, 8);
    // Registered for good: left passing for the checks of other tests.
    eng::DesignData::AddCheck("test.order.slow", [] {});
    eng::DesignData::AddCheck("test.order.fast", [] {});
}

TEST(DesignData, FilesAndStartUpChecks) {
    namespace fs = std::filesystem;
    // The process id keeps test programs that run at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("tarnwick_design_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the text is on disk before Load
    // opens the file.
    std::ofstream(dir / "good.json") << R"({"enemies": [{"name": "Bat", "health": 3}]})";
    std::ofstream(dir / "bad.json") << R"({"enemies": [{"name": "Bat", "health": -3}]})";
    EXPECT_EQ(ReadEnemies(DataFile::Load((dir / "good.json").string())).size(), 1u);
    EXPECT_THROW(DataFile::Load((dir / "absent.json").string()), DesignDataError);
    // A number past a double's range is bad JSON like any other.
    EXPECT_THROW(DataFile::Parse(R"({"enemies": [{"name": "Bat", "health": 1e999}]})", "huge.json"), DesignDataError);

    eng::DesignData::AddCheck("test.good", [&] { ReadEnemies(DataFile::Load((dir / "good.json").string())); });
    eng::DesignData::AddCheck("test.bad", [&] { ReadEnemies(DataFile::Load((dir / "bad.json").string())); });
    // A plain runtime_error, to show that a check may fail with something other than a
    // DesignDataError.
    eng::DesignData::AddCheck("test.other", [] { throw std::runtime_error("no folder"); });
    std::vector<std::string> failures = eng::DesignData::CheckAll();
    // Stops the test on a wrong count, since the next lines index both entries.
    ASSERT_EQ(failures.size(), 2u);
    // Only a part is compared, because the full message also holds the temporary folder's path.
    EXPECT_NE(failures[0].find("bad.json: enemies[0].health: must be between 1"), std::string::npos) << failures[0];
    EXPECT_EQ(failures[1], "test.other: no folder");
    // A check registered again under its name replaces the old one.
    eng::DesignData::AddCheck("test.bad", [] {});
    eng::DesignData::AddCheck("test.other", [] {});
    EXPECT_TRUE(eng::DesignData::CheckAll().empty());
    fs::remove_all(dir);
}

}  // namespace
