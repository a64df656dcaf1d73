#pragma once
// The end-of-run report: the figures of one run, built from its game events (the
// level runner's event log, docs/tools.md). The same builder serves a run in the
// window (RunReportRecorder listens while it plays), a replay played headless and an
// event log read back from a file, so the three always agree.
//
// [SECTION] The figures
// [SECTION] Building them from events
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace report {

// [SECTION] The figures

// Hit points and shield at one moment of the run's play clock.
struct VitalsSample {
    double t = 0.0;
    double hp = 0.0;
    double shield = 0.0;
};

struct LevelUpMark {
    double t = 0.0;
    int level = 0;
};

struct RunReport {
    // Damage dealt, as the hits logged it (a hit counts whole, also past the
    // target's last hit points). damageByGun and the three shares each sum to it.
    double damageDealt = 0.0;
    std::map<std::string, double> damageByGun;
    double gunShare = 0.0;       // the guns' own damage with its spread
    double upgradeShare = 0.0;   // what the run's damage upgrades (cards and permanent) added
    double criticalShare = 0.0;  // the extra of critical hits
    int hits = 0;

    std::vector<VitalsSample> vitals;  // in time order
    double maxHp = 0.0, maxShield = 0.0;

    std::vector<int> killsPerWave;  // by 0-based wave; kills before the first wave go to wave 0
    int kills = 0;

    long long coinsEarned = 0, coinsSpent = 0;
    std::vector<LevelUpMark> levelUps;

    // What reached the hero through his armour, by what hit him (an enemy kind).
    std::map<std::string, double> damageTakenBy;
    double damageTaken = 0.0;

    std::vector<double> waveStarts;  // play clock at each wave's start
    std::string outcome;             // "win", "lose" or "" while the run goes on
    double seconds = 0.0;            // play clock of the last event

    // The three shares under their names for charts, in a fixed order.
    std::vector<std::pair<std::string, double>> DamageByEffect() const;
    // The kind that did the most damage to the hero; empty when nothing hurt him.
    std::string TopDamageKind() const;
};

// [SECTION] Building them from events

// An event's fields as the builder reads them: by key, with a default for a missing
// field or one of another type.
class EventFields {
public:
    virtual ~EventFields() = default;
    virtual double Number(std::string_view key, double fallback) const = 0;
    virtual std::string Text(std::string_view key, std::string_view fallback) const = 0;
};

class RunReportBuilder {
public:
    // One event at `t` seconds of the run's play clock. Events before "run_started"
    // are another run's: a new run_started starts the figures afresh.
    void Observe(std::string_view event, const EventFields& fields, double t);
    const RunReport& report() const { return report_; }

private:
    RunReport report_;
    int wave_ = -1;
    long long coins_ = 0;
    bool started_ = false;
};

// Reads an event log as the level runner writes it (one JSON object a line; its `t`
// is the clock). Throws std::runtime_error naming the line that is no event.
RunReport ReportFromEventLog(std::string_view text);

}  // namespace report
