#pragma once
// The one settings facility: a JSON settings file, then environment overrides
// (TARNWICK_ + the key in upper case with '.' as '_'), then command-line overrides;
// the later wins. Keys are dotted paths ("net.time_host"), looked up in nested
// objects or as flat keys. Typed reads take a default; a malformed value throws
// SettingsError naming the setting. Values of secret settings are never logged.
#include <nlohmann/json.hpp>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace eng {

class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Settings {
public:
    // The process-wide settings.
    static Settings& Global();

    // Loads a JSON file; a missing file is not an error (returns false). Malformed JSON throws.
    // The path is remembered as the file Store writes, even when the file is missing.
    bool LoadFile(const std::string& path);
    const std::string& filePath() const { return path_; }
    // Sets file values by dotted key (nested objects made as needed) and rewrites the
    // settings file whole: the file as it stands on disk with these values changed, to
    // a temporary file that is flushed and then renamed over it, so a crash leaves the
    // old file or the new one. Other keys keep their text. A new file gets mode 0600
    // (it may hold secrets). Throws SettingsError (nothing changed) when the file on
    // disk is not a JSON object or cannot be written.
    void Store(const std::map<std::string, nlohmann::json>& values);
    void LoadJson(const nlohmann::json& root);
    // Command-line override ("key=value" form parsed by the caller).
    void Set(const std::string& key, const std::string& value);
    void Clear();

    bool Has(const std::string& key) const;
    std::string GetString(const std::string& key, const std::string& def) const;
    int GetInt(const std::string& key, int def) const;
    float GetFloat(const std::string& key, float def) const;
    bool GetBool(const std::string& key, bool def) const;
    // JSON array, or a comma-separated text from the environment or the command line.
    std::vector<std::string> GetStringList(const std::string& key, const std::vector<std::string>& def) const;

    // A secret's value is masked in Describe and must never be logged.
    static bool IsSecret(const std::string& key);
    // "key = value" lines of every known setting, secrets masked.
    std::string Describe() const;

    static std::string EnvName(const std::string& key);
    static std::string DefaultConfigFile();
    static std::string DefaultDataDir();
    // $XDG_STATE_HOME/tarnwick, or ~/.local/state/tarnwick when that is unset or not absolute.
    static std::string DefaultLogDir();
    // The data folder: setting "data_dir", else the XDG data folder.
    std::string DataDir() const;
    // The folder of the log file and crash notes: setting "log_dir" (when not empty), else DefaultLogDir().
    std::string LogDir() const;
    // The design data folder: "assets_dir" as given, else the installed or the source
    // tree's data/ (platform/core/data_folder.h); throws DataFolderError when none is there.
    std::string AssetsDir() const;

private:
    // Raw text of an override, or the JSON node of the file; nullptr/empty when absent.
    const nlohmann::json* FileValue(const std::string& key) const;
    bool OverrideText(const std::string& key, std::string& out) const;

    nlohmann::json file_ = nlohmann::json::object();
    std::map<std::string, std::string> overrides_;
    std::string path_;
};

}  // namespace eng
