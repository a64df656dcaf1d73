#pragma once
// Small files that only their owner may read (a generated secret): created with
// mode 0600 whatever the umask, written and synced before the call returns; and
// the folders that hold them (the data folder), 0700.
#include <optional>
#include <string>

namespace eng {

class OwnerOnlyFile {
public:
    // The file's content; nullopt when it does not exist. Throws std::runtime_error
    // when it exists but cannot be read.
    static std::optional<std::string> Read(const std::string& path);
    // Creates the file (it must not exist yet) with `content`. Throws
    // std::runtime_error naming the file when that fails.
    static void Create(const std::string& path, const std::string& content);
    // Puts `content` in place of whatever is at `path`, atomically: a temporary file
    // beside it (mode 0600) is written and synced, renamed over `path`, and the folder
    // synced, so a crash leaves either the old file or the whole new one, never a part.
    // Throws std::runtime_error naming the file when that fails (the old file stays).
    static void Replace(const std::string& path, const std::string& content);
    // Creates each folder of `path` that does not exist yet with mode 0700 whatever
    // the umask; folders that exist are left as they are. Throws std::runtime_error
    // naming the folder that cannot be created.
    static void CreateFolders(const std::string& path);
    // Opens `path` for writing, truncated, as mode 0600 (also when it existed with
    // another mode); never through a symbolic link. Answers the descriptor; throws
    // std::runtime_error naming the file.
    static int OpenForWriting(const std::string& path);
};

}  // namespace eng
