/*
 * Checks the preference stores at two levels: rules run against both the in-memory and the SQLite
 * back end through the shared PreferenceStore interface, then behaviour that needs a real file,
 * such as reopening, file mode, log size, syncing, failed writes and refused opens. Each test has
 * its own temporary folder. An open SQLite store keeps other opens of its file out, so the tests
 * end one store, by scope or reset, before they open the next on the same path. Reopening is how
 * they tell what reached the file from what the live store merely showed.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <limits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "platform/storage/preference_store.h"
#include "platform/storage/sqlite_preference_store.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using eng::MemoryPreferenceStore;
using eng::PreferenceGroup;
using eng::PreferenceStore;
using eng::PreferenceStoreError;
using eng::SqlitePreferenceStore;

namespace {

// The rules every store keeps, run on both back ends.
class StoreContract : public ::testing::TestWithParam<bool> {
protected:
    // The parameter picks the back end: true is SQLite on a file in dir, false the in-memory
    // store.
    void SetUp() override {
        if (GetParam()) store = SqlitePreferenceStore::Open(SqlitePreferenceStore::PathIn(dir.path()));
        else store = std::make_unique<MemoryPreferenceStore>();
    }
    // Declared before store, so it is destroyed after it: the store closes its file while the
    // folder still exists.
    testing_support::TempDir dir;
    std::unique_ptr<PreferenceStore> store;
};

TEST_P(StoreContract, TypedValuesAndAbsentKeys) {
    EXPECT_EQ(store->GetString("missing"), "");
    EXPECT_EQ(store->GetInt("First"), 0);
    EXPECT_FALSE(store->HasKey("First"));
    store->SetString("CK_PN", "Ümit & co");
    store->SetInt("First", 1);
    store->SetFloat("vol", 0.25f);
    store->SetString("empty", "");
    EXPECT_EQ(store->GetString("CK_PN"), "Ümit & co");
    EXPECT_EQ(store->GetInt("First"), 1);
    EXPECT_EQ(store->GetFloat("vol"), 0.25f);
    EXPECT_TRUE(store->HasKey("empty"));
    // A read of another kind gives the default, as an absent key does.
    EXPECT_EQ(store->GetString("First", "d"), "d");
    EXPECT_EQ(store->GetInt("CK_PN", -1), -1);
    // A write replaces the kind as well as the value: First held the int 1 and now holds text, so
    // GetInt falls back to 0.
    store->SetString("First", "x");
    EXPECT_EQ(store->GetInt("First"), 0);
    store->DeleteKey("vol");
    EXPECT_FALSE(store->HasKey("vol"));
    // The expected order is by byte value, capitals before lower case. The deleted vol is gone,
    // and reading "missing" did not create it.
    EXPECT_EQ(store->Keys(), (std::vector<std::string>{"CK_PN", "First", "empty"}));
}

TEST_P(StoreContract, GroupIsAllOrNothingAndSeesItsOwnWrites) {
    store->SetString("a", "old");
    {
        // The guard opens the group, and reads through the same store see its writes before any
        // commit.
        PreferenceGroup g(*store);
        store->SetString("a", "new");
        store->SetString("b", "new");
        EXPECT_EQ(store->GetString("a"), "new");
        // Leaving without Commit rolls back.
    }
    EXPECT_EQ(store->GetString("a"), "old");
    EXPECT_FALSE(store->HasKey("b"));

    // WriteGroup has to roll back and still let the caller's own exception through.
    EXPECT_THROW(store->WriteGroup([&] {
        store->SetString("a", "new");
        throw std::runtime_error("caller failed half-way");
    }),
                 std::runtime_error);
    EXPECT_EQ(store->GetString("a"), "old");

    store->WriteGroup([&] {
        store->SetString("a", "new");
        store->WriteGroup([&] { store->SetInt("n", 3); });  // nested: joins the outer group
        // Delete and set of one key in one group apply in the order they were made, so the last
        // write wins.
        store->DeleteKey("a");
        store->SetString("a", "newer");
    });
    EXPECT_EQ(store->GetString("a"), "newer");
    EXPECT_EQ(store->GetInt("n"), 3);
}

TEST_P(StoreContract, InnerRollbackAbandonsTheWholeGroup) {
    store->BeginGroup();
    store->SetString("a", "1");
    store->BeginGroup();
    store->SetString("b", "2");
    // Undoing the inner level dooms the outer one too: its commit throws, and "a" is dropped along
    // with "b".
    store->RollbackGroup();
    EXPECT_THROW(store->CommitGroup(), PreferenceStoreError);
    // The refused commit still ends the group. The second CommitGroup below therefore throws
    // because no group is open.
    EXPECT_FALSE(store->inGroup());
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_THROW(store->CommitGroup(), PreferenceStoreError);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreContract, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Sqlite" : "Memory"; });

class SqliteStore : public ::testing::Test {
protected:
    std::string Path() const { return SqlitePreferenceStore::PathIn(dir.path()); }
    testing_support::TempDir dir;
};

TEST_F(SqliteStore, ValuesSurviveReopenAndGroupsAreCommittedOnce) {
    {
        auto s = SqlitePreferenceStore::Open(Path());
        s->SetString("CK_CK", "250");
        s->SetFloat("CK_SS", 0.3333333f);
        s->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        s->SetFloat("-inf", -std::numeric_limits<float>::infinity());
        s->SetInt("First", 1);
        s->WriteGroup([&] {
            s->SetString("PS_SK", "True");
            s->SetString("PS_CW", "4");
        });
        // The store is destroyed with this group open, so the 5 must vanish and the 4 committed
        // before it must remain.
        s->BeginGroup();
        s->SetString("PS_CW", "5");  // never committed
    }
    auto s = SqlitePreferenceStore::Open(Path());
    EXPECT_EQ(s->GetString("CK_CK"), "250");
    EXPECT_EQ(s->GetFloat("CK_SS"), 0.3333333f);
    // NaN is unequal to itself, hence isnan. The default of 1.0f shows that a stored NaN was read
    // and not replaced by the default.
    EXPECT_TRUE(std::isnan(s->GetFloat("nan", 1.0f))) << s->GetFloat("nan", 1.0f);
    EXPECT_EQ(s->GetFloat("-inf"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(s->GetInt("First"), 1);
    EXPECT_EQ(s->GetString("PS_SK"), "True");
    EXPECT_EQ(s->GetString("PS_CW"), "4");
}

TEST_F(SqliteStore, NewFileIsOwnerOnly) {
    ::umask(022);
    auto s = SqlitePreferenceStore::Open(Path());
    s->SetString("k", "v");
    struct stat st {};
    ASSERT_EQ(::stat(Path().c_str(), &st), 0);
    // Under umask 022 a file created with the usual 0666 would come out as 0644, so 0600 has to
    // come from the store itself.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SqliteStore, CheckpointEmptiesTheLogAndTheLimitBoundsIt) {
    SqlitePreferenceStore::Options opt;
    // Each commit adds at least one page to the log, so the 200 writes below would go far past 20
    // if nothing bounded it.
    opt.walLimitPages = 20;
    auto s = SqlitePreferenceStore::Open(Path(), opt);
    const std::string wal = Path() + "-wal";
    for (int i = 0; i < 5; ++i) s->SetString("k" + std::to_string(i), std::string(100, 'x'));
    EXPECT_GT(s->walPages(), 0);
    EXPECT_GT(fs::file_size(wal), 0u);
    const auto before = fs::file_size(wal);
    s->Checkpoint();
    EXPECT_EQ(s->walPages(), 0);
    // All that is left is the next log's start, written at the safe point (its header and one page).
    EXPECT_LT(fs::file_size(wal), before);
    // A log header of 32 bytes, one frame header of 24 and one page of 4096 make 4152 bytes.
    EXPECT_LE(fs::file_size(wal), 32u + 4096u + 24u);
    // No safe point at all: the log still stays under the limit (plus one commit).
    int most = 0;
    for (int i = 0; i < 200; ++i) {
        // The 50 keys are each rewritten four times with a different letter, so the log keeps
        // receiving changed pages while the data itself stops growing.
        s->SetString("k" + std::to_string(i % 50), std::string(3000, static_cast<char>('a' + i % 26)));
        most = std::max(most, s->walPages());
    }
    EXPECT_LE(most, opt.walLimitPages);
    // A page takes 4096 + 24 = 4120 bytes in the log, so 4200 leaves some slack: (20 + 4) * 4200 =
    // 100800 bytes.
    EXPECT_LE(fs::file_size(wal), static_cast<uintmax_t>(opt.walLimitPages + 4) * 4200u);
    s.reset();
    EXPECT_EQ(SqlitePreferenceStore::Open(Path())->GetString("k49").size(), 3000u);
}

// Commits return before the disk sync: the store's thread syncs them by itself, and
// Flush waits for it. The same holds with the thread off (every commit syncs).
TEST_F(SqliteStore, TheSyncThreadCatchesUpAndFlushWaitsForIt) {
    for (const bool background : {true, false}) {
        SCOPED_TRACE(background ? "sync thread" : "every commit syncs");
        SqlitePreferenceStore::Options opt;
        opt.syncInBackground = background;
        {
            auto s = SqlitePreferenceStore::Open(Path(), opt);
            for (int i = 0; i < 20; ++i)
                s->WriteGroup([&] {
                    s->SetInt("iter", i);
                    s->SetString("g" + std::to_string(i % 4), std::string(500, static_cast<char>('a' + i % 26)));
                });
            if (background) {
                EXPECT_GE(s->syncsRequested(), 20u) << "every commit asks for its sync";
                // Without anyone waiting, the thread reaches the last commit.
                for (int tries = 0; tries < 500 && s->syncsDone() < s->syncsRequested(); ++tries)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                EXPECT_EQ(s->syncsDone(), s->syncsRequested());
            } else {
                EXPECT_EQ(s->syncsRequested(), 0u);
            }
            s->SetInt("last", 1);
            s->Flush();
            if (background) {
                // No polling this time: the sync of "last" must be finished when Flush returns.
                EXPECT_EQ(s->syncsDone(), s->syncsRequested());
            }
            s->Checkpoint();
            s->SetInt("after", 2);  // a commit into the log begun at the checkpoint
        }
        auto s = SqlitePreferenceStore::Open(Path(), opt);
        EXPECT_EQ(s->GetInt("iter"), 19);
        EXPECT_EQ(s->GetInt("last"), 1);
        EXPECT_EQ(s->GetInt("after"), 2);
        // The store is closed before its file is removed. Without the removal, the second round
        // could pass on values left by the first.
        s.reset();
        fs::remove(Path());
    }
}

// A write of a group fails on the disk (here: a file size limit) and the caller goes
// on writing in the same group: nothing of the group may reach the file.
TEST_F(SqliteStore, WritesAfterAFailedWriteOfAGroupNeverLandOutsideIt) {
    // The temporary store closes at the end of this statement, so the file is free for the child
    // to open.
    SqlitePreferenceStore::Open(Path())->SetString("a", "old");
    // The size limit and the ignored signal apply to a whole process, so they are confined to a
    // child, which reports its result as an exit code.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int code = 0;
        try {
            auto s = SqlitePreferenceStore::Open(Path());
            // Exceeding the limit raises SIGXFSZ, which ends the process by default. Ignored, it
            // leaves the write to fail with an error that SQLite can report.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{200000, 200000};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            s->BeginGroup();
            s->SetString("a", "new");
            try {
                // Too large for the page cache: SQLite writes the log now, and fails.
                s->SetString("big", std::string(8'000'000, 'x'));
                // Reached only when the large write did not throw, which means the test's premise
                // failed.
                code = 10;
            } catch (const PreferenceStoreError&) {
            }
            try {
                // This write may throw or be accepted; either way it must not be kept without the
                // rest of its group.
                s->SetString("c", "c");
            } catch (const PreferenceStoreError&) {
            }
            try {
                s->CommitGroup();
                // The first failure keeps its code, so a 10 is not overwritten by 11 or 12.
                code = code ? code : 11;
            } catch (const PreferenceStoreError&) {
            }
            // Asks the same live store, so what it shows must also be back to the state before the
            // group.
            if (s->HasKey("c") || s->GetString("a") != "old") code = code ? code : 12;
        } catch (...) {
            code = 13;
        }
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 10) << "the large write did not fail: the limit did not apply";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the group committed (11), or the cache shows part of it (12), or 13";
    // The parent has no size limit and opens the file afresh, so these checks see the disk and not
    // the child's view.
    auto s = SqlitePreferenceStore::Open(Path());
    EXPECT_EQ(s->GetString("a"), "old");
    EXPECT_FALSE(s->HasKey("c")) << "a write of the failed group landed on its own";
    EXPECT_FALSE(s->HasKey("big"));
}

// The message of the PreferenceStoreError that opening `path` raises.
std::string OpenError(const std::string& path, SqlitePreferenceStore::Options options = {}) {
    try {
        // The returned store is dropped at once, so a successful open does not keep the file
        // locked.
        SqlitePreferenceStore::Open(path, options);
    } catch (const PreferenceStoreError& e) {
        return e.what();
    }
    return "";
}

TEST_F(SqliteStore, UnusableFilesAreRefusedWithAMessageNamingTheFileAndTheFix) {
    {
        auto first = SqlitePreferenceStore::Open(Path());
        SqlitePreferenceStore::Options impatient;
        // Limits how long the second open waits for the file that first still holds.
        impatient.busyTimeoutMs = 200;
        std::string e = OpenError(Path(), impatient);
        EXPECT_NE(e.find(Path()), std::string::npos) << e;
        EXPECT_NE(e.find("in use by another running copy"), std::string::npos) << e;
    }
    EXPECT_EQ(OpenError(Path()), "");  // the lock went with the first store

    const std::string junk = dir.path() + "/junk.db";
    // The temporary stream closes with the statement, so the text is in the file before the store
    // opens it.
    std::ofstream(junk) << "this is not a database, just some text long enough to fill a header......";
    std::string e = OpenError(junk);
    EXPECT_NE(e.find(junk), std::string::npos) << e;
    EXPECT_NE(e.find("not a SQLite database"), std::string::npos) << e;

    if (::geteuid() != 0) {  // root reads anything
        const std::string locked = dir.path() + "/ro.db";
        // Creates a valid database and closes it, so the mode set next is the only reason for the
        // refusal.
        SqlitePreferenceStore::Open(locked).reset();
        ::chmod(locked.c_str(), 0400);
        e = OpenError(locked);
        EXPECT_NE(e.find("the file is read-only for you"), std::string::npos) << e;
        // "not an error" is SQLite's text for its success code; it must not turn up as the reason
        // for a refusal.
        EXPECT_EQ(e.find("not an error"), std::string::npos) << e;
    }
    e = OpenError(dir.path() + "/no/such/folder/p.db");
    EXPECT_NE(e.find("cannot be created"), std::string::npos) << e;
}

}  // namespace
