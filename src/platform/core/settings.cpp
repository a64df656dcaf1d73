/*
 * Keeps three layers of settings and answers typed reads from them. A typed getter first asks
 * OverrideText, which tries the command-line map and then the environment, and only then
 * FileValue, which searches the JSON merged by LoadFile and LoadJson. Override text is parsed
 * strictly by the getter, while a file value must already have a fitting JSON type; a bad value
 * throws instead of falling back to the default. Store needs an earlier LoadFile for its path, and
 * changes the disk first and the merged view after it.
 */
#include "platform/core/settings.h"
#include "platform/core/number_text.h"

#include "platform/core/file_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/core/data_folder.h"

namespace eng {

// Built on first use, which the language makes thread-safe. Later calls take no lock, so nothing
// may change the settings while another thread reads them.
Settings& Settings::Global() {
    static Settings s;
    return s;
}

bool Settings::LoadFile(const std::string& path) {
    // Set before anything can fail, so after a missing file Store knows where to create it.
    path_ = path;
    std::optional<std::string> text;
    try {
        text = ReadFileText(path, FileLimits::kSettings, "a settings file");
    } catch (const FileTooLarge& e) {
        throw SettingsError(e.what());
    }
    if (!text) return false;
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(*text);
    } catch (const nlohmann::json::parse_error& e) {
        // Only the position: the parser's own message quotes the text, which may hold a secret.
        throw SettingsError("settings file '" + path + "' is not valid JSON (at byte " + std::to_string(e.byte) + ")");
    } catch (const nlohmann::json::exception&) {
        throw SettingsError("settings file '" + path + "' is not valid JSON");
    }
    // A merge patch that is not an object would replace everything loaded so far, so such a root
    // is refused here.
    if (!j.is_object()) throw SettingsError("settings file '" + path + "' must hold a JSON object");
    LoadJson(j);
    return true;
}

// Merge-patch rules: nested objects combine key by key, arrays and plain values replace the old
// ones, and a null removes its key. With {"net":{"a":1,"b":2}} loaded, {"net":{"a":null,"c":3}}
// leaves b and c.
void Settings::LoadJson(const nlohmann::json& root) { file_.merge_patch(root); }
void Settings::Set(const std::string& key, const std::string& value) { overrides_[key] = value; }
// Forgets the path too, so Store throws until the next LoadFile. The file view goes back to an
// empty object, the form the lookups expect.
void Settings::Clear() {
    file_ = nlohmann::json::object();
    overrides_.clear();
    path_.clear();
}

namespace {

// Sets `value` at the dotted `key`: where the key is already stored flat it stays
// flat; otherwise in nested objects (a part that is not an object is replaced).
void SetAt(nlohmann::json& root, const std::string& key, const nlohmann::json& value) {
    // The flat form is tested first, in the same order as FileValue; otherwise a new nested value
    // would be hidden behind the old flat one.
    if (root.contains(key)) {
        root[key] = value;
        return;
    }
    nlohmann::json* node = &root;
    size_t start = 0;
    while (true) {
        size_t dot = key.find('.', start);
        std::string part = key.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (dot == std::string::npos) {
            (*node)[part] = value;
            return;
        }
        // Indexing creates a missing part as null, which the next line turns into an object. For
        // "net.time_host" the first pass steps into "net" and the second writes "time_host" there.
        nlohmann::json& child = (*node)[part];
        if (!child.is_object()) child = nlohmann::json::object();
        node = &child;
        start = dot + 1;
    }
}

// Replaces the file by way of a temporary neighbour; being in the same folder keeps the rename
// within one file system. Until the rename, a failure removes the temporary file and leaves the
// target untouched.
void WriteWhole(const std::string& path, const std::string& text) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target(path);
    // The error code is dropped on purpose: if the folder could not be made, the open below fails
    // and reports it.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    mode_t mode = 0600;
    struct stat st {};
    // An existing file passes its permission bits on to its replacement. Open applies the umask
    // and ignores the mode for a leftover temporary file, so fchmod sets the bits again after
    // writing.
    if (::stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
    const std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) throw SettingsError("settings file '" + path + "' cannot be written: " + std::strerror(errno));
    size_t done = 0;
    // One write may take only part of the text: if 4 of 10 bytes go out, the next pass continues
    // at byte 4. An interrupted call is repeated, and a result of 0 counts as failure so that the
    // loop cannot spin.
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Saved first, since close and unlink may overwrite errno before the message is built.
            int err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            throw SettingsError("settings file '" + path + "' cannot be written: " + std::strerror(err));
        }
        done += static_cast<size_t>(n);
    }
    ::fchmod(fd, mode);
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        throw SettingsError("settings file '" + path + "' cannot be written: " + std::strerror(err));
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        throw SettingsError("settings file '" + path + "' cannot be written: " + std::strerror(err));
    }
    // The rename itself is durable once the folder is.
    std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
    // Best effort: the new file is already in place, so a failure here is not reported.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

}  // namespace

