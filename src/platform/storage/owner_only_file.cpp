/*
 * Reads, creates and replaces small private files and makes the folders that hold them, using
 * POSIX calls for control over modes, exclusive creation and syncing. The functions share no
 * state, and the errors they throw name the file or folder concerned. Create refuses a path
 * already taken, Replace swaps in a finished copy, and OpenForWriting leaves writing and closing
 * to its caller.
 */
#include "platform/storage/owner_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/storage/kill_point_hook.h"

namespace eng {

std::optional<std::string> OwnerOnlyFile::Read(const std::string& path) {
    if (::access(path.c_str(), F_OK) != 0) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("The file '" + path + "' exists but cannot be read: check its permissions");
    std::ostringstream ss;
    // An empty file inserts nothing and puts ss in a failed state, yet str() still gives an empty
    // string, so it stays distinct from a missing file.
    ss << in.rdbuf();
    return ss.str();
}

void OwnerOnlyFile::Create(const std::string& path, const std::string& content) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("The file '" + path + "' cannot be created: " + std::strerror(errno));
    size_t done = 0;
    while (done < content.size()) {
        // write may take only part: of 10 bytes it may take 4, and the next round then sends the 6
        // from offset 4.
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int err = errno;
            ::close(fd);
            ::unlink(path.c_str());
            throw std::runtime_error("The file '" + path + "' cannot be written: " + std::strerror(err));
        }
        done += static_cast<size_t>(n);
    }
    kill_point_hook::AtDiskSync();
    ::fsync(fd);
    ::close(fd);
}

void OwnerOnlyFile::Replace(const std::string& path, const std::string& content) {
    const std::string tmp = path + ".tmp";
    // A temporary file left by a crash is ours to drop; a link planted there is never followed.
    ::unlink(tmp.c_str());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("The file '" + tmp + "' cannot be created: " + std::strerror(errno));
    auto fail = [&](const char* what, int err) {
        ::close(fd);
        ::unlink(tmp.c_str());
        throw std::runtime_error("The file '" + path + "' cannot be " + what + ": " + std::strerror(err));
    };
    size_t done = 0;
    while (done < content.size()) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 sets no errno, so EIO serves as the reason. fail throws, so the
        // line below never sees a negative n.
        if (n <= 0) fail("written", n < 0 ? errno : EIO);
        done += static_cast<size_t>(n);
    }
    // Must come before the rename; otherwise a crash could leave the final name on content that
    // never reached the disk.
    if (::fsync(fd) != 0) fail("written", errno);
    // Not handled through fail, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        throw std::runtime_error("The file '" + path + "' cannot be written: " + std::strerror(err));
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        throw std::runtime_error("The file '" + path + "' cannot be put in place: " + std::strerror(err));
    }
    // The rename is durable only once the folder is synced.
    const size_t slash = path.find_last_of('/');
    // "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".".
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

void OwnerOnlyFile::CreateFolders(const std::string& path) {
    std::filesystem::path prefix;
    for (const auto& part : std::filesystem::path(path)) {
        prefix /= part;
        if (part.empty() || part == "/") continue;
        if (::mkdir(prefix.c_str(), 0700) == 0) {
            // mkdir leaves out what the umask masks; the folder is the owner's alone.
            ::chmod(prefix.c_str(), 0700);
            continue;
        }
        const int err = errno;
        struct stat st {};
        // mkdir answers EEXIST for anything at the path. stat follows links, so a link to a folder
        // passes, while a plain file is reported as not a directory.
        if (err == EEXIST && ::stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        throw std::runtime_error("The folder '" + prefix.string() + "' cannot be created: " +
                                 std::strerror(err == EEXIST ? ENOTDIR : err));
    }
}

int OwnerOnlyFile::OpenForWriting(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) throw std::runtime_error("The file '" + path + "' cannot be written: " + std::strerror(errno));
    // The mode given to open counts only for a file it creates; an existing one keeps its old mode
    // until here.
    if (::fchmod(fd, 0600) != 0) {
        const int err = errno;
        ::close(fd);
        throw std::runtime_error("The file '" + path + "' cannot be made private: " + std::strerror(err));
    }
    return fd;
}

}  // namespace eng
