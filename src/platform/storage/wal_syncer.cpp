#include "platform/storage/wal_syncer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/storage/kill_point_hook.h"
#include "platform/storage/preference_store.h"

namespace eng {

WalSyncer::WalSyncer(std::string logPath, std::string folder)
    : logPath_(std::move(logPath)), folder_(std::move(folder)), thread_([this] { Run(); }) {}

WalSyncer::~WalSyncer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
    if (fd_ >= 0) ::close(fd_);
}

void WalSyncer::Request() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++requested_;
    }
    wake_.notify_one();
}

void WalSyncer::Flush() {
    std::unique_lock<std::mutex> lock(mutex_);
    const std::uint64_t target = ++requested_;
    wake_.notify_one();
    synced_.wait(lock, [&] { return durable_ >= target; });
    if (!failure_.empty()) {
        std::string why = std::move(failure_);
        failure_.clear();
        throw PreferenceStoreError(why);
    }
}

std::string WalSyncer::TakeFailure() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string why = std::move(failure_);
    failure_.clear();
    return why;
}

std::uint64_t WalSyncer::requested() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requested_;
}

std::uint64_t WalSyncer::durable() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return durable_;
}

void WalSyncer::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || requested_ > durable_; });
        if (requested_ == durable_ && stop_) return;
        // Every request made before the sync starts is covered by it: commits that
        // arrive while the disk works are taken together by the next round.
        const std::uint64_t target = requested_;
        lock.unlock();
        std::string failure;
        const bool ok = SyncLog(failure);
        lock.lock();
        if (!ok) failure_ = std::move(failure);
        durable_ = target;
        synced_.notify_all();
    }
}

bool WalSyncer::SyncLog(std::string& failure) {
    // The log is made by SQLite on the first write and truncated (not removed) by a
    // checkpoint; a file under the same name that is not the one held open is new.
    struct stat st {};
    if (::stat(logPath_.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;  // no log yet: nothing committed is outside the main file
        failure = "The preference store's log '" + logPath_ + "' cannot be found for its sync (" +
                  std::strerror(errno) + ")";
        return false;
    }
    if (fd_ < 0 || st.st_dev != dev_ || st.st_ino != ino_) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = ::open(logPath_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) {
            failure = "The preference store's log '" + logPath_ + "' cannot be opened for its sync (" +
                      std::strerror(errno) + ")";
            return false;
        }
        struct stat held {};
        if (::fstat(fd_, &held) == 0) {
            dev_ = held.st_dev;
            ino_ = held.st_ino;
        }
        // A new log's name lives in its folder: make that durable once, too.
        const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            kill_point_hook::AtDiskSync();
            const int rc = ::fsync(dir);
            const int err = errno;
            ::close(dir);
            if (rc != 0 && err != EINVAL) {
                failure = "The preference store's folder '" + folder_ + "' could not be synced (" +
                          std::strerror(err) + ")";
                return false;
            }
        }
    }
    kill_point_hook::AtDiskSync();
    if (::fdatasync(fd_) != 0) {
        failure = "The preference store's log '" + logPath_ + "' could not be synced to the disk (" +
                  std::strerror(errno) + "); the last saves may be lost if the machine stops";
        return false;
    }
    return true;
}

}  // namespace eng
