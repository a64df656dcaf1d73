/*
 * Turns the window's pose into a small JSON object and back. Loading is all or nothing: one bad
 * value rejects the whole file, while a missing key keeps its default. Saving fills a neighbouring
 * temporary file and then renames it over the target. A damaged file or a failed write is logged
 * as a warning and shows in the return value.
 */
#include "platform/window/window_state.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/file_text.h"
#include "platform/core/log.h"

namespace eng {

std::optional<WindowState> WindowState::Load(const std::string& path) {
    auto bad = [&](const std::string& what) {
        Log::Warningf("Window state '{}': {}; using the default window", path, what);
        return std::nullopt;
    };
    std::optional<std::string> text;
    try {
        text = ReadFileText(path, FileLimits::kSettings, "the window state");
    } catch (const FileTooLarge& e) {
        return bad(e.what());
    }
    if (!text) return std::nullopt;
    // With exceptions off, malformed text parses to a discarded value, which is not an object, so
    // the next test catches syntax errors too.
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (!j.is_object()) return bad("not a JSON object");
    WindowState s;
    // An absent key counts as success and leaves `out` untouched; false means the key is there but
    // is not a whole number within lo..hi. 1280.0 is refused, as the parser holds it as a float.
    auto readInt = [&](const char* key, int lo, int hi, std::optional<int>& out) -> bool {
        if (!j.contains(key)) return true;
        const auto& v = j[key];
        if (!v.is_number_integer()) return false;
        // A number past the signed 64-bit range is unsigned in the parser: read as signed
        // it would wrap (18446744073709551615 would be -1), so it is compared as it is.
        if (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(hi)) return false;
        if (v.get<long long>() < lo || v.get<long long>() > hi) return false;
        out = static_cast<int>(v.get<long long>());
        return true;
    };
    // Width and height pass through optionals because the struct's own fields are plain ints
    // holding the defaults.
    std::optional<int> w, h;
    if (!readInt("width", 160, 16384, w)) return bad("width must be a whole number from 160 to 16384");
    if (!readInt("height", 160, 16384, h)) return bad("height must be a whole number from 160 to 16384");
    if (!readInt("x", -32768, 32767, s.x)) return bad("x must be a whole number from -32768 to 32767");
    if (!readInt("y", -32768, 32767, s.y)) return bad("y must be a whole number from -32768 to 32767");
    // Types are checked before value() is called below, since it throws when a key holds another
    // type.
    for (const char* key : {"fullscreen", "maximized"})
        if (j.contains(key) && !j[key].is_boolean()) return bad(std::string(key) + " must be true or false");
    if (w) s.width = *w;
    if (h) s.height = *h;
    s.fullscreen = j.value("fullscreen", false);
    s.maximized = j.value("maximized", false);
    return s;
}

bool WindowState::Save(const std::string& path) const {
    nlohmann::json j = {{"width", width}, {"height", height}, {"fullscreen", fullscreen}, {"maximized", maximized}};
    // An unset coordinate is left out rather than written as null, which Load would reject as not
    // a whole number.
    if (x) j["x"] = *x;
    if (y) j["y"] = *y;
    std::string text = j.dump(2) + "\n";
    std::error_code ec;
    std::filesystem::path target(path);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    // In the same folder as the target, so the rename stays within one file system.
    std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    if (ok) {
        const char* p = text.data();
        size_t left = text.size();
        while (ok && left > 0) {
            ssize_t n = ::write(fd, p, left);
            // Interrupted before anything was written: the same bytes are tried again.
            if (n < 0 && errno == EINTR) continue;
            ok = n > 0;
            // A write may take only part of the text, so the pointer moves on by what was
            // accepted.
            if (ok) p += n, left -= static_cast<size_t>(n);
        }
        // Flushed before the rename, so the final name does not come to point at data still
        // unwritten.
        ok = ok && ::fsync(fd) == 0;
        // close() stands first in the condition so that the descriptor is closed even after a
        // failed write.
        ok = ::close(fd) == 0 && ok;
    }
    ok = ok && std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        Log::Warningf("Window state '{}' could not be saved: {}", path, std::strerror(errno));
        ::unlink(tmp.c_str());
    }
    return ok;
}

// "saves/settings.json" gives "saves/window.json"; a bare "settings.json" gives "window.json".
std::string WindowState::DefaultPath(const std::string& settingsFile) {
    std::filesystem::path p(settingsFile);
    return (p.has_parent_path() ? p.parent_path() / "window.json" : std::filesystem::path("window.json")).string();
}

}  // namespace eng
