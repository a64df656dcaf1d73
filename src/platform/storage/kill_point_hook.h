#pragma once
// TEST HOOK, off unless its environment variable is set: the kill-point tests stop
// the real executable at a chosen disk sync of the stored progress, to show that
// whatever a kill leaves there is whole.
//
//   TARNWICK_TEST_KILL_AT_SYNC=K   the process raises SIGKILL on itself at its K-th
//                                  disk sync (K from 1), just before that sync runs:
//                                  what was written so far is in the file, the sync
//                                  has not returned.
//
// The syncs counted are those of the preference store (every sync SQLite asks of its
// database and write-ahead log at checkpoints, and every sync of the log and its folder
// by the store's sync thread after commits) and of the pass phrase file.
// Unset, empty or not a positive whole number: no sync is counted and SQLite uses its
// own file layer directly.
namespace eng::kill_point_hook {

// Counts one sync of stored progress; raises SIGKILL when it is the K-th.
void AtDiskSync();
// The SQLite file layer ("VFS") to open the store with: one that passes every call
// on and calls AtDiskSync before each sync, or nullptr (SQLite's default) when the
// hook is off.
const char* SqliteVfsName();

}  // namespace eng::kill_point_hook
