// The damaged-store campaign, kept: every entry of data/storage.json is damaged in
// each way a disk or a hand can damage it, on a copy of a played game's store, and the
// real game starts on it (headless, a few seconds of the menu). The game must start,
// name the damaged key in its log (unless the damage left a value the entry allows),
// and leave every other stored row exactly as it was.
#include "build_paths.h"
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "persistence/storage_service.h"
#include "platform/storage/sqlite_preference_store.h"
#include "support/run_tarnwick.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunResult;

// Long enough for the menu's screens, the shop, the upgrades and the sound to read
// their entries; short frames keep it quick.
constexpr const char* kGameRun = "--headless --frame-time 0.05 --seconds 2 --set net.reachability=offline";
constexpr size_t kParallel = 3;
constexpr size_t kOversized = 10u << 20;

std::string GameCommand(const std::string& dataDir, const std::string& args) {
    return "--data-dir " + dataDir + " " + args;
}

// Runs every command line, `kParallel` at a time; the results in the same order.
std::vector<RunResult> RunAll(const std::vector<std::string>& commands) {
    std::vector<RunResult> out;
    for (size_t start = 0; start < commands.size(); start += kParallel) {
        const size_t end = std::min(commands.size(), start + kParallel);
        for (RunResult& r : testing_support::RunTarnwickTogether({commands.begin() + static_cast<std::ptrdiff_t>(start),
                                                                  commands.begin() + static_cast<std::ptrdiff_t>(end)}))
            out.push_back(std::move(r));
    }
    return out;
}

// [SECTION] The store file, row by row

struct Db {
    explicit Db(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path);
    }
    ~Db() { sqlite3_close_v2(db); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // `sql` with ?1 = key, ?2 = `value` (a text, a blob, or nothing when unset).
    void Run(const std::string& sql, const std::string& key, const std::optional<std::string>& value = {},
             bool blob = false) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(sql + ": " + sqlite3_errmsg(db));
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (value && blob) sqlite3_bind_blob(s, 2, value->data(), static_cast<int>(value->size()), SQLITE_TRANSIENT);
        else if (value) sqlite3_bind_text(s, 2, value->data(), static_cast<int>(value->size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(s);
        sqlite3_finalize(s);
        if (rc != SQLITE_DONE) throw std::runtime_error(sql + ": " + sqlite3_errmsg(db));
    }
    // Every row as "kind|type|value", by key.
    std::map<std::string, std::string> Rows() {
        std::map<std::string, std::string> out;
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT key, kind || '|' || typeof(value) || '|' || quote(value) FROM prefs", -1, &s,
                           nullptr);
        while (sqlite3_step(s) == SQLITE_ROW)
            out[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))] =
                reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        sqlite3_finalize(s);
        return out;
    }
    sqlite3* db = nullptr;
};

std::string StorePath(const std::string& dir) { return dir + "/preferences.db"; }

// [SECTION] Kinds of damage

struct Damage {
    const char* name;
    // Changes the row of `entry` in `db`. False when this damage does not apply to it.
    std::function<bool(Db&, StorageData&)> apply;
    // Whether what it leaves is still a value the entry allows (then nothing needs naming).
    std::function<bool(const StorageData&)> leavesAValidValue = [](const StorageData&) { return false; };
};

void SetText(Db& db, StorageData& e, const std::string& text) {
    db.Run("UPDATE prefs SET kind = 0, value = ?2 WHERE key = ?1", e.Key(), text);
}

// The text the entry's kind allows least: in form, but outside what the game keeps.
std::optional<std::string> OutOfRange(const StorageData& e) {
    switch (e.kind) {
        case StorageValueKind::Int: return "2147483648";
        case StorageValueKind::Float: return "1e39";
        case StorageValueKind::Array: return "2147483648@2147483648";
        case StorageValueKind::Date: return "2026-13-45T10:00:00";
        case StorageValueKind::Text:
            if (e.maxChars == 0) return std::nullopt;
            return std::string(e.maxChars + 1, 'A');
        case StorageValueKind::Bool: return std::nullopt;  // a flag has no range
    }
    return std::nullopt;
}

