#pragma once
// Where the game's design data folder is. An explicit "assets_dir" setting is used
// as given; otherwise the folder installed beside the executable's prefix
// (<bin>/../share/tarnwick/data), then, for the programs of the build itself, the
// data/ of the source tree they were built from. None holding it is an error that
// lists the places, so a missing folder is never reported as a bad data file.
#include <optional>
#include <stdexcept>
#include <string>

namespace eng {

class Settings;

class DataFolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The places one lookup considers.
struct DataFolderPlaces {
    std::optional<std::string> setting;  // "assets_dir" when set
    std::string executable;              // the running program's file
    std::string besideExecutable;        // the installed folder, relative to the executable's folder
    std::string buildDir;                // programs in this folder also look in sourceData
    std::string sourceData;              // data/ of the source tree
};

class DataFolder {
public:
    // The places of this build and process: the settings' "assets_dir", /proc/self/exe
    // and the folders compiled in.
    static DataFolderPlaces Places(const Settings& settings);
    // The first place that is a folder; throws DataFolderError
    // "cannot find the game's data folder (looked in: A, B)" when none is.
    static std::string Find(const DataFolderPlaces& places);
};

}  // namespace eng
