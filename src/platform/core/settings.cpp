#include "platform/core/settings.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace eng {

Settings& Settings::Global() {
    static Settings s;
    return s;
}

bool Settings::LoadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return false;
    nlohmann::json j;
    try {
        in >> j;
    } catch (const nlohmann::json::parse_error& e) {
        // Only the position: the parser's own message quotes the text, which may hold a secret.
        throw SettingsError("settings file '" + path + "' is not valid JSON (at byte " + std::to_string(e.byte) + ")");
    } catch (const nlohmann::json::exception&) {
        throw SettingsError("settings file '" + path + "' is not valid JSON");
    }
    if (!j.is_object()) throw SettingsError("settings file '" + path + "' must hold a JSON object");
    LoadJson(j);
    return true;
}

void Settings::LoadJson(const nlohmann::json& root) { file_.merge_patch(root); }
void Settings::Set(const std::string& key, const std::string& value) { overrides_[key] = value; }
void Settings::Clear() {
    file_ = nlohmann::json::object();
    overrides_.clear();
}

std::string Settings::EnvName(const std::string& key) {
    std::string n = "TARNWICK_";
    for (char c : key) n += (c == '.' || c == '-') ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return n;
}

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
    if (!v || v->is_null()) return def;
    if (v->is_string()) return v->get<std::string>();
    if (v->is_number() || v->is_boolean()) return v->dump();
    throw SettingsError("setting '" + key + "': expected a text value");
}

int Settings::GetInt(const std::string& key, int def) const {
    std::string t;
    if (OverrideText(key, t)) {
        int r = 0;
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), r);
        if (ec != std::errc() || p != t.data() + t.size())
            throw SettingsError("setting '" + key + "': expected an integer, got '" + t + "'");
        return r;
    }
    const nlohmann::json* v = FileValue(key);
    if (!v || v->is_null()) return def;
    if (!v->is_number_integer()) throw SettingsError("setting '" + key + "': expected an integer");
    return v->get<int>();
}

float Settings::GetFloat(const std::string& key, float def) const {
    std::string t;
    if (OverrideText(key, t)) {
        float r = 0;
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), r);
        if (ec != std::errc() || p != t.data() + t.size())
            throw SettingsError("setting '" + key + "': expected a number, got '" + t + "'");
        return r;
    }
    const nlohmann::json* v = FileValue(key);
    if (!v || v->is_null()) return def;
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
    if (!v->is_boolean()) throw SettingsError("setting '" + key + "': expected true or false");
    return v->get<bool>();
}

std::vector<std::string> Settings::GetStringList(const std::string& key, const std::vector<std::string>& def) const {
    std::string t;
    if (OverrideText(key, t)) {
        std::vector<std::string> out;
        std::stringstream ss(t);
        std::string item;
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
    for (const char* word : {"key", "pass", "secret", "token"})
        if (key.find(word) != std::string::npos) return true;
    return false;
}

std::string Settings::Describe() const {
    std::map<std::string, std::string> all;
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
    for (auto& [k, v] : overrides_) all[k] = v;
    std::string out;
    for (auto& [k, v] : all) out += k + " = " + (IsSecret(k) ? std::string("********") : v) + "\n";
    return out;
}

static std::string HomeDir() {
    const char* h = std::getenv("HOME");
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

std::string Settings::DataDir() const { return GetString("data_dir", DefaultDataDir()); }
std::string Settings::AssetsDir() const { return GetString("assets_dir", std::string(TARNWICK_SOURCE_DIR) + "/data"); }

}  // namespace eng
