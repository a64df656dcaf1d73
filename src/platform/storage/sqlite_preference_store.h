#pragma once
// The preference store on one SQLite file. Durable and atomic:
//   - WAL journal; a write (or a group) that has returned is in the log and survives
//     a crash (or a kill) of the game. With `syncInBackground` (the default) the commit
//     does not wait for the disk (synchronous NORMAL): a thread of the store syncs the
//     log right after, so a crash of the machine can lose only the commits of the last
//     few milliseconds, each wholly; without it every commit syncs (synchronous FULL);
//   - the automatic checkpoint is off, since a checkpoint can take over 10 ms; the
//     game calls Checkpoint() at safe points (scene loads, app pause, quit), and
//     the WAL is checkpointed at once only when it grows past `walLimitPages`;
//   - the file is held with an exclusive lock while open, so a second running copy
//     of the game is refused instead of working on a stale cache;
//   - a new file is created with owner-only permissions (0600);
//   - a second opener waits up to `busyTimeoutMs` for the lock, so two short tools
//     that overlap both run, while a running game still refuses the other one;
//   - a small table of its own holds facts about the store itself (SetMeta), apart
//     from the values.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/storage/preference_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class WalSyncer;

class SqlitePreferenceStore final : public PreferenceStore {
public:
    struct Options {
        // The WAL is checkpointed right after a commit that leaves it larger than
        // this (in pages of 4 KiB), even outside a safe point, to keep it bounded.
        int walLimitPages = 4096;
        // How long an open waits for another connection to let go of the file.
        int busyTimeoutMs = 2000;
        // Commits leave the disk sync to the store's sync thread (see above).
        bool syncInBackground = true;
    };

    // Opens (or creates) the store. Throws PreferenceStoreError with a message that
    // names the file and says how to fix the problem (permissions, not a database,
    // in use by another copy of the game).
    static std::unique_ptr<SqlitePreferenceStore> Open(const std::string& path);
    static std::unique_ptr<SqlitePreferenceStore> Open(const std::string& path, Options options);
    // The store file of a data folder.
    static std::string PathIn(const std::string& dataDir);

    ~SqlitePreferenceStore() override;

    void Checkpoint() override;
    std::string Describe() const override { return "preference store '" + path_ + "'"; }
    const std::string& path() const { return path_; }
    // Pages in the WAL after the last commit (0 right after a checkpoint: the page that
    // begins the next log is not counted).
    int walPages() const { return walPages_; }
    // Returns once everything committed so far is on the disk (a no-op when every
    // commit syncs). Throws PreferenceStoreError when the disk refused the sync.
    void Flush();
    // Syncs of the log the sync thread was asked for, and how many it has finished.
    std::uint64_t syncsRequested() const;
    std::uint64_t syncsDone() const;

    // [SECTION] Facts about the store (not values: Keys() never lists them)
    std::optional<std::string> GetMeta(const std::string& name) const;
    // Durable when it returns; never inside a group.
    void SetMeta(const std::string& name, const std::string& value);

protected:
    void StoreValue(const std::string& key, const Change& change) override;
    void BeginTransaction() override;
    void CommitTransaction() override;
    void RollbackTransaction() override;

private:
    struct StmtDeleter {
        void operator()(sqlite3_stmt* s) const;
    };
    using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

    SqlitePreferenceStore(std::string path, Options options);
    void OpenDatabase();
    void LoadAll();
    Stmt Prepare(const char* sql);
    void Exec(const char* sql);
    void Step(sqlite3_stmt* stmt, const char* what);
    void OpenOnce();
    void LoadMeta();
    // `systemErrno`: the OS error of the failed call (read from the connection when -1).
    [[noreturn]] void Fail(int code, const std::string& what, int systemErrno = -1) const;
    // Why an open gave a read-only connection, for the message.
    std::string ReadOnlyCause() const;
    void AfterCommit();
    // Begins the next log at a safe point (see Checkpoint).
    void StartLog();
    static int OnWalCommit(void* self, sqlite3* db, const char* name, int pages);

    std::string path_;
    Options options_;
    sqlite3* db_ = nullptr;
    Stmt upsert_, delete_, begin_, commit_, rollback_;
    std::map<std::string, std::string> meta_;
    int walPages_ = 0;
    bool inTransaction_ = false;
    std::unique_ptr<WalSyncer> syncer_;  // null when every commit syncs
};

}  // namespace eng