void Settings::Store(const std::map<std::string, nlohmann::json>& values) {
    if (path_.empty()) throw SettingsError("no settings file is known; settings cannot be stored");
    // The file on disk, not the merged view: keys the game never read keep their text.
    nlohmann::json disk = nlohmann::json::object();
    std::optional<std::string> text;
    try {
        text = ReadFileText(path_, FileLimits::kSettings, "a settings file");
    } catch (const FileTooLarge& e) {
        throw SettingsError(std::string(e.what()) + "; it is left as it is");
    }
    if (text) {
        try {
            disk = nlohmann::json::parse(*text);
        } catch (const nlohmann::json::exception&) {
            throw SettingsError("settings file '" + path_ + "' is not valid JSON; it is left as it is");
        }
        if (!disk.is_object()) throw SettingsError("settings file '" + path_ + "' must hold a JSON object; it is left as it is");
    }
    // A missing file leaves an empty object here, so the first Store creates a file with just
    // these values.
    for (const auto& [key, value] : values) SetAt(disk, key, value);
    WriteWhole(path_, disk.dump(2) + "\n");
    // Runs only after the write succeeded, so a throw leaves memory as it was. An override of the
    // same key still wins on the next read.
    for (const auto& [key, value] : values) SetAt(file_, key, value);
}

// "net.time_host" becomes TARNWICK_NET_TIME_HOST. Dots and hyphens both turn into underscores, so
// "a.b", "a-b" and "a_b" share one variable.
std::string Settings::EnvName(const std::string& key) {
    std::string n = "TARNWICK_";
    for (char c : key) n += (c == '.' || c == '-') ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return n;
}

// The pointer leads into the stored JSON, so use it before the settings change again. A key stored
// flat wins over the same path in nested objects.
const nlohmann::json* Settings::FileValue(const std::string& key) const {
    auto flat = file_.find(key);
    if (flat != file_.end()) return &*flat;
    const nlohmann::json* node = &file_;
    size_t start = 0;
    while (start <= key.size()) {
        size_t dot = key.find('.', start);
        std::string part = key.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!node->is_object()) return nullptr;
        auto it = node->find(part);
        if (it == node->end()) return nullptr;
        node = &*it;
        if (dot == std::string::npos) return node;
        start = dot + 1;
    }
    return nullptr;
}

bool Settings::OverrideText(const std::string& key, std::string& out) const {
    auto it = overrides_.find(key);
    if (it != overrides_.end()) {
        out = it->second;
        return true;
    }
    // A variable that is set but empty still counts as an override, and the file is not consulted.
    if (const char* env = std::getenv(EnvName(key).c_str())) {
        out = env;
        return true;
    }
    return false;
}

bool Settings::Has(const std::string& key) const {
    std::string t;
    return OverrideText(key, t) || FileValue(key) != nullptr;
}

std::string Settings::GetString(const std::string& key, const std::string& def) const {
    std::string t;
    if (OverrideText(key, t)) return t;
    const nlohmann::json* v = FileValue(key);
    // A stored null reads as absent in each typed getter, although Has reports it as present.
    if (!v || v->is_null()) return def;
    if (v->is_string()) return v->get<std::string>();
    // Lets a port written as 8080 without quotes be read as the text "8080"; lists and objects are
    // refused.
    if (v->is_number() || v->is_boolean()) return v->dump();
    throw SettingsError("setting '" + key + "': expected a text value");
}

int Settings::GetInt(const std::string& key, int def) const {
    std::string t;
    if (OverrideText(key, t)) {
        const std::optional<long long> r = ReadWholeNumber(t);
        // The text is read in 64 bits and then narrowed: "3000000000" is a whole number but
        // exceeds INT_MAX, so it throws rather than wraps.
        if (!r || *r < INT_MIN || *r > INT_MAX)
            throw SettingsError("setting '" + key + "': expected an integer, got '" + t + "'");
        return static_cast<int>(*r);
    }
    const nlohmann::json* v = FileValue(key);
    if (!v || v->is_null()) return def;
    if (!v->is_number_integer()) throw SettingsError("setting '" + key + "': expected an integer");
    return v->get<int>();
}

