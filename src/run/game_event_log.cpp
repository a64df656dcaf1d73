/*
 * Hands each emitted event to the current engine's observers and, while a log is open, writes it
 * as one JSON line with its time and frame since the opening. The stream and its starting point
 * are one state for the whole process, while the observer lists belong to an engine and go with
 * it. Emit serves the observers before it looks at the stream, so they hear events with no log
 * open. Nothing here takes a lock, so calls must not overlap across threads.
 */
#include "run/game_event_log.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/registration.h"
#include "platform/net/json_record.h"

namespace {

struct LogState {
    std::shared_ptr<std::ostream> out;
    double startTime = 0.0;
    long long startFrame = 0;
};

struct ObserverLists {
    std::vector<std::pair<int, GameEventLog::Observer>> observers;
    std::vector<std::pair<int, GameEventLog::FieldObserver>> fieldObservers;
    // One counter serves both lists, so an id occurs in only one of them and a handle can erase it
    // from both without knowing its kind.
    int nextObserver = 1;
};

// Kept by the engine; handles hold the lists weakly, so one that outlives its engine
// ends nothing.
struct EngineObservers {
    std::shared_ptr<ObserverLists> lists = std::make_shared<ObserverLists>();
};

// Null without a current engine, which lets Emit go straight on to the log.
ObserverLists* CurrentObservers() {
    eng::Engine* e = eng::Engine::CurrentOrNull();
    return e ? e->Owned<EngineObservers>().lists.get() : nullptr;
}

eng::Registration Handle(const std::shared_ptr<ObserverLists>& lists, int id) {
    return eng::Registration([weak = std::weak_ptr<ObserverLists>(lists), id] {
        if (std::shared_ptr<ObserverLists> l = weak.lock()) {
            std::erase_if(l->observers, [id](const auto& o) { return o.first == id; });
            std::erase_if(l->fieldObservers, [id](const auto& o) { return o.first == id; });
        }
    });
}

LogState& State() {
    static LogState state;
    return state;
}

void StartClock(LogState& s) {
    if (eng::Engine* e = eng::Engine::CurrentOrNull()) {
        // Unscaled time, so the engine's time scale does not stretch or stop the log's clock.
        s.startTime = e->time().unscaledTime;
        s.startFrame = e->time().frameCount;
    } else {
        s.startTime = 0.0;
        s.startFrame = 0;
    }
}

// Reserved names stay the log's own.
std::string FieldKey(const char* key) {
    std::string_view k(key);
    // A field named "t" is written as "field_t"; otherwise one JSON object would hold the same key
    // twice.
    if (k == "event" || k == "t" || k == "frame") return "field_" + std::string(k);
    return std::string(k);
}

}  // namespace

GameEventField::GameEventField(const char* k, float v) : key(k), value(0.0) {
    // The float's own shortest text, read back as a double, prints as that text
    // (0.1f is logged as 0.1, not 0.10000000149011612).
    if (!std::isfinite(v)) {
        // NaN and infinity skip the trip through text, which is meant for finite numbers.
        value = static_cast<double>(v);
        return;
    }
    // Ample room: the shortest text of a float, such as -1.17549435e-38, takes about 15
    // characters, so the result's error code needs no check.
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    // from_chars, not strtod: a C locale with a decimal comma would cut "0.1" to 0.
    double wide = 0.0;
    std::from_chars(buf, res.ptr, wide);
    value = wide;
}

void GameEventLog::Open(const std::string& path) {
    auto file = std::make_shared<std::ofstream>(path, std::ios::out | std::ios::trunc);
    // Thrown before OpenStream, so a log that is already open stays in use.
    if (!*file) throw std::runtime_error("cannot open the event log '" + path + "' for writing");
    OpenStream(std::move(file));
}

// Replaces an open log without flushing it, which loses no event because Emit flushes after each
// line. The clock restarts, so times and frames count from this call.
void GameEventLog::OpenStream(std::shared_ptr<std::ostream> stream) {
    LogState& s = State();
    s.out = std::move(stream);
    StartClock(s);
}

void GameEventLog::Close() {
    LogState& s = State();
    if (s.out) s.out->flush();
    // Gives up the log's share only; a stream that others still hold stays alive.
    s.out.reset();
}

bool GameEventLog::IsOpen() { return State().out != nullptr; }

double GameEventLog::Now() {
    const LogState& s = State();
    eng::Engine* e = eng::Engine::CurrentOrNull();
    if (!s.out || !e) return 0.0;
    // Rounded to a tenth of a millisecond: frame times are floats, and 2.5000002
    // is 2.5 to anyone reading the log.
    return std::round((e->time().unscaledTime - s.startTime) * 1e4) / 1e4;
}

long long GameEventLog::Frame() {
    const LogState& s = State();
    eng::Engine* e = eng::Engine::CurrentOrNull();
    if (!s.out || !e) return 0;
    return e->time().frameCount - s.startFrame;
}

// Needs a current engine, unlike Emit. The observer is heard as long as the returned handle is
// kept.
eng::Registration GameEventLog::AddObserver(Observer observer) {
    const std::shared_ptr<ObserverLists>& lists = eng::Engine::Current().Owned<EngineObservers>().lists;
    const int id = lists->nextObserver++;
    lists->observers.emplace_back(id, std::move(observer));
    return Handle(lists, id);
}

eng::Registration GameEventLog::AddFieldObserver(FieldObserver observer) {
    const std::shared_ptr<ObserverLists>& lists = eng::Engine::Current().Owned<EngineObservers>().lists;
    const int id = lists->nextObserver++;
    lists->fieldObservers.emplace_back(id, std::move(observer));
    return Handle(lists, id);
}

void GameEventLog::Emit(std::string_view event, std::initializer_list<GameEventField> fields) {
    if (ObserverLists* l = CurrentObservers()) {
        if (!l->observers.empty()) {
            auto observers = l->observers;  // an observer may remove itself
            for (const auto& [id, fn] : observers) fn(event);
        }
        if (!l->fieldObservers.empty()) {
            // Copied for the same reason as above. An observer added during an event first hears
            // the next one, and one removed during it may still be called from the copy.
            auto observers = l->fieldObservers;
            // `fields` lives only for this call; an observer that wants the values later must copy
            // them.
            for (const auto& [id, fn] : observers) fn(event, fields);
        }
    }
    // Written after the observers ran, so an event that an observer emits itself lands in the log
    // ahead of this one.
    LogState& s = State();
    if (!s.out) return;
    eng::JsonObjectWriter w;
    w.Write("event", std::string(event));
    w.Write("t", Now());
    w.Write("frame", static_cast<int64_t>(Frame()));
    for (const GameEventField& f : fields) {
        std::string key = FieldKey(f.key);
        // Every type the field's variant can hold needs a matching Write.
        std::visit([&](const auto& v) { w.Write(key.c_str(), v); }, f.value);
    }
    *s.out << w.Text() << '\n';
    // Flushed on each line, so the events before a crash are already out of the buffer.
    s.out->flush();
}