const std::vector<Damage>& Damages() {
    static const std::vector<Damage> all = {
        {"Empty",
         [](Db& db, StorageData& e) {
             SetText(db, e, "");
             return true;
         },
         // An empty text, list or date is a value (no name, nothing owned, never).
         [](const StorageData& e) {
             return !e.isEncrypted && (e.kind == StorageValueKind::Text || e.kind == StorageValueKind::Array ||
                                       e.kind == StorageValueKind::Date);
         }},
        {"Garbage",
         [](Db& db, StorageData& e) {
             SetText(db, e, "\xff\xfe garbage \x01 #@X&");
             return true;
         }},
        {"Oversized",
         [](Db& db, StorageData& e) {
             SetText(db, e, std::string(kOversized, '7'));
             return true;
         }},
        {"Null",
         [](Db& db, StorageData& e) {
             db.Run("UPDATE prefs SET kind = 0, value = NULL WHERE key = ?1", e.Key());
             return true;
         }},
        {"Blob",
         [](Db& db, StorageData& e) {
             db.Run("UPDATE prefs SET kind = 0, value = ?2 WHERE key = ?1", e.Key(), std::string("\x00\xff\x10", 3),
                    /*blob=*/true);
             return true;
         }},
        {"IntegerRow",
         [](Db& db, StorageData& e) {
             db.Run("UPDATE prefs SET kind = 1, value = 7 WHERE key = ?1", e.Key());
             return true;
         }},
        {"UnknownKind",
         [](Db& db, StorageData& e) {
             db.Run("UPDATE prefs SET kind = 9 WHERE key = ?1", e.Key());
             return true;
         }},
        {"OutOfRange",
         [](Db& db, StorageData& e) {
             std::optional<std::string> text = OutOfRange(e);
             if (!text) return false;
             SetText(db, e, e.isEncrypted ? e.Encryption.Encrypt(*text) : *text);
             return true;
         }},
        {"Deleted",
         [](Db& db, StorageData& e) {
             db.Run("DELETE FROM prefs WHERE key = ?1", e.Key());
             return true;
         }},
    };
    return all;
}

// [SECTION] The played game every case starts from

class DamagedStore : public testing::Test {
protected:
    static void SetUpTestSuite() {
        played_ = std::make_unique<testing_support::TempDir>();
        const std::string dir = played_->path();
        auto run = [&](const std::string& args) {
            RunResult r = testing_support::RunTarnwick("--quiet --data-dir " + dir + " " + args);
            if (r.rc != 0) throw std::runtime_error(args + " failed: " + r.out);
        };
        run(kGameRun);  // the first launch
        std::ifstream phrase(dir + "/pass_phrase");
        std::getline(phrase, passPhrase_);
        {
            // Progress, through the game's own entries and store (quicker than a `prefs set` each).
            std::shared_ptr<eng::PreferenceStore> store(eng::SqlitePreferenceStore::Open(StorePath(dir)));
            std::shared_ptr<eng::PreferenceStore> previous = eng::PreferenceStore::Install(store);
            std::vector<StorageData> entries = StorageService::LoadData(StorageService::DefaultDataFile());
            auto entry = [&](std::string_view key) -> StorageData& {
                for (StorageData& e : entries)
                    if (e.Key() == key) {
                        e.Encryption.SecretKey = passPhrase_;
                        return e;
                    }
                throw std::runtime_error("no entry " + std::string(key));
            };
            for (auto [key, value] : {std::pair{"CK_CK", 7000}, {"CK_SC", 900}, {"PS_FR", 2}, {"CK_RA", 3},
                                      {"PS_BC", 1}, {"PS_FP", 4}, {"CK_LN", 3}})
                entry(key).Write(value);
            entry("CK_SS").Write(0.5f);
            entry("CK_SM").Write(0.25f);
            entry("CK_PN").Write("Ada");
            entry("CK_LV").Write({"2", "1", "1", "0"});
            entry("PS_IT").Write("2026-07-11T09:00:00");
            eng::PreferenceStore::Install(previous);
        }
        run(kGameRun);  // what the menu writes once (the outfits' defaults, ...) is in place
        rows_ = Db(StorePath(dir)).Rows();
    }
    static void TearDownTestSuite() { played_.reset(); }

