/*
 * Sends each message to up to three places in turn: the console, an open log file, then the
 * registered sinks. All of them hang off one process-wide state, which has no lock, and the
 * console logger is the single-threaded kind, so logging belongs on one thread. Colour tags stay
 * in the entry that sinks receive; the console and file paths rewrite or strip them through one
 * shared tag walker. LogCapture is itself just a sink that lives as long as its object.
 */
#include "platform/core/log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>

namespace eng {

namespace {
struct LogState {
    // Ids only rise, so walking the map by key is also walking it in the order added.
    std::map<int, Log::Sink> sinks;
    int nextId = 1;
    bool console = true;
    std::unique_ptr<std::ofstream> file;
    std::shared_ptr<spdlog::logger> logger;
    bool tty = isatty(fileno(stderr)) != 0;
};
// Built on first use, so logging also works while other files' static objects are being
// constructed.
LogState& State() {
    static LogState s;
    return s;
}
spdlog::logger& Console() {
    LogState& s = State();
    // Created once and kept: spdlog registers the logger by name and throws if that name is
    // created again.
    if (!s.logger) {
        s.logger = spdlog::stderr_color_st("tarnwick");
        s.logger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
    }
    return *s.logger;
}

// Reads the first six digits and ignores what follows. "0096FF" gives 0, 9 * 16 + 6 = 150 and 255.
// The outputs are written only when all six digits are valid.
bool ParseHex(std::string_view hex, int& r, int& g, int& b) {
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
                // Without a closing '>' the tag is not consumed: control falls to the plain copy
                // below and the text comes out as written.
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

std::string Log::TagsToAnsi(std::string_view text) {
    return Transform(
        text,
        [](std::string_view c) {
            int r, g, b;
            // A '#' colour becomes a 24-bit terminal foreground; a colour name or malformed hex
            // falls back to bold.
            if (!c.empty() && c[0] == '#' && ParseHex(c.substr(1), r, g, b))
                return fmt::format("\x1b[38;2;{};{};{}m", r, g, b);
            return std::string("\x1b[1m");
        },
        [] { return std::string("\x1b[0m"); });
}

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    LogEntry entry{level, std::string(text)};
    if (s.console) {
        std::string shown = s.tty ? TagsToAnsi(text) : StripTags(text);
        auto lvl = level == LogLevel::Error ? spdlog::level::err
                   : level == LogLevel::Warning ? spdlog::level::warn
                                                : spdlog::level::info;
        // The text goes in as an argument, not as the format, so braces in a message are printed
        // literally.
        Console().log(lvl, "{}", shown);
    }
    if (s.file) {
        const char* tag = level == LogLevel::Error ? "error" : level == LogLevel::Warning ? "warning" : "info";
        *s.file << '[' << tag << "] " << StripTags(text) << '\n';
        // Flushed per entry, so the last lines are already out of the stream's buffer if the
        // process dies.
        s.file->flush();
    }
    // Copy: a sink may remove itself.
    auto sinks = s.sinks;
    // A sink added during this loop first hears the next message; one removed during it is still
    // called for this one.
    for (auto& [id, sink] : sinks) sink(entry);
}

int Log::AddSink(Sink sink) {
    LogState& s = State();
    int id = s.nextId++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) { State().sinks.erase(id); }
void Log::SetConsoleEnabled(bool enabled) { State().console = enabled; }

void Log::OpenFile(const std::string& path) {
    auto f = std::make_unique<std::ofstream>(path, std::ios::app);
    // On failure the file opened earlier, if any, stays in use; on success it is replaced and
    // closed.
    if (!*f) {
        Warningf("Log: cannot open log file '{}'", path);
        return;
    }
    State().file = std::move(f);
}

LogCapture::LogCapture() {
    // The sink holds `this`, which is why the class cannot be copied and the destructor must
    // remove it.
    id_ = Log::AddSink([this](const LogEntry& e) { entries_.push_back(e); });
}
LogCapture::~LogCapture() { Log::RemoveSink(id_); }

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }
bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    for (auto& e : entries_)
        if (e.level == level && e.text.find(fragment) != std::string::npos) return true;
    return false;
}
int LogCapture::Count(std::string_view fragment) const {
    int n = 0;
    // Counts entries, not occurrences. Tags are part of the text searched, so a fragment that
    // spans a tag in the message is not found.
    for (auto& e : entries_)
        if (e.text.find(fragment) != std::string::npos) ++n;
    return n;
}

}  // namespace eng
