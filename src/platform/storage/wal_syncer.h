#pragma once
// Makes a store's write-ahead log durable on a thread of its own, so that no frame
// waits for the disk. The store commits with synchronous=NORMAL: a commit's pages are
// written into the log (the kernel holds them from then on, so killing the game loses
// nothing) and the commit returns; this thread then syncs the log, so a crash of the
// machine loses at most the commits of the last few milliseconds, never a part of one
// (the log's checksums leave a torn tail out on recovery).
#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace eng {

class WalSyncer {
public:
    // `logPath`: the write-ahead log file ("<store>-wal"); `folder`: the folder that
    // holds it, synced once for each new log file so that its name survives too.
    WalSyncer(std::string logPath, std::string folder);
    // Syncs whatever was asked for, then stops the thread.
    ~WalSyncer();
    WalSyncer(const WalSyncer&) = delete;
    WalSyncer& operator=(const WalSyncer&) = delete;

    // A commit landed in the log: sync it soon. Never waits for the disk.
    void Request();
    // Syncs everything committed so far and returns once it is on the disk. Throws
    // PreferenceStoreError when that sync failed.
    void Flush();
    // The message of a background sync that failed since the last call, or empty.
    std::string TakeFailure();
    // Requests made so far, and how many of them are known to be on the disk.
    std::uint64_t requested() const;
    std::uint64_t durable() const;

private:
    void Run();
    // One sync of the log; false with `failure` set when the disk refused it.
    bool SyncLog(std::string& failure);

    const std::string logPath_, folder_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, synced_;
    std::uint64_t requested_ = 0, durable_ = 0;
    bool stop_ = false;
    std::string failure_;
    // The thread's own: the log file it keeps open, and which file that is.
    int fd_ = -1;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    std::thread thread_;
};

}  // namespace eng