float Settings::GetFloat(const std::string& key, float def) const {
    std::string t;
    if (OverrideText(key, t)) {
        const std::optional<double> r = ReadDecimal(t);
        // "1e39" is a finite double but lies beyond the float range, so it is refused before the
        // cast.
        if (!r || std::fabs(*r) > FLT_MAX)
            throw SettingsError("setting '" + key + "': expected a number such as 0.5, got '" + t + "'");
        return static_cast<float>(*r);
    }
    const nlohmann::json* v = FileValue(key);
    if (!v || v->is_null()) return def;
    // Whole JSON numbers pass as well, so 2 reads as 2.0.
    if (!v->is_number()) throw SettingsError("setting '" + key + "': expected a number");
    return v->get<float>();
}

bool Settings::GetBool(const std::string& key, bool def) const {
    std::string t;
    if (OverrideText(key, t)) {
        if (t == "1" || t == "true" || t == "True" || t == "yes" || t == "on") return true;
        if (t == "0" || t == "false" || t == "False" || t == "no" || t == "off") return false;
        throw SettingsError("setting '" + key + "': expected true or false, got '" + t + "'");
    }
    const nlohmann::json* v = FileValue(key);
    if (!v || v->is_null()) return def;
    // The word forms above are for overrides only; in the file, 1 or "true" in quotes throws.
    if (!v->is_boolean()) throw SettingsError("setting '" + key + "': expected true or false");
    return v->get<bool>();
}

std::vector<std::string> Settings::GetStringList(const std::string& key, const std::vector<std::string>& def) const {
    std::string t;
    if (OverrideText(key, t)) {
        std::vector<std::string> out;
        std::stringstream ss(t);
        std::string item;
        // Empty items are dropped but spaces stay: "a,,b" gives a and b, while "a, b" gives "a"
        // and " b". An empty override gives an empty list, not the default.
        while (std::getline(ss, item, ','))
            if (!item.empty()) out.push_back(item);
        return out;
    }
    const nlohmann::json* v = FileValue(key);
    if (!v || v->is_null()) return def;
    if (!v->is_array()) throw SettingsError("setting '" + key + "': expected a list of texts");
    std::vector<std::string> out;
    for (auto& e : *v) {
        if (!e.is_string()) throw SettingsError("setting '" + key + "': expected a list of texts");
        out.push_back(e.get<std::string>());
    }
    return out;
}

bool Settings::IsSecret(const std::string& key) {
    // Matches anywhere in the dotted path, in lower case, so a parent named "secret" masks
    // everything beneath it.
    for (const char* word : {"key", "pass", "secret", "token"})
        if (key.find(word) != std::string::npos) return true;
    return false;
}

std::string Settings::Describe() const {
    std::map<std::string, std::string> all;
    // A std::function because the lambda calls itself for nested objects, joining names with dots
    // so that nested and flat keys print alike.
    std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& j,
                                                                              const std::string& prefix) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            std::string k = prefix.empty() ? it.key() : prefix + "." + it.key();
            if (it->is_object())
                walk(*it, k);
            else
                all[k] = it->is_string() ? it->get<std::string>() : it->dump();
        }
    };
    walk(file_, "");
    // Overrides come second to replace file values of the same key; the map then puts the lines in
    // key order.
    for (auto& [k, v] : overrides_) all[k] = v;
    std::string out;
    for (auto& [k, v] : all) out += k + " = " + (IsSecret(k) ? std::string("********") : v) + "\n";
    return out;
}

static std::string HomeDir() {
    const char* h = std::getenv("HOME");
    // An empty HOME counts as unset, and paths then start from the current folder.
    return h && *h ? h : ".";
}

std::string Settings::DefaultConfigFile() {
    const char* x = std::getenv("XDG_CONFIG_HOME");
    std::string base = x && *x ? x : HomeDir() + "/.config";
    return base + "/tarnwick/settings.json";
}

std::string Settings::DefaultDataDir() {
    const char* x = std::getenv("XDG_DATA_HOME");
    std::string base = x && *x ? x : HomeDir() + "/.local/share";
    return base + "/tarnwick";
}

std::string Settings::DefaultLogDir() {
    // The XDG rules ignore a relative value.
    const char* x = std::getenv("XDG_STATE_HOME");
    std::string base = x && x[0] == '/' ? x : HomeDir() + "/.local/state";
    return base + "/tarnwick";
}

std::string Settings::DataDir() const { return GetString("data_dir", DefaultDataDir()); }
std::string Settings::LogDir() const {
    // An empty value (TARNWICK_LOG_DIR= in a shell) means the default, not the current folder.
    std::string dir = GetString("log_dir", "");
    return dir.empty() ? DefaultLogDir() : dir;
}
std::string Settings::AssetsDir() const { return DataFolder::Find(DataFolder::Places(*this)); }

}  // namespace eng
