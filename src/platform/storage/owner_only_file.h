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
};

}  // namespace eng
