#include "platform/storage/sqlite_preference_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <thread>

#include "platform/core/log.h"
#include "platform/storage/kill_point_hook.h"
#include "platform/storage/wal_syncer.h"

namespace eng {

namespace {

// These numbers are stored in the kind column, so changing one would make existing rows load as
// another type.
constexpr int kText = 0;
constexpr int kInt = 1;
constexpr int kFloat = 2;

// The lock is held by another connection: an open may try again until its time is up.
class StoreBusyError : public PreferenceStoreError {
public:
    using PreferenceStoreError::PreferenceStoreError;
};

// True when the process has a file-size limit (ulimit -f) that the store file or its
// write-ahead log cannot grow another two pages under. SQLite keeps the write's
// EFBIG in the file, not where the connection can tell it, so the sizes say it.
bool AtFileSizeLimit(const std::string& path) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return false;
    for (const std::string& file : {path, path + "-wal"}) {
        struct stat st {};
        if (::stat(file.c_str(), &st) == 0 && static_cast<rlim_t>(st.st_size) + 2 * (4096 + 24) > limit.rlim_cur)
            return true;
    }
    return false;
}

}  // namespace

void SqlitePreferenceStore::StmtDeleter::operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }

std::string SqlitePreferenceStore::PathIn(const std::string& dataDir) {
    return (std::filesystem::path(dataDir) / "preferences.db").string();
}

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(const std::string& path) {
    return Open(path, Options{});
}

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(const std::string& path, Options options) {
    std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore(path, options));
    store->OpenDatabase();
    store->LoadAll();
    store->LoadMeta();
    if (options.syncInBackground) {
        std::string folder = std::filesystem::path(path).parent_path().string();
        store->syncer_ = std::make_unique<WalSyncer>(path + "-wal", folder.empty() ? "." : folder);
        // The open's own commit (the tables) is durable before anything is made beside
        // the store: the pass phrase file stands for "progress was stored here".
        store->Flush();
    }
    return store;
}

SqlitePreferenceStore::SqlitePreferenceStore(std::string path, Options options)
    : path_(std::move(path)), options_(options) {}

SqlitePreferenceStore::~SqlitePreferenceStore() {
    // What the sync thread was asked for lands first; the close below then syncs the
    // checkpoint itself.
    syncer_.reset();
    upsert_.reset();
    delete_.reset();
    begin_.reset();
    commit_.reset();
    rollback_.reset();
    // Closing the last connection checkpoints the WAL and removes it: quitting is a safe point.
    if (db_) sqlite3_close_v2(db_);
}

void SqlitePreferenceStore::Fail(int code, const std::string& what, int systemErrno) const {
    if (systemErrno < 0 && db_) systemErrno = sqlite3_system_errno(db_);
    // The connection's message only when it belongs to this failure: a check of our
    // own (a read-only open) would otherwise read "not an error".
    std::string detail =
        db_ && (sqlite3_errcode(db_) & 0xff) == (code & 0xff) ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            throw StoreBusyError("The preference store '" + path_ +
                                       "' is in use by another running copy of the game (or another program). "
                                       "Close it and start again.");
        case SQLITE_NOTADB:
            throw PreferenceStoreError("The preference store '" + path_ +
                                       "' is not a SQLite database. Move the file away (the game then starts "
                                       "with new progress) or choose another data folder with --data-dir.");
        case SQLITE_CORRUPT:
            throw PreferenceStoreError("The preference store '" + path_ + "' is damaged (" + detail +
                                       "). Restore it from a backup or move it away to start with new progress.");
        case SQLITE_READONLY:
            throw PreferenceStoreError("The preference store '" + path_ + "' cannot be opened for writing: " +
                                       ReadOnlyCause() + ". Or choose another data folder with --data-dir.");
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            throw PreferenceStoreError("The preference store '" + path_ + "' cannot be opened for reading and writing (" +
                                       detail +
                                       "). Check that the file and its folder belong to you and are writable, "
                                       "or choose another data folder with --data-dir.");
        case SQLITE_FULL:
            throw PreferenceStoreError("The preference store '" + path_ + "': " + what +
                                       " failed, the disk is full. Free some space and try again.");
        case SQLITE_IOERR:
            // SQLite tells a full disk apart, but not the process's file-size limit.
            if (systemErrno == EFBIG || AtFileSizeLimit(path_))
                throw PreferenceStoreError("The preference store '" + path_ + "': " + what +
                                           " failed, the file reached this process's file-size limit (ulimit -f). "
                                           "Raise the limit and try again.");
            throw PreferenceStoreError("The preference store '" + path_ + "': " + what + " failed (" + detail + ").");
        default:
            throw PreferenceStoreError("The preference store '" + path_ + "': " + what + " failed (" + detail + ").");
    }
}

