#pragma once
// Reading a whole file that comes from outside the program (design data, level
// files, scripts, replays, settings, the data folder's files) with a bound on its
// size, so that a huge or endless file (a device, a pipe) costs neither unbounded
// memory nor time. Each kind has its limit below, generous for real content.
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace eng {

namespace FileLimits {
inline constexpr size_t kDesignData = 8u << 20;  // data/*.json, a level file
inline constexpr size_t kScript = 1u << 20;      // a level-runner script
inline constexpr size_t kReplay = 64u << 20;     // a replay (an hour of frames is about 2 MiB)
inline constexpr size_t kSettings = 1u << 20;    // the settings file, window.json
inline constexpr size_t kDataFolder = 4u << 20;  // the data folder's own files (notifications.json)
inline constexpr size_t kProfile = 4u << 20;     // a sim profile of stored values
}  // namespace FileLimits

// A file past its limit. The message names the file, its size and the limit.
class FileTooLarge : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "8 MiB", "64 KiB", "12 bytes".
std::string SizeText(size_t bytes);

// The whole file; none when it cannot be opened. Throws FileTooLarge when it holds
// more than `maxBytes`:
//   '<path>' is larger than the limit of 8 MiB for <what>
std::optional<std::string> ReadFileText(const std::string& path, size_t maxBytes, std::string_view what);

}  // namespace eng
