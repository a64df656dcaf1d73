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

namespace eng {

std::optional<std::string> OwnerOnlyFile::Read(const std::string& path) {
    if (::access(path.c_str(), F_OK) != 0) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("The file '" + path + "' exists but cannot be read: check its permissions");
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void OwnerOnlyFile::Create(const std::string& path, const std::string& content) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("The file '" + path + "' cannot be created: " + std::strerror(errno));
    size_t done = 0;
    while (done < content.size()) {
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
    ::fsync(fd);
    ::close(fd);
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
        if (err == EEXIST && ::stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        throw std::runtime_error("The folder '" + prefix.string() + "' cannot be created: " +
                                 std::strerror(err == EEXIST ? ENOTDIR : err));
    }
}

int OwnerOnlyFile::OpenForWriting(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) throw std::runtime_error("The file '" + path + "' cannot be written: " + std::strerror(errno));
    if (::fchmod(fd, 0600) != 0) {
        const int err = errno;
        ::close(fd);
        throw std::runtime_error("The file '" + path + "' cannot be made private: " + std::strerror(err));
    }
    return fd;
}

}  // namespace eng