std::string SqlitePreferenceStore::ReadOnlyCause() const {
    if (::access(path_.c_str(), W_OK) != 0)
        return std::string("the file is read-only for you (") + std::strerror(errno) +
               "). Give yourself write permission on it (chmod u+w)";
    std::string dir = std::filesystem::path(path_).parent_path().string();
    // A bare file name has an empty parent path, which stands for the current directory.
    if (dir.empty()) dir = ".";
    if (::access(dir.c_str(), W_OK) != 0)
        return "its folder '" + dir + "' is read-only, so the write-ahead log beside the file cannot be made. Give "
               "yourself write permission on the folder";
    return "SQLite could open it only for reading. Check the file system it is on";
}

void SqlitePreferenceStore::OpenDatabase() {
    // Create the file ourselves so that it gets owner-only permissions whatever the umask.
    int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // O_EXCL makes the call fail with EEXIST when the file is already there, which is normal on
    // later launches; its content and permissions are then left alone. A new file has zero bytes,
    // which SQLite accepts as an empty database.
    if (fd >= 0) {
        ::close(fd);
    } else if (errno != EEXIST) {
        throw PreferenceStoreError("The preference store '" + path_ + "' cannot be created (" + std::strerror(errno) +
                                   "). Check that its folder exists and is writable, or choose another data folder "
                                   "with --data-dir.");
    }

    // The wait for another connection is this loop, not SQLite's busy handler: two
    // openers that arrive together may both hold the shared lock while each waits for
    // the exclusive one, and neither lets go until its time is up. Closing and trying
    // again after a short pause that differs between processes lets one of them win; a
    // running game keeps its lock, and the wait ends with the busy message.
    using Clock = std::chrono::steady_clock;
    // A negative timeout counts as 0. The deadline is checked only after a failed attempt, so at
    // least one open is tried.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(0, options_.busyTimeoutMs));
    for (unsigned attempt = 0;; ++attempt) {
        try {
            OpenOnce();
            return;
        } catch (const StoreBusyError&) {
            // OpenOnce may have stopped at any point, so every statement it could have prepared is
            // dropped before the close; otherwise the old connection could keep the file open
            // during the next attempt. db_ is cleared because a rethrow leads to the destructor,
            // which would close the same handle again.
            upsert_.reset();
            delete_.reset();
            begin_.reset();
            commit_.reset();
            rollback_.reset();
            sqlite3_close_v2(db_);
            db_ = nullptr;
            if (Clock::now() >= deadline) throw;
            const auto tick = static_cast<unsigned>(Clock::now().time_since_epoch().count());
            // The pause lies between 1000 and 15999 microseconds. With process id 1000, attempt 0
            // and tick 0, 7919000 % 15000 is 14000, giving 15000 microseconds; attempt 1 gives
            // 8023729 % 15000 = 13729, so 14729. Unsigned overflow just wraps and keeps the range.
            const unsigned pause = 1000u + (static_cast<unsigned>(::getpid()) * 7919u + attempt * 104729u + tick) % 15000u;
            std::this_thread::sleep_for(std::chrono::microseconds(pause));
        }
    }
}

