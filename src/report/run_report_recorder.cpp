/*
 * Feeds the running game's events into a RunReportBuilder. The constructor registers an observer
 * with GameEventLog; for each event it receives, the observer wraps the fields in LiveFields,
 * works out the time since construction and calls Observe.
 */
#include "report/run_report_recorder.h"

#include <cmath>
#include <string>
#include <variant>

#include "platform/core/engine.h"
#include "run/game_event_log.h"

namespace report {

namespace {

// The fields of an event as Emit hands them over (valid for the call only).
class LiveFields : public EventFields {
public:
    explicit LiveFields(std::initializer_list<GameEventField> fields) : fields_(fields) {}
    // Integers and booleans are converted as well, so the builder can ask for a number without
    // knowing which type was emitted.
    double Number(std::string_view key, double fallback) const override {
        const GameEventField* f = Find(key);
        if (!f) return fallback;
        if (const auto* i = std::get_if<int64_t>(&f->value)) return static_cast<double>(*i);
        if (const auto* d = std::get_if<double>(&f->value)) return *d;
        if (const auto* b = std::get_if<bool>(&f->value)) return *b ? 1.0 : 0.0;
        return fallback;
    }
    std::string Text(std::string_view key, std::string_view fallback) const override {
        const GameEventField* f = Find(key);
        if (f)
            if (const auto* s = std::get_if<std::string>(&f->value)) return *s;
        return std::string(fallback);
    }

private:
    // A linear search in which the first field with the key wins.
    const GameEventField* Find(std::string_view key) const {
        for (const GameEventField& f : fields_)
            if (key == f.key) return &f;
        return nullptr;
    }
    // An initializer_list does not own its elements, so this object must not be kept beyond the
    // call.
    std::initializer_list<GameEventField> fields_;
};

}  // namespace

RunReportRecorder::RunReportRecorder(eng::Engine& engine) : engine_(engine), start_(engine.time().time) {
    // The callback captures `this`, so the recorder has to stay at its address while the observer
    // is registered.
    observer_ = GameEventLog::AddFieldObserver(
        [this](std::string_view event, std::initializer_list<GameEventField> fields) {
            // Seconds since construction, rounded to four decimals: 12.34567 becomes 12.3457.
            const double t = std::round((engine_.time().time - start_) * 1e4) / 1e4;
            builder_.Observe(event, LiveFields(fields), t);
        });
}

}  // namespace report
