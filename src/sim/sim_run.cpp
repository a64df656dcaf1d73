/*
 * Plays one level with a bot and turns what happens into a record of figures that goes to JSON and
 * back. RunOne builds the bot, the runner's options and a SimDriver, wraps the driver in a
 * recorder when a replay is wanted, and hands the outer one to headless::RunLevel. During the run,
 * figures come in on three paths: game events through an observer, samples once a second, and the
 * time of each step. End closes the figures while the run can still be asked; RunOne then
 * overrides the outcome on a failed status and adds the wall time.
 */
#include "sim/sim_run.h"

#include <nlohmann/json.hpp>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/core/engine.h"
#include "platform/render/visual.h"
#include "player/gun_manager.h"
#include "run/game_event_log.h"
#include "run/state_manager.h"
#include "sim/bot.h"
#include "sim/bot_view.h"
#include "sim/replay.h"
#include "headless/level_run.h"

namespace sim {

namespace {

using Clock = std::chrono::steady_clock;

// How often the bot looks and acts: a player's reaction, not every frame.
constexpr double kDecisionInterval = 0.1;

// Looks a field up by the text of its key. A value of another type is passed over, so a wrong type
// ends in the fallback just as a missing key does. Numbers may arrive as int64_t or double and are
// cast to T: for an int, 2.9 becomes 2.
template <class T>
T FieldOr(std::initializer_list<GameEventField> fields, const char* key, T fallback) {
    for (const GameEventField& f : fields) {
        if (std::string_view(f.key) != key) continue;
        if constexpr (std::is_same_v<T, std::string>) {
            if (auto* s = std::get_if<std::string>(&f.value)) return *s;
        } else {
            if (auto* i = std::get_if<int64_t>(&f.value)) return static_cast<T>(*i);
            if (auto* d = std::get_if<double>(&f.value)) return static_cast<T>(*d);
        }
    }
    return fallback;
}

// The process's resident memory now, in MiB (0 when /proc cannot tell).
double ResidentMb() {
    // The second number of statm is the resident size in pages: 25600 pages of 4096 bytes give 100
    // MiB.
    std::ifstream statm("/proc/self/statm");
    long long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0.0;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// When a long run's memory is first taken: after its start-up has settled.
constexpr double kRssEarlySeconds = 300.0;

// The step times of a run as counts per bin: 1 µs wide to 5 ms, 10 µs to 50 ms, 1 ms
// to 5 s, then one bin beyond. A fixed size however long the run, where a list of every
// step grows by 4 bytes a frame, nearly a megabyte in an hour's run.
class StepTimes {
public:
    // Finds the band by its upper edge, then the bin by whole widths from the band's lower edge. A
    // step of 7.234 ms is 7234 µs, past the first band, so (7234 - 5000) / 10 gives bin 223 of the
    // second band, index 5223 overall; Percentile reads it back as 7.23 ms.
    void Add(float ms) {
        const double us = std::max(0.0, static_cast<double>(ms) * 1000.0);
        size_t bin = bins_.size() - 1;  // beyond
        for (size_t band = 0, first = 0; band < kBands.size(); first += kBands[band].bins, ++band) {
            const Band& b = kBands[band];
            if (us < b.from + b.width * static_cast<double>(b.bins)) {
                bin = first + static_cast<size_t>((us - b.from) / b.width);
                break;
            }
        }
        ++bins_[bin];
        ++count_;
        max_ = std::max(max_, static_cast<double>(ms));
    }
    // Nearest rank: the smallest bin with at least q of the steps at or below it, as the
    // lower edge of that bin in ms (a step beyond the bins reads as the largest).
    double Percentile(double q) const {
        if (count_ == 0) return 0.0;
        // With 150 steps, q = 0.99 asks for rank ceil(148.5) = 149 and q = 0.5 for rank 75. The
        // floor of 1 keeps q = 0 from matching an empty first bin.
        const double rank = std::max(1.0, std::ceil(q * static_cast<double>(count_)));
        unsigned long long seen = 0;
        size_t bin = 0;
        for (size_t band = 0; band < kBands.size(); ++band)
            for (size_t i = 0; i < kBands[band].bins; ++i, ++bin) {
                seen += bins_[bin];
                if (static_cast<double>(seen) >= rank)
                    return (kBands[band].from + kBands[band].width * static_cast<double>(i)) / 1000.0;
            }
        return max_;
    }
    double Max() const { return max_; }

private:
    struct Band {
        double from, width;  // µs
        size_t bins;
    };
    // The bands must join without a gap, since Add tests upper edges alone: 1 * 5000 = 5000, then
    // 5000 + 10 * 4500 = 50000, then 50000 + 1000 * 4950 = 5000000 µs.
    static constexpr std::array<Band, 3> kBands{{{0.0, 1.0, 5000}, {5000.0, 10.0, 4500}, {50000.0, 1000.0, 4950}}};
    // The band sizes are repeated here by hand, plus one bin for longer steps: 14451 in all. A
    // change to kBands must be made here too, or Add's indices no longer fit the vector.
    std::vector<unsigned> bins_ = std::vector<unsigned>(5000 + 4500 + 4950 + 1, 0u);
    unsigned long long count_ = 0;
    double max_ = 0.0;
};

// Plays the bot and gathers the run's figures.
class SimDriver : public headless::LevelDriver {
public:
    SimDriver(Bot& bot, SimRunResult& result) : bot_(bot), result_(result) {}

    // The run is stored before the observer is added, because Observe reads the run's clock for
    // boss events.
    void Begin(headless::LevelRun& run) override {
        run_ = &run;
        observer_ = GameEventLog::AddFieldObserver(
            [this](std::string_view event, std::initializer_list<GameEventField> fields) { Observe(event, fields); });
    }

    // The order matters: the sample shows the state before the bot acts, and the step timer starts
    // last so that neither sampling nor the bot's thinking counts as step time. The 1e-9 lets a
    // clock that rounding left just short of a mark count as having reached it.
    void BeforeFrame(headless::LevelRun& run) override {
        const double now = run.Now();
        if (now + 1e-9 >= nextSample_) {
            Sample(run);
            // Counted from the mark rather than from now, so that a late sample does not push back
            // the later ones.
            nextSample_ += 1.0;
        }
        if (now + 1e-9 >= nextDecision_) {
            nextDecision_ = now + kDecisionInterval;
            Act(run, bot_.Decide(BotView::Capture(run.engine()), now));
        }
        stepStart_ = Clock::now();
    }

    void AfterFrame(headless::LevelRun&) override {
        steps_.Add(std::chrono::duration<float, std::milli>(Clock::now() - stepStart_).count());
    }

    bool Finished(headless::LevelRun&) override { return settled_; }

    void End(headless::LevelRun& run, int status) override {
        result_.rssMbEnd = ResidentMb();
        observer_.Reset();
        result_.gameSeconds = std::round(run.Now() * 1e4) / 1e4;
        if (bossSince_ >= 0.0 && !result_.bossKilled) result_.bossSeconds = run.Now() - bossSince_;
        run_ = nullptr;
        // Without a settlement the gems are put together from what was seen: 3 from pickups and a
        // last reward_gems of 10 make 13. The wave rewards are not summed, as Observe takes the
        // newest reward_gems as the total so far.
        if (!settled_) result_.gems = lootGems_ + rewardGems_;
        // The order decides: a won run is a win even with status 3, and "lose" is simply what
        // remains with status 0. RunOne still turns a status other than 0 and 3 into "error", won
        // or not.
        result_.outcome = run.events().won ? "win" : status == 3 ? "timeout" : status != 0 ? "error" : "lose";
        result_.stepMsP50 = steps_.Percentile(0.50);
        result_.stepMsP99 = steps_.Percentile(0.99);
        result_.stepMsMax = steps_.Max();
    }

private:
    void Act(headless::LevelRun& run, const BotCommand& c) {
        switch (c.kind) {
            case BotCommand::Kind::None: break;
            case BotCommand::Kind::Hold:
                // Sends the stick only when it changed or the joystick is no longer held, so a
                // repeated Hold adds no input.
                if (!run.joystickHeld() || c.stick.x != held_.x || c.stick.y != held_.y) run.HoldJoystick(c.stick.x, c.stick.y);
                held_ = c.stick;
                break;
            case BotCommand::Kind::Release: run.ReleaseJoystick(); break;
            case BotCommand::Kind::Click:
                // The finger cannot be on the joystick and a button at once.
                if (run.joystickHeld()) {
                    // The click is dropped, not queued. The bot looks again at its next decision,
                    // about a tenth of a second later, and can ask for it then with the joystick
                    // free.
                    run.ReleaseJoystick();
                    break;
                }
                run.Click(c.target, "the " + bot_.name() + " bot: ");
                break;
        }
    }

    void Sample(headless::LevelRun& run) {
        const StateManager* state = StateManager::Instance();
        if (state) result_.hp.push_back(state->HP);
        // The guns in the hands while the run goes on (the end of a run lets go of them).
        if (const GunManager* guns = GunManager::Instance(); guns && state && !state->gameIsOver) {
            // Overwritten at each sample, so what stays is the last set seen before the game was
            // over.
            result_.guns = guns->GetEquippedGunSaveData();
            result_.gunsHeld.clear();
            for (const auto& slot : guns->EquippedGuns)
                if (slot) result_.gunsHeld.push_back(slot->gunName.empty() ? slot->name : slot->gunName);
        }
        using S = eng::VisualShape;
        const eng::Engine& e = run.engine();
        const int enemies = static_cast<int>(eng::Visual::CountIn(e, S::Enemy) + eng::Visual::CountIn(e, S::Brute) +
                                             eng::Visual::CountIn(e, S::Boss));
        result_.peakEnemies = std::max(result_.peakEnemies, enemies);
        // 0 means not taken yet: the first sample at or past 300 s fills it and later ones leave
        // it alone.
        if (result_.rssMb5Min == 0.0 && run.Now() + 1e-9 >= kRssEarlySeconds) result_.rssMb5Min = ResidentMb();
    }

    void Observe(std::string_view event, std::initializer_list<GameEventField> fields) {
        if (event == "wave_started") {
            wave_ = FieldOr<int>(fields, "wave", wave_);
            // The event counts waves from 0: wave 2 means three waves reached and at least three
            // entries in killsPerWave. Growing the list here also gives a wave without kills its
            // 0.
            result_.wavesReached = std::max(result_.wavesReached, wave_ + 1);
            if (static_cast<int>(result_.killsPerWave.size()) < wave_ + 1)
                result_.killsPerWave.resize(static_cast<size_t>(wave_ + 1), 0);
        } else if (event == "enemy_killed" || event == "boss_killed") {
            // Counted by kind even before the first wave, when wave_ is -1 and there is no entry
            // per wave to raise. The sum of killsPerWave can therefore be less than TotalKills.
            ++result_.kills[FieldOr<std::string>(fields, "kind", "?")];
            if (wave_ >= 0 && static_cast<size_t>(wave_) < result_.killsPerWave.size())
                ++result_.killsPerWave[static_cast<size_t>(wave_)];
        } else if (event == "coins_changed") {
            const int coins = FieldOr<int>(fields, "coins", coins_);
            // Only rises are income; a fall just moves the reference. Totals of 30, 10 and 15
            // after a start at 0 add 30 + 5 = 35.
            if (coins > coins_) {
                result_.coins += coins - coins_;
                result_.coinsEarned += coins - coins_;
            }
            coins_ = coins;
        } else if (event == "gun_bought") {
            result_.gunsBought.push_back(FieldOr<std::string>(fields, "gun", "?"));
            result_.coinsSpent += FieldOr<int>(fields, "price", 0);
        } else if (event == "gun_upgraded") {
            result_.coinsSpent += FieldOr<int>(fields, "price", 0);
        } else if (event == "boss_spawned") {
            if (bossSince_ < 0.0 && run_) bossSince_ = run_->Now();
        } else if (event == "boss_killed" || event == "win") {
            // A boss that is not a real one ends with the win, when its last minion is gone.
            if (bossSince_ >= 0.0 && !result_.bossKilled && run_) {
                result_.bossSeconds = run_->Now() - bossSince_;
                result_.bossKilled = true;
            }
        } else if (event == "pickup_collected") {
            if (FieldOr<std::string>(fields, "type", "") == "Gem") lootGems_ += FieldOr<int>(fields, "value", 0);
        } else if (event == "wave_ended") {
            rewardGems_ = FieldOr<int>(fields, "reward_gems", rewardGems_);
        } else if (event == "damage_taken") {
            const double amount = FieldOr<double>(fields, "amount", 0.0), armor = FieldOr<double>(fields, "armor", 0.0);
            // Leaves out what the armour takes: a hit of 12 on armour 5 adds 7, a hit of 5 on
            // armour 8 adds 0.
            result_.damageTaken += std::max(0.0, amount - armor);
        } else if (event == "level_up") {
            ++result_.levelUps;
        } else if (event == "card_chosen") {
            result_.cards.push_back(FieldOr<std::string>(fields, "card", "?"));
        } else if (event == "settlement") {
            result_.gems = FieldOr<int>(fields, "gems", 0);
            result_.score = FieldOr<int>(fields, "score", 0);
            settled_ = true;
        }
    }

    Bot& bot_;
    SimRunResult& result_;
    headless::LevelRun* run_ = nullptr;  // while the run plays: the clock of its events
    double bossSince_ = -1.0;
    eng::Registration observer_;  // ends with the driver on every path out of the run
    double nextDecision_ = 0.0, nextSample_ = 0.0;
    eng::Vector2 held_{};
    Clock::time_point stepStart_{};
    StepTimes steps_;
    int wave_ = -1, coins_ = 0, lootGems_ = 0, rewardGems_ = 0;
    bool settled_ = false;
};

}  // namespace

int SimRunResult::TotalKills() const {
    int n = 0;
    for (const auto& [kind, count] : kills) n += count;
    return n;
}

// 45 kills in 90 s give 30. A run whose clock stayed at 0 gives 0 instead of dividing by zero.
double SimRunResult::KillsPerMinute() const { return gameSeconds > 0.0 ? TotalKills() * 60.0 / gameSeconds : 0.0; }

// Measured times and amounts are rounded, so a record read back can differ in the last digits. The
// kills a minute are written for whoever reads the file; FromJson skips them, as they follow from
// the kills and the clock.
nlohmann::json SimRunResult::ToJson() const {
    nlohmann::json j;
    // The type of this value carries the endless flag, and FromJson tells the two apart by it: a
    // string for an endless run, a number for a level.
    j["level"] = endless ? nlohmann::json("endless") : nlohmann::json(level);
    j["seed"] = seed;
    j["outcome"] = outcome;
    j["game_seconds"] = gameSeconds;
    j["wall_seconds"] = std::round(wallSeconds * 1e4) / 1e4;
    j["waves_reached"] = wavesReached;
    j["kills"] = kills;
    j["coins"] = coins;
    j["coins_earned"] = coinsEarned;
    j["coins_spent"] = coinsSpent;
    j["gems"] = gems;
    j["score"] = score;
    j["damage_taken"] = std::round(damageTaken * 100.0) / 100.0;
    j["level_ups"] = levelUps;
    j["cards"] = cards;
    j["guns"] = guns;
    j["guns_held"] = gunsHeld;
    j["guns_bought"] = gunsBought;
    j["boss_seconds"] = std::round(bossSeconds * 100.0) / 100.0;
    j["boss_killed"] = bossKilled;
    j["kills_per_minute"] = std::round(KillsPerMinute() * 100.0) / 100.0;
    j["peak_enemies"] = peakEnemies;
    j["step_ms_p50"] = std::round(stepMsP50 * 1e4) / 1e4;
    j["step_ms_p99"] = std::round(stepMsP99 * 1e4) / 1e4;
    j["step_ms_max"] = std::round(stepMsMax * 1e4) / 1e4;
    j["rss_mb_5min"] = std::round(rssMb5Min * 100.0) / 100.0;
    j["rss_mb_end"] = std::round(rssMbEnd * 100.0) / 100.0;
    j["hp_per_second"] = hp;
    j["kills_per_wave"] = killsPerWave;
    if (!error.empty()) j["error"] = error;
    return j;
}

// Keys read with at() are required and throw when missing; those read with value() may be absent
// and take the default given.
SimRunResult SimRunResult::FromJson(const nlohmann::json& j) {
    SimRunResult r;
    if (j.at("level").is_string()) {
        r.endless = true;
        r.level = 0;
    } else {
        r.level = j.at("level").get<int>();
    }
    r.seed = j.at("seed").get<long long>();
    r.outcome = j.at("outcome").get<std::string>();
    r.gameSeconds = j.at("game_seconds").get<double>();
    r.wallSeconds = j.at("wall_seconds").get<double>();
    r.wavesReached = j.at("waves_reached").get<int>();
    r.kills = j.at("kills").get<std::map<std::string, int>>();
    r.coins = j.at("coins").get<int>();
    r.coinsEarned = j.at("coins_earned").get<int>();
    r.coinsSpent = j.at("coins_spent").get<int>();
    r.gems = j.at("gems").get<int>();
    r.score = j.at("score").get<int>();
    r.damageTaken = j.at("damage_taken").get<double>();
    r.levelUps = j.at("level_ups").get<int>();
    r.cards = j.at("cards").get<std::vector<std::string>>();
    r.guns = j.at("guns").get<std::vector<std::string>>();
    r.gunsHeld = j.at("guns_held").get<std::vector<std::string>>();
    r.gunsBought = j.at("guns_bought").get<std::vector<std::string>>();
    r.bossSeconds = j.at("boss_seconds").get<double>();
    r.bossKilled = j.at("boss_killed").get<bool>();
    r.peakEnemies = j.at("peak_enemies").get<int>();
    r.stepMsP50 = j.at("step_ms_p50").get<double>();
    r.stepMsP99 = j.at("step_ms_p99").get<double>();
    r.stepMsMax = j.at("step_ms_max").get<double>();
    r.rssMb5Min = j.value("rss_mb_5min", 0.0);
    r.rssMbEnd = j.value("rss_mb_end", 0.0);
    r.hp = j.at("hp_per_second").get<std::vector<float>>();
    r.killsPerWave = j.at("kills_per_wave").get<std::vector<int>>();
    r.error = j.value("error", std::string());
    return r;
}

SimRunResult RunOne(const SimRunSpec& spec) {
    const Clock::time_point start = Clock::now();
    SimRunResult result;
    result.level = spec.endless ? 0 : spec.level;
    result.endless = spec.endless;
    result.seed = spec.seed;
    std::unique_ptr<Bot> bot = MakeBot(spec.bot);
    if (!bot) {
        result.outcome = "error";
        result.error = "no bot is named '" + spec.bot + "'";
        return result;
    }
    headless::LevelRunOptions o;
    o.level = spec.level;
    o.endless = spec.endless;
    o.levelFile = spec.levelFile;
    o.maxSeconds = spec.maxSeconds;
    o.events = spec.events;
    headless::LevelRunContext ctx;
    ctx.frameTime = spec.frameTime;
    ctx.seed = spec.seed;
    ctx.quiet = true;

    SimDriver driver(*bot, result);
    std::unique_ptr<ReplayRecorder> recorder;
    headless::LevelDriver* top = &driver;
    if (!spec.record.empty()) {
        ReplaySettings settings;
        settings.source = "bot:" + spec.bot;
        settings.level = spec.level;
        settings.endless = spec.endless;
        settings.seed = spec.seed;
        settings.frameTime = spec.frameTime;
        settings.maxSeconds = spec.maxSeconds;
        // The settings take the text of the level, not its path, so the replay does not depend on
        // that file staying as it is.
        if (!spec.levelFile.empty()) settings.levelFile = ReadWholeFile(spec.levelFile);
        recorder = std::make_unique<ReplayRecorder>(driver, settings);
        top = recorder.get();
    }
    // The snapshot comes after the install so that the recorder sees the values this run starts
    // from, not those of whatever store was there before.
    ctx.openStore = [&] {
        InstallMemoryStore(spec.store);
        if (recorder) recorder->SnapshotStore();
    };
    std::ostringstream err;
    int status = 1;
    try {
        // Save sits inside the try as well, so an exception while the replay is written makes the
        // run an error even though it was played to its end.
        status = headless::RunLevel(o, ctx, *top, err);
        // A run that never started (a bad level file) leaves no replay.
        if (recorder && status != 2) recorder->Save(spec.record);
    } catch (const std::exception& e) {
        err << e.what();
        status = 1;
    }
    // With 0 or 3 the outcome set in End stands. Anything else, a caught exception included, takes
    // the collected message, cut free of its closing line breaks.
    if (status != 0 && status != 3) {
        result.outcome = "error";
        result.error = err.str();
        while (!result.error.empty() && result.error.back() == '\n') result.error.pop_back();
    }
    result.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}

}  // namespace sim