void SqlitePreferenceStore::OpenOnce() {
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                             kill_point_hook::SqliteVfsName());
    if (rc != SQLITE_OK) Fail(rc, "opening");
    if (sqlite3_db_readonly(db_, "main") == 1) Fail(SQLITE_READONLY, "opening");
    sqlite3_extended_result_codes(db_, 0);

    // Exclusive locking: the lock is taken by the first transaction below and held
    // until close; the WAL index then lives in process memory (no -shm file).
    Exec("PRAGMA locking_mode=EXCLUSIVE");
    {
        Stmt mode = Prepare("PRAGMA journal_mode=WAL");
        Step(mode.get(), "switching to WAL");
        const unsigned char* m = sqlite3_column_text(mode.get(), 0);
        if (!m || std::strcmp(reinterpret_cast<const char*>(m), "wal") != 0)
            throw PreferenceStoreError("The preference store '" + path_ +
                                       "' cannot use a write-ahead log on this file system; choose another data "
                                       "folder with --data-dir.");
    }
    // NORMAL: a commit is written into the log, not synced; the sync thread syncs it.
    Exec(options_.syncInBackground ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL");
    sqlite3_wal_autocheckpoint(db_, 0);
    sqlite3_wal_hook(db_, &SqlitePreferenceStore::OnWalCommit, this);
    Exec("BEGIN EXCLUSIVE");
    Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID");
    Exec("CREATE TABLE IF NOT EXISTS store_meta (name TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID");
    Exec("COMMIT");

    upsert_ = Prepare(
        "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
        "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
    delete_ = Prepare("DELETE FROM prefs WHERE key = ?1");
    begin_ = Prepare("BEGIN IMMEDIATE");
    commit_ = Prepare("COMMIT");
    rollback_ = Prepare("ROLLBACK");
}

void SqlitePreferenceStore::LoadAll() {
    // A row is taken only as what this store writes: a text as TEXT, an int as an
    // INTEGER in the 32-bit range, a float as a REAL (or NULL, the NaN SQLite keeps).
    // Anything else was changed outside the game; it is recorded as damage rather
    // than read as a made-up value (SQLite would turn a text in an int row into 0).
    Stmt all = Prepare("SELECT key, kind, value FROM prefs");
    for (;;) {
        int rc = sqlite3_step(all.get());
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) Fail(rc, "reading");
        const unsigned char* k = sqlite3_column_text(all.get(), 0);
        std::string key(reinterpret_cast<const char*>(k), static_cast<size_t>(sqlite3_column_bytes(all.get(), 0)));
        const int type = sqlite3_column_type(all.get(), 2);
        const bool kindIsInt = sqlite3_column_type(all.get(), 1) == SQLITE_INTEGER;
        const sqlite3_int64 kind = sqlite3_column_int64(all.get(), 1);
        auto typeName = [&] {
            switch (type) {
                case SQLITE_INTEGER: return "an integer";
                case SQLITE_FLOAT: return "a real number";
                case SQLITE_BLOB: return "a blob";
                case SQLITE_NULL: return "NULL";
                default: return "a text";
            }
        };
        if (!kindIsInt || (kind != kText && kind != kInt && kind != kFloat)) {
            LoadDamaged(std::move(key), "its row has an unknown kind");
            continue;
        }
        if (kind == kInt) {
            const sqlite3_int64 v = sqlite3_column_int64(all.get(), 2);
            if (type != SQLITE_INTEGER || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
                LoadDamaged(std::move(key), std::string("its integer row holds ") +
                                                (type == SQLITE_INTEGER ? "a number past 32 bits" : typeName()));
            else
                LoadCached(std::move(key), static_cast<int>(v));
        } else if (kind == kFloat) {
            if (type == SQLITE_NULL)  // SQLite stores a NaN as NULL; read it back as the NaN that was written
                LoadCached(std::move(key), std::numeric_limits<float>::quiet_NaN());
            else if (type == SQLITE_FLOAT || type == SQLITE_INTEGER)
                LoadCached(std::move(key), static_cast<float>(sqlite3_column_double(all.get(), 2)));
            else
                LoadDamaged(std::move(key), std::string("its float row holds ") + typeName());
        } else if (type != SQLITE_TEXT) {
            LoadDamaged(std::move(key), std::string("its text row holds ") + typeName());
        } else {
            const unsigned char* v = sqlite3_column_text(all.get(), 2);
            int n = sqlite3_column_bytes(all.get(), 2);
            LoadCached(std::move(key), std::string(v ? reinterpret_cast<const char*>(v) : "", static_cast<size_t>(n)));
        }
    }
}

void SqlitePreferenceStore::LoadMeta() {
    Stmt all = Prepare("SELECT name, value FROM store_meta");
    for (;;) {
        int rc = sqlite3_step(all.get());
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) Fail(rc, "reading");
        auto text = [&](int col) {
            const unsigned char* t = sqlite3_column_text(all.get(), col);
            return std::string(t ? reinterpret_cast<const char*>(t) : "",
                               static_cast<size_t>(sqlite3_column_bytes(all.get(), col)));
        };
        meta_[text(0)] = text(1);
    }
}

