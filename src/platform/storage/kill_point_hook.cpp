/*
 * Ends the process with SIGKILL just before a chosen disk sync, counted across the process.
 * SQLite's syncs get here through a wrapping VFS: SqliteVfsName registers it on first use and
 * returns its name, Open puts a HookFile in front of the default layer's file, and the method
 * table sends later calls on to that file. Code that syncs a file itself calls AtDiskSync directly
 * before doing so. Both ways share one counter, and the environment variable decides once whether
 * any of it is active.
 */
#include "platform/storage/kill_point_hook.h"

#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace eng::kill_point_hook {

namespace {

constexpr const char* kVfsName = "tarnwick-kill-point";

// The K of TARNWICK_TEST_KILL_AT_SYNC, or 0 when the hook is off. Read once: the
// environment of a process does not change under it.
long long KillAt() {
    static const long long k = [] {
        const char* v = std::getenv("TARNWICK_TEST_KILL_AT_SYNC");
        if (!v || !*v) return 0LL;
        long long n = 0;
        std::string_view s(v);
        auto res = std::from_chars(s.data(), s.data() + s.size(), n);
        // The whole text has to be the number: "12x" parses to 12 but stops before the x, so it
        // gives 0, as do "-3" and a number too large for long long.
        return res.ec == std::errc() && res.ptr == s.data() + s.size() && n > 0 ? n : 0LL;
    }();
    return k;
}

// [SECTION] The file layer: every call passes on to SQLite's default file of the
// same open, which lives right after ours in the memory SQLite gives us.
struct HookFile {
    // Has to stay the first member: SQLite passes a pointer to it, and Real casts that back to the
    // HookFile.
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<HookFile*>(f)->real; }

int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), b, n, o); }
int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    return Real(f)->pMethods->xWrite(Real(f), b, n, o);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
int Sync(sqlite3_file* f, int flags) {
    AtDiskSync();
    return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
int Unlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags); }
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }
int Fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** out) { return Real(f)->pMethods->xFetch(Real(f), o, n, out); }
int Unfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); }

// Version 3 methods; an entry the real file lacks (an older version) is never called,
// since SQLite checks iVersion, which we copy.
sqlite3_io_methods& Methods(const sqlite3_io_methods& real) {
    // Each open file keeps a pointer to this table, so it must be static. One table can serve
    // several files because its functions find the real file through the handle they get.
    static sqlite3_io_methods m = [&real] {
        sqlite3_io_methods out{};
        out.iVersion = real.iVersion;
        out.xClose = Close;
        out.xRead = Read;
        out.xWrite = Write;
        out.xTruncate = Truncate;
        out.xSync = Sync;
        out.xFileSize = FileSize;
        out.xLock = Lock;
        out.xUnlock = Unlock;
        out.xCheckReservedLock = CheckReservedLock;
        out.xFileControl = FileControl;
        out.xSectorSize = SectorSize;
        out.xDeviceCharacteristics = DeviceCharacteristics;
        out.xShmMap = ShmMap;
        out.xShmLock = ShmLock;
        out.xShmBarrier = ShmBarrier;
        out.xShmUnmap = ShmUnmap;
        out.xFetch = Fetch;
        out.xUnfetch = Unfetch;
        return out;
    }();
    return m;
}

// A null name asks SQLite for its default VFS. That must not become the hook's own, or Open and
// the others would call themselves without end.
sqlite3_vfs* DefaultVfs() { return static_cast<sqlite3_vfs*>(sqlite3_vfs_find(nullptr)); }

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    sqlite3_vfs* real = DefaultVfs();
    auto* f = reinterpret_cast<HookFile*>(file);
    // The real file begins one HookFile past the start: with 8-byte pointers, 16 bytes into the
    // block, in room that szOsFile reserved.
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    // The real VFS gets itself as first argument, not the hook's, and the name pointer goes on
    // unchanged, since SQLite may keep URI parameters behind its text.
    int rc = real->xOpen(real, name, f->real, flags, outFlags);
    // A failed open may leave no methods: SQLite then calls no xClose.
    file->pMethods = f->real->pMethods ? &Methods(*f->real->pMethods) : nullptr;
    return rc;
}
int Delete(sqlite3_vfs*, const char* name, int syncDir) { return DefaultVfs()->xDelete(DefaultVfs(), name, syncDir); }
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
    return DefaultVfs()->xAccess(DefaultVfs(), name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return DefaultVfs()->xFullPathname(DefaultVfs(), name, n, out);
}
int Randomness(sqlite3_vfs*, int n, char* out) { return DefaultVfs()->xRandomness(DefaultVfs(), n, out); }
int Sleep(sqlite3_vfs*, int us) { return DefaultVfs()->xSleep(DefaultVfs(), us); }
int CurrentTime(sqlite3_vfs*, double* out) { return DefaultVfs()->xCurrentTime(DefaultVfs(), out); }
int GetLastError(sqlite3_vfs*, int n, char* out) { return DefaultVfs()->xGetLastError(DefaultVfs(), n, out); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return DefaultVfs()->xCurrentTimeInt64(DefaultVfs(), out); }

bool Registered() {
    static const bool ok = [] {
        sqlite3_vfs* real = DefaultVfs();
        if (!real) return false;
        static sqlite3_vfs vfs{};
        vfs.iVersion = 2;
        // SQLite allocates this many bytes per open file, enough for both parts: a 16-byte
        // HookFile and a real size of 120 give 136.
        vfs.szOsFile = static_cast<int>(sizeof(HookFile)) + real->szOsFile;
        vfs.mxPathname = real->mxPathname;
        vfs.zName = kVfsName;
        vfs.xOpen = Open;
        vfs.xDelete = Delete;
        vfs.xAccess = Access;
        vfs.xFullPathname = FullPathname;
        vfs.xRandomness = Randomness;
        vfs.xSleep = Sleep;
        vfs.xCurrentTime = CurrentTime;
        vfs.xGetLastError = GetLastError;
        vfs.xCurrentTimeInt64 = CurrentTimeInt64;
        return sqlite3_vfs_register(&vfs, /*makeDflt=*/0) == SQLITE_OK;
    }();
    return ok;
}

}  // namespace

void AtDiskSync() {
    const long long k = KillAt();
    if (k == 0) return;
    // The store's log is synced on a thread of its own: the count is shared.
    static std::atomic<long long> count{0};
    // The increment and its result are one atomic step, so two threads never get the same number
    // and only one call can match. With K = 3 the first two calls return and the third ends the
    // process; SIGKILL cannot be caught, so no destructor or exit handler runs.
    if (++count == k) ::kill(::getpid(), SIGKILL);
}

// KillAt is asked first, so nothing is registered with SQLite while the hook is off.
const char* SqliteVfsName() { return KillAt() > 0 && Registered() ? kVfsName : nullptr; }

}  // namespace eng::kill_point_hook
