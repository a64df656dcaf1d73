#pragma once
// Small files that only their owner may read (a generated secret): created with
// mode 0600 whatever the umask, written and synced before the call returns.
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
};

}  // namespace eng