std::optional<std::string> SqlitePreferenceStore::GetMeta(const std::string& name) const {
    auto it = meta_.find(name);
    if (it == meta_.end()) return std::nullopt;
    return it->second;
}

void SqlitePreferenceStore::SetMeta(const std::string& name, const std::string& value) {
    if (inGroup()) throw std::logic_error("SetMeta inside a group of writes");
    Stmt s = Prepare(
        "INSERT INTO store_meta (name, value) VALUES (?1, ?2) ON CONFLICT(name) DO UPDATE SET value = excluded.value");
    sqlite3_bind_text(s.get(), 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    sqlite3_bind_text(s.get(), 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    Step(s.get(), "writing a fact of the store");
    meta_[name] = value;
    AfterCommit();
    Flush();
}

void SqlitePreferenceStore::Flush() {
    if (syncer_) syncer_->Flush();
}

std::uint64_t SqlitePreferenceStore::syncsRequested() const { return syncer_ ? syncer_->requested() : 0; }
std::uint64_t SqlitePreferenceStore::syncsDone() const { return syncer_ ? syncer_->durable() : 0; }

SqlitePreferenceStore::Stmt SqlitePreferenceStore::Prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if (rc != SQLITE_OK) Fail(rc, "preparing a statement");
    return Stmt(s);
}

void SqlitePreferenceStore::Exec(const char* sql) {
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) Fail(rc, sql);
}

void SqlitePreferenceStore::Step(sqlite3_stmt* stmt, const char* what) {
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        sqlite3_reset(stmt);
        Fail(rc, what);
    }
}

// SQLite calls this while the committing statement is still being stepped, so walPages_ is current
// when AfterCommit reads it. `pages` is the whole length of the log, not what this commit added.
// Any result other than SQLITE_OK would surface as an error of that statement.
int SqlitePreferenceStore::OnWalCommit(void* self, sqlite3*, const char*, int pages) {
    static_cast<SqlitePreferenceStore*>(self)->walPages_ = pages;
    return SQLITE_OK;
}

void SqlitePreferenceStore::StoreValue(const std::string& key, const Change& change) {
    // A failed write (I/O error, disk full) may have made SQLite roll the group's
    // transaction back. A later write of that group would then commit on its own,
    // outside the group: refuse it, so that the group stays all or nothing.
    if (inTransaction_ && sqlite3_get_autocommit(db_))
        throw PreferenceStoreError("The preference store '" + path_ + "': writing '" + key +
                                   "' refused: an earlier write of this group failed and the group was abandoned.");
    sqlite3_stmt* s = nullptr;
    if (std::holds_alternative<std::monostate>(change)) {
        s = delete_.get();
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    } else {
        s = upsert_.get();
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (const auto* t = std::get_if<std::string>(&change)) {
            sqlite3_bind_int(s, 2, kText);
            sqlite3_bind_text(s, 3, t->data(), static_cast<int>(t->size()), SQLITE_STATIC);
        } else if (const auto* i = std::get_if<int>(&change)) {
            sqlite3_bind_int(s, 2, kInt);
            sqlite3_bind_int(s, 3, *i);
        } else {
            sqlite3_bind_int(s, 2, kFloat);
            // Each finite float fits a double exactly, so the cast back in LoadAll returns the
            // same number.
            sqlite3_bind_double(s, 3, static_cast<double>(std::get<float>(change)));
        }
    }
    // The result is kept while the statement is reset and its bindings cleared, and only then may
    // Fail throw. Otherwise the shared statement would stay unfinished and keep pointers into
    // strings owned by the caller.
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (rc != SQLITE_DONE) Fail(rc, "writing '" + key + "'");
    // Outside a group the statement was its own transaction and is already committed; inside one,
    // the log size is looked at in CommitTransaction.
    if (!inTransaction_) AfterCommit();
}

