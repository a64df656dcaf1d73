#pragma once
// The game's event log: one JSON object per line for each game event, written by
// whichever subsystem the event belongs to. The level runner (`tarnwick level
// --events FILE.jsonl`) opens it; without an open log every Emit does nothing, so
// game code emits unconditionally.
//
// Each line: {"event":"<snake_case name>","t":<seconds>,"frame":<n>, <fields>...}
//   t      seconds of the run's clock: unscaled frame time since the log was opened,
//          so it goes on while the game is paused (the runner's script uses it too);
//   frame  frames since the log was opened.
// The names and fields are a public interface: keep them stable, add new ones, and
// document every one in docs/tools.md ("Game events").
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "platform/core/registration.h"

// One field of an event: a key and a number, flag or text.
struct GameEventField {
    using Value = std::variant<bool, int64_t, double, std::string>;

    GameEventField(const char* k, bool v) : key(k), value(v) {}
    GameEventField(const char* k, int v) : key(k), value(int64_t{v}) {}
    GameEventField(const char* k, long v) : key(k), value(int64_t{v}) {}
    GameEventField(const char* k, long long v) : key(k), value(int64_t{v}) {}
    // Written with the shortest text that reads back as the same float.
    GameEventField(const char* k, float v);
    GameEventField(const char* k, double v) : key(k), value(v) {}
    GameEventField(const char* k, std::string v) : key(k), value(std::move(v)) {}
    GameEventField(const char* k, std::string_view v) : key(k), value(std::string(v)) {}
    GameEventField(const char* k, const char* v) : key(k), value(std::string(v)) {}

    const char* key;
    Value value;
};

class GameEventLog {
public:
    // Opens `path` for writing (replacing it) and starts the clock at the current
    // engine's time. Throws std::runtime_error naming the file when it cannot be opened.
    static void Open(const std::string& path);
    // Writes to `stream` instead of a file (tests).
    static void OpenStream(std::shared_ptr<std::ostream> stream);
    static void Close();
    static bool IsOpen();

    // Writes one line and flushes it, so a run that is killed keeps what it logged.
    // Does nothing when no log is open. A field named "event", "t" or "frame" is
    // written under the reserved name prefixed with "field_".
    static void Emit(std::string_view event, std::initializer_list<GameEventField> fields = {});

    // Observers see every event's name, also without an open log (the level runner
    // waits for "win" or "lose" this way). They run inside Emit: keep them short.
    // They belong to the current engine (Engine::Owned) and hear its events only;
    // one stays until its handle goes (or the engine does), on every path out.
    // Throws std::logic_error when no engine runs.
    using Observer = std::function<void(std::string_view event)>;
    [[nodiscard]] static eng::Registration AddObserver(Observer observer);
    // Observers of the names and fields (the sim's run statistics); same rules.
    using FieldObserver = std::function<void(std::string_view event, std::initializer_list<GameEventField> fields)>;
    [[nodiscard]] static eng::Registration AddFieldObserver(FieldObserver observer);

    // Seconds and frames of the run's clock (0 when no log is open or no engine runs).
    static double Now();
    static long long Frame();
};