    // A copy of the played game's folder.
    static void CopyPlayed(const std::string& to) {
        for (const char* f : {"preferences.db", "pass_phrase"})
            fs::copy_file(played_->path() + "/" + f, to + "/" + f);
    }

    static inline std::unique_ptr<testing_support::TempDir> played_;
    static inline std::map<std::string, std::string> rows_;
    static inline std::string passPhrase_;
};

// The yardstick of every case: the undamaged store starts the same way, names nothing
// and changes nothing.
TEST_F(DamagedStore, AnUndamagedStoreStartsAndChangesNothing) {
    testing_support::TempDir dir;
    CopyPlayed(dir.path());
    RunResult r = RunAll({GameCommand(dir.path(), kGameRun)})[0];
    ASSERT_EQ(r.rc, 0) << r.out;
    EXPECT_EQ(r.out.find("Storage Manager"), std::string::npos) << r.out;
    EXPECT_EQ(Db(StorePath(dir.path())).Rows(), rows_);
}

// The kinds of damage in three groups, one test each, so that no more than three times
// kParallel games run at once however many tests the suite runs side by side. A failure
// names its damage and key.
class DamagedStoreGroup : public DamagedStore, public testing::WithParamInterface<size_t> {};
constexpr size_t kGroups = 3;

TEST_P(DamagedStoreGroup, EveryKeyIsNamedAndNoOtherKeyChanges) {
    std::vector<StorageData> entries = StorageService::LoadData(StorageService::DefaultDataFile());
    // The first-launch flag is a stored key too (an integer row, not an entry).
    StorageData flag;
    flag.useCustomKey = true;
    flag.customKey = "First";
    flag.kind = StorageValueKind::Int;
    entries.push_back(flag);
    for (StorageData& e : entries)
        if (e.isEncrypted) e.Encryption.SecretKey = passPhrase_;
    for (size_t d = GetParam(); d < Damages().size(); d += kGroups) {
        const Damage& damage = Damages()[d];
        std::vector<std::unique_ptr<testing_support::TempDir>> dirs;
        std::vector<StorageData*> damaged;
        std::vector<std::string> commands;
        for (StorageData& e : entries) {
            auto dir = std::make_unique<testing_support::TempDir>();
            CopyPlayed(dir->path());
            {
                Db db(StorePath(dir->path()));
                if (!damage.apply(db, e)) continue;
                // A "damage" that leaves the row as it was (an empty date emptied) is no case.
                if (db.Rows() == rows_) continue;
            }
            commands.push_back(GameCommand(dir->path(), kGameRun));
            damaged.push_back(&e);
            dirs.push_back(std::move(dir));
        }
        const std::vector<RunResult> results = RunAll(commands);
        for (size_t i = 0; i < results.size(); ++i) {
            StorageData& e = *damaged[i];
            const std::string key = e.Key();
            SCOPED_TRACE(std::string(damage.name) + " '" + key + "'");
            const RunResult& r = results[i];
            EXPECT_EQ(r.rc, 0) << r.out.substr(0, 4000);
            if (!damage.leavesAValidValue(e)) {
                EXPECT_NE(r.out.find("'" + key + "'"), std::string::npos) << "the key is named\n"
                                                                          << r.out.substr(0, 4000);
            }
            std::map<std::string, std::string> after = Db(StorePath(dirs[i]->path())).Rows(), before = rows_;
            after.erase(key);
            before.erase(key);
            EXPECT_EQ(after, before) << "no other key changes";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Storage, DamagedStoreGroup, testing::Range(size_t{0}, kGroups),
                         [](const testing::TestParamInfo<size_t>& p) {
                             std::string name;
                             for (size_t d = p.param; d < Damages().size(); d += kGroups)
                                 name += Damages()[d].name;
                             return name;
                         });

}  // namespace
