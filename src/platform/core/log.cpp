/*
 * Sends each message to the terminal, the rotating log file and the registered sinks, as far as
 * each is in use. They share one process-wide state behind one recursive mutex, and Write holds
 * that lock until the last sink returns, so entries from different threads never interleave. The
 * terminal gets coloured or plain text and the file plain text, while sinks get the text as
 * written, which LogCapture stores and searches. Until OpenFile succeeds, and after CloseFile,
 * messages skip the file.
 */
#include "platform/core/log.h"

#include "platform/core/settings.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

namespace eng {

namespace {
struct LogState {
    // Ids only rise, so walking the map calls the sinks in the order they were added.
    std::map<int, Log::Sink> sinks;
    int nextId = 1;
    bool console = true;
    std::shared_ptr<spdlog::logger> file;
    std::string filePath;
    std::shared_ptr<spdlog::logger> logger;
    bool tty = isatty(fileno(stderr)) != 0;
};
LogState& State() {
    static LogState s;
    return s;
}
// Work beside the main thread (the window's opening) logs too. Recursive: a sink, or
// a file that fails to open, may log.
std::recursive_mutex& Mutex() {
    static std::recursive_mutex m;
    return m;
}
spdlog::logger& Console() {
    LogState& s = State();
    // Made once and kept, because spdlog registers this logger by name and throws when a name is
    // registered twice. Its _st sink does no locking and relies on Mutex().
    if (!s.logger) {
        s.logger = spdlog::stderr_color_st("tarnwick");
        s.logger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
    }
    return *s.logger;
}

bool ParseHex(std::string_view hex, int& r, int& g, int& b) {
    // Only the first six digits count; further ones are ignored. The outputs are set only on
    // success: "0096FF" gives 0, 150, 255.
    if (hex.size() < 6) return false;
    auto h = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    int v[6];
    for (int i = 0; i < 6; ++i) {
        v[i] = h(hex[static_cast<size_t>(i)]);
        if (v[i] < 0) return false;
    }
    r = v[0] * 16 + v[1];
    g = v[2] * 16 + v[3];
    b = v[4] * 16 + v[5];
    return true;
}

// Walks the text, calling `open(colourText)` for "<color=...>" and `close()` for "</color>".
template <class Open, class Close>
std::string Transform(std::string_view text, Open open, Close close) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            if (text.substr(i, 7) == "<color=") {
                size_t end = text.find('>', i);
                // An opening tag without a closing '>' falls through and is copied as plain text,
                // so the message keeps all its characters.
                if (end != std::string_view::npos) {
                    out += open(text.substr(i + 7, end - i - 7));
                    i = end + 1;
                    continue;
                }
            } else if (text.substr(i, 8) == "</color>") {
                out += close();
                i += 8;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}
}  // namespace

std::string Log::StripTags(std::string_view text) {
    return Transform(text, [](std::string_view) { return std::string(); }, [] { return std::string(); });
}

// "<color=#0096FF>" becomes "\x1b[38;2;0;150;255m"; a colour in another form, such as a name,
// becomes bold. "</color>" resets every style.
std::string Log::TagsToAnsi(std::string_view text) {
    return Transform(
        text,
        [](std::string_view c) {
            int r, g, b;
            if (!c.empty() && c[0] == '#' && ParseHex(c.substr(1), r, g, b))
                return fmt::format("\x1b[38;2;{};{};{}m", r, g, b);
            return std::string("\x1b[1m");
        },
        [] { return std::string("\x1b[0m"); });
}

void Log::Write(LogLevel level, std::string_view text) {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    LogState& s = State();
    LogEntry entry{level, std::string(text)};
    if (s.console) {
        std::string shown = s.tty ? TagsToAnsi(text) : StripTags(text);
        auto lvl = level == LogLevel::Error ? spdlog::level::err
                   : level == LogLevel::Warning ? spdlog::level::warn
                                                : spdlog::level::info;
        // The text is an argument, not the format string, so braces in a message print as they
        // are.
        Console().log(lvl, "{}", shown);
    }
    if (s.file) {
        auto lvl = level == LogLevel::Error ? spdlog::level::err
                   : level == LogLevel::Warning ? spdlog::level::warn
                                                : spdlog::level::info;
        s.file->log(lvl, "{}", StripTags(text));
    }
    // Copy: a sink may remove itself.
    auto sinks = s.sinks;
    // Because of the copy, a sink removed during this loop still gets this entry, and one added
    // waits for the next.
    for (auto& [id, sink] : sinks) sink(entry);
}

int Log::AddSink(Sink sink) {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    LogState& s = State();
    // An id is not handed out again after removal, so a stale id passed to RemoveSink does
    // nothing.
    int id = s.nextId++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    State().sinks.erase(id);
}
void Log::SetConsoleEnabled(bool enabled) {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    State().console = enabled;
}

namespace {
// Makes each missing folder of `dir` with mode 0700 (the XDG rule for state folders);
// folders that exist keep their mode. Returns an error text, empty on success.
std::string MakeFolders(const std::filesystem::path& dir) {
    // mkdir makes only the last folder of a path, so "a/b/c" is built as "a", "a/b", then "a/b/c".
    std::filesystem::path sofar;
    for (const auto& part : dir) {
        sofar /= part;
        if (::mkdir(sofar.c_str(), 0700) != 0 && errno != EEXIST) return std::strerror(errno);
    }
    return {};
}
}  // namespace

bool Log::OpenFile(const std::string& path, size_t maxBytes, size_t files) {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    LogState& s = State();
    // Closing first means that a failed open leaves no file and an empty FilePath(), and that the
    // warning below does not go to the old file.
    CloseFile();
    std::filesystem::path p(path);
    std::string error = p.has_parent_path() ? MakeFolders(p.parent_path()) : std::string();
    if (error.empty()) {
        try {
            // spdlog counts only the rotated copies, so the current file is subtracted: 3 files
            // means the log plus two copies. Zero is handled apart because 0 - 1 would wrap to a
            // huge size_t.
            auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_st>(path, maxBytes, files > 0 ? files - 1 : 0);
            // Built directly, outside spdlog's registry, so reopening can use the same logger name
            // again.
            auto logger = std::make_shared<spdlog::logger>("tarnwick-file", std::move(sink));
            // The Z in the pattern means UTC, which has to be requested: spdlog formats local time
            // by default.
            logger->set_pattern("[%Y-%m-%dT%H:%M:%S.%eZ] [%l] %v", spdlog::pattern_time_type::utc);
            logger->set_level(spdlog::level::trace);
            logger->flush_on(spdlog::level::trace);
            s.file = std::move(logger);
            s.filePath = path;
            return true;
        } catch (const spdlog::spdlog_ex& e) {
            error = e.what();
        }
    }
    Warningf("Log: cannot open the log file '{}' ({}); going on without it", path, error);
    return false;
}

bool Log::OpenFileFromSettings(const Settings& settings) {
    int maxBytes = settings.GetInt("log_max_bytes", 5 * 1024 * 1024);
    int files = settings.GetInt("log_files", 3);
    // Checked before the casts, which would turn a negative number into a huge size_t, and before
    // OpenFile, so a bad setting leaves an open log as it was.
    if (maxBytes < 1024) throw SettingsError("setting 'log_max_bytes' must be at least 1024, got " + std::to_string(maxBytes));
    if (files < 1 || files > 100)
        throw SettingsError("setting 'log_files' must be between 1 and 100, got " + std::to_string(files));
    std::string path = (std::filesystem::path(settings.LogDir()) / "tarnwick.log").string();
    return OpenFile(path, static_cast<size_t>(maxBytes), static_cast<size_t>(files));
}

void Log::CloseFile() {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    LogState& s = State();
    s.file.reset();
    s.filePath.clear();
}

std::string Log::FilePath() {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    return State().filePath;
}

void Log::FlushFile() {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    if (auto& f = State().file) f->flush();
}

LogCapture::LogCapture() {
    // The sink captures `this`, so it must be removed before the object goes; the destructor does
    // that.
    id_ = Log::AddSink([this](const LogEntry& e) { entries_.push_back(e); });
}
LogCapture::~LogCapture() { Log::RemoveSink(id_); }

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }
bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    for (auto& e : entries_)
        if (e.level == level && e.text.find(fragment) != std::string::npos) return true;
    return false;
}
// Tags are part of the searched text: "Tag: hi" is not found in "<color=#0096FF>Tag: </color>hi".
// An empty fragment matches every entry.
int LogCapture::Count(std::string_view fragment) const {
    int n = 0;
    for (auto& e : entries_)
        if (e.text.find(fragment) != std::string::npos) ++n;
    return n;
}

}  // namespace eng