void SqlitePreferenceStore::BeginTransaction() {
    Step(begin_.get(), "starting a group of writes");
    sqlite3_reset(begin_.get());
    // Set only once the begin has succeeded, so after a failed one later writes still count as
    // single writes.
    inTransaction_ = true;
}

void SqlitePreferenceStore::CommitTransaction() {
    int rc = sqlite3_step(commit_.get());
    sqlite3_reset(commit_.get());
    if (rc != SQLITE_DONE) {
        const int systemErrno = sqlite3_system_errno(db_);  // the rollback would clear it
        RollbackTransaction();
        Fail(rc, "committing a group of writes", systemErrno);
    }
    inTransaction_ = false;
    AfterCommit();
}

void SqlitePreferenceStore::RollbackTransaction() {
    inTransaction_ = false;
    // A failed statement may already have ended the transaction; then there is nothing to undo.
    if (sqlite3_get_autocommit(db_)) return;
    int rc = sqlite3_step(rollback_.get());
    sqlite3_reset(rollback_.get());
    // Logged and not thrown, because PreferenceGroup's destructor reaches this through
    // RollbackGroup, and an exception leaving a destructor ends the process.
    if (rc != SQLITE_DONE) Log::Errorf("Preference store '{}': rollback failed: {}", path_, sqlite3_errmsg(db_));
}

void SqlitePreferenceStore::AfterCommit() {
    if (syncer_) {
        syncer_->Request();
        // A sync that failed cannot fail the commit that came before it: say so, once.
        if (std::string why = syncer_->TakeFailure(); !why.empty()) Log::Warningf("{}", why);
    }
    if (walPages_ > options_.walLimitPages) {
        Log::Warningf("Preference store '{}': the write-ahead log reached {} pages without a safe point; "
                      "checkpointing now", path_, walPages_);
        Checkpoint();
    }
}

void SqlitePreferenceStore::Checkpoint() {
    if (inGroup() || !db_) return;
    int logFrames = 0, done = 0;
    int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &done);
    if (rc != SQLITE_OK) {
        Log::Warningf("Preference store '{}': checkpoint failed: {}", path_, sqlite3_errmsg(db_));
        return;
    }
    walPages_ = 0;
    StartLog();
}

void SqlitePreferenceStore::StartLog() {
    // SQLite syncs a new log's header with the first commit that writes it, even when
    // commits do not sync. One small commit here puts that sync at the safe point,
    // not in the first save of the next scene.
    if (!syncer_) return;
    Stmt s = Prepare(
        "INSERT INTO store_meta (name, value) VALUES ('log_started', ?1) "
        "ON CONFLICT(name) DO UPDATE SET value = excluded.value");
    // A count of the logs begun, so that the row really changes.
    long long begun = 0;
    if (auto it = meta_.find("log_started"); it != meta_.end())
        std::from_chars(it->second.data(), it->second.data() + it->second.size(), begun);
    const std::string started = std::to_string(begun + 1);
    sqlite3_bind_text(s.get(), 1, started.data(), static_cast<int>(started.size()), SQLITE_STATIC);
    try {
        Step(s.get(), "starting the write-ahead log");
    } catch (const PreferenceStoreError& e) {
        // Only the place of one sync depends on it: the next save starts the log instead.
        Log::Warningf("{}", e.what());
        return;
    }
    meta_["log_started"] = started;
    // The log's own start is there after every checkpoint: it counts as empty.
    walPages_ = 0;
    syncer_->Request();
}

}  // namespace eng
