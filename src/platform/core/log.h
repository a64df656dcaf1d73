#pragma once
// The debug log. Messages keep the rich-text colour tags the game writes
// ("<color=#0096FF>Tag: </color> text"); the terminal sink turns them into colours,
// file sinks strip them. Tests attach a LogCapture. Safe from any thread.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Settings;

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string text;  // as written, tags included
};

class Log {
public:
    using Sink = std::function<void(const LogEntry&)>;

    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    template <class... A>
    static void Infof(fmt::format_string<A...> f, A&&... a) { Info(fmt::format(f, std::forward<A>(a)...)); }
    template <class... A>
    static void Warningf(fmt::format_string<A...> f, A&&... a) { Warning(fmt::format(f, std::forward<A>(a)...)); }
    template <class... A>
    static void Errorf(fmt::format_string<A...> f, A&&... a) { Error(fmt::format(f, std::forward<A>(a)...)); }

    static void Write(LogLevel level, std::string_view text);

    // Sinks are called in the order added. Returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    // The terminal sink is on by default; tests and the headless driver may quieten it.
    static void SetConsoleEnabled(bool enabled);
    // Appends plain text (tags stripped), one time-stamped line per entry, to `path`,
    // which rotates at `maxBytes` keeping `files` files in all (path, then path's
    // ".1", ".2" ... copies, the oldest dropped). Missing folders are made with mode
    // 0700. A file that cannot be opened costs one warning and returns false: the
    // game goes on without it. Each line is flushed as it is written, so a crash
    // loses nothing that was logged.
    static bool OpenFile(const std::string& path, size_t maxBytes, size_t files);
    // tarnwick.log in the settings' LogDir(), rotating at "log_max_bytes" (default
    // 5 MiB) over "log_files" files (default 3). A value out of range throws SettingsError.
    static bool OpenFileFromSettings(const Settings& settings);
    static void CloseFile();
    // The open log file's path, or empty.
    static std::string FilePath();
    static void FlushFile();

    static std::string StripTags(std::string_view text);
    static std::string TagsToAnsi(std::string_view text);
};

// Records every entry while alive.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& entries() const { return entries_; }
    bool Contains(std::string_view fragment) const;
    bool Contains(LogLevel level, std::string_view fragment) const;
    int Count(std::string_view fragment) const;
    void Clear() { entries_.clear(); }

private:
    std::vector<LogEntry> entries_;
    int id_;
};

}  // namespace eng
