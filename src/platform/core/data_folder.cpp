/*
 * Finds the folder of the game's design data. Places gathers the possible locations for this
 * process, and Find tests them in order and returns the first that is a directory, or throws with
 * the list it tried.
 */
#include "build_paths.h"
#include "platform/core/data_folder.h"

#include <filesystem>
#include <vector>

#include "platform/core/settings.h"

namespace eng {

namespace fs = std::filesystem;

DataFolderPlaces DataFolder::Places(const Settings& settings) {
    DataFolderPlaces p;
    if (settings.Has("assets_dir")) p.setting = settings.GetString("assets_dir", "");
    std::error_code ec;
    // On failure read_symlink gives an empty path instead of throwing, and Find then skips the
    // places that depend on it.
    p.executable = fs::read_symlink("/proc/self/exe", ec).string();
    p.besideExecutable = TARNWICK_INSTALLED_DATA_FROM_BIN;
    p.buildDir = TARNWICK_BINARY_DIR;
    p.sourceData = TARNWICK_SOURCE_DIR "/data";
    return p;
}

std::string DataFolder::Find(const DataFolderPlaces& places) {
    std::vector<std::string> candidates;
    // A setting replaces the other places, so a wrong one is an error and does not fall back to
    // them.
    if (places.setting) {
        candidates.push_back(*places.setting);
    } else if (!places.executable.empty()) {
        const fs::path exeDir = fs::path(places.executable).parent_path();
        candidates.push_back((exeDir / places.besideExecutable).lexically_normal().string());
        // A copy of the program elsewhere must not depend on where it was built.
        std::error_code ec;
        if (fs::equivalent(exeDir, places.buildDir, ec)) candidates.push_back(places.sourceData);
    }
    for (const std::string& c : candidates) {
        std::error_code ec;
        if (fs::is_directory(c, ec)) return c;
    }
    std::string list;
    for (const std::string& c : candidates) list += (list.empty() ? "" : ", ") + c;
    if (list.empty()) list = "nowhere, the program's own file is unknown; set assets_dir";
    throw DataFolderError("cannot find the game's data folder (looked in: " + list + ")");
}

}  // namespace eng
