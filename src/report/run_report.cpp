/*
 * Adds up a run's figures one event at a time. RunReportBuilder::Observe matches the event's name
 * and reads its fields through EventFields, so it does not depend on where the event came from.
 * Between events it remembers the current wave and the last coin balance, which means that events
 * have to arrive in the order they happened. ReportFromEventLog feeds it the lines of a text log,
 * with JsonFields wrapping each parsed object.
 */
#include "report/run_report.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace report {

// [SECTION] The figures

std::vector<std::pair<std::string, double>> RunReport::DamageByEffect() const {
    return {{"Guns' own damage", gunShare}, {"Damage upgrades", upgradeShare}, {"Critical hits", criticalShare}};
}

std::string RunReport::TopDamageKind() const {
    std::string top;
    // A sum has to be above 0 to win, so an empty map gives an empty name.
    double most = 0.0;
    // Ties go to the first by name: the map is ordered, and only a larger sum wins.
    for (const auto& [kind, amount] : damageTakenBy)
        if (amount > most) {
            most = amount;
            top = kind;
        }
    return top;
}

// [SECTION] Building them from events

void RunReportBuilder::Observe(std::string_view event, const EventFields& f, double t) {
    if (event == "run_started") {
        report_ = {};
        // No wave yet. The first wave_started without a number falls back to -1 + 1 = 0.
        wave_ = -1;
        coins_ = 0;
        started_ = true;
    }
    if (!started_) return;
    RunReport& r = report_;
    // The length does not shrink if an event carries an earlier time.
    r.seconds = std::max(r.seconds, t);
    // Returns the counter of a wave, growing the list as needed: wave 3 on a list of one resizes
    // it to 4, with zeros between. Wave -1, before the first start, counts as wave 0. The next
    // resize may invalidate the reference, so use it at once.
    auto killsAt = [&r](int wave) -> int& {
        const size_t w = static_cast<size_t>(std::max(0, wave));
        if (r.killsPerWave.size() <= w) r.killsPerWave.resize(w + 1, 0);
        return r.killsPerWave[w];
    };
    if (event == "bullet_hit") {
        const double damage = f.Number("damage", 0.0);
        const double upgrade = f.Number("upgrade_bonus", 0.0), critical = f.Number("critical_bonus", 0.0);
        r.damageDealt += damage;
        r.damageByGun[f.Text("gun", "?")] += damage;
        r.upgradeShare += upgrade;
        r.criticalShare += critical;
        // The gun's share is what is left, so the three add up to the hit whatever
        // rounding the log's text did.
        r.gunShare += damage - upgrade - critical;
        ++r.hits;
    } else if (event == "wave_started") {
        wave_ = static_cast<int>(f.Number("wave", wave_ + 1));
        // Called for its side effect: the wave gets an entry even if no kill follows.
        killsAt(wave_);
        r.waveStarts.push_back(t);
    } else if (event == "enemy_killed") {
        ++killsAt(wave_);
        ++r.kills;
    } else if (event == "coins_changed") {
        // The event carries the balance, so earnings are the rises between balances. Balances of
        // 100, 150, 90 and 120 earn 100 + 50 + 30 = 180; the drop to 90 adds nothing here, as
        // spending is counted from the gun prices. A missing field repeats the old balance.
        const long long coins = static_cast<long long>(f.Number("coins", static_cast<double>(coins_)));
        if (coins > coins_) r.coinsEarned += coins - coins_;
        coins_ = coins;
    } else if (event == "gun_bought" || event == "gun_upgraded") {
        r.coinsSpent += static_cast<long long>(f.Number("price", 0.0));
    } else if (event == "level_up") {
        r.levelUps.push_back({t, static_cast<int>(f.Number("level", 0.0))});
    } else if (event == "damage_taken") {
        // What the armour stopped never reached him.
        const double through = std::max(0.0, f.Number("amount", 0.0) - f.Number("armor", 0.0));
        r.damageTaken += through;
        // A hit stopped completely adds no entry for its kind, but the sample below is still
        // taken.
        if (through > 0.0) r.damageTakenBy[f.Text("by", "unknown")] += through;
        r.vitals.push_back({t, f.Number("hp", 0.0), f.Number("shield", 0.0)});
    } else if (event == "vitals") {
        r.maxHp = std::max(r.maxHp, f.Number("max_hp", 0.0));
        r.maxShield = std::max(r.maxShield, f.Number("max_shield", 0.0));
        r.vitals.push_back({t, f.Number("hp", 0.0), f.Number("shield", 0.0)});
    } else if (event == "run_values") {
        r.maxHp = std::max(r.maxHp, f.Number("max_hp", 0.0));
        r.maxShield = std::max(r.maxShield, f.Number("max_shield", 0.0));
    } else if (event == "revived") {
        // The run goes on, so an earlier "lose" no longer holds; the figures so far are kept.
        r.outcome.clear();
        r.vitals.push_back({t, f.Number("hp", 0.0), f.Number("shield", 0.0)});
    } else if (event == "win" || event == "lose") {
        r.outcome = std::string(event);
    }
}

namespace {

class JsonFields : public EventFields {
public:
    explicit JsonFields(const nlohmann::json& j) : j_(j) {}
    double Number(std::string_view key, double fallback) const override {
        auto it = j_.find(key);
        if (it == j_.end()) return fallback;
        if (it->is_number()) return it->get<double>();
        if (it->is_boolean()) return it->get<bool>() ? 1.0 : 0.0;
        return fallback;
    }
    std::string Text(std::string_view key, std::string_view fallback) const override {
        auto it = j_.find(key);
        return it != j_.end() && it->is_string() ? it->get<std::string>() : std::string(fallback);
    }

private:
    // Not owned: the JSON value has to outlive this object, as `j` does in the loop of
    // ReportFromEventLog.
    const nlohmann::json& j_;
};

}  // namespace

RunReport ReportFromEventLog(std::string_view text) {
    RunReportBuilder b;
    size_t line = 0, at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view row = text.substr(at, end - at);
        at = end + 1;
        // Counted before blank lines are skipped, so the number in the error matches the line in
        // the file.
        ++line;
        if (row.find_first_not_of(" \t\r") == std::string_view::npos) continue;
        // With exceptions off, bad JSON comes back as a discarded value, and the check below
        // reports it together with objects that lack a text "event".
        nlohmann::json j = nlohmann::json::parse(row, nullptr, /*allow_exceptions=*/false);
        if (j.is_discarded() || !j.is_object() || !j.contains("event") || !j["event"].is_string())
            throw std::runtime_error("line " + std::to_string(line) + " of the event log is no game event");
        const JsonFields fields(j);
        b.Observe(j["event"].get<std::string>(), fields, fields.Number("t", 0.0));
    }
    return b.report();
}

}  // namespace report
