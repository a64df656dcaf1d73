/*
 * Turns a batch into single runs, plays them in forked child processes and condenses the results
 * into statistics per level. ExpandRuns makes the specs that RunBatch takes. For each one Start
 * forks a child, which plays the run and writes its result as JSON into a pipe; RunBatch polls the
 * pipes and gathers the text, and Collect reaps the child and turns the text back into a result.
 * Summarize groups the results by level, and SummaryJson rounds them for output. A run that fails
 * still yields an "error" result, which is counted but kept out of the rates and medians.
 */
#include "sim/batch.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

namespace sim {

namespace {

// Safety limits of the run's clock when none is given: a daily level lasts minutes,
// an endless run as long as the hero stands.
constexpr double kDailyLimit = 1800.0;
constexpr double kEndlessLimit = 7200.0;

// A child still being read: `index` is its place in both the specs and the results, `fd` the read
// end of its pipe, and `out` the JSON text received so far.
struct Child {
    size_t index = 0;
    pid_t pid = -1;
    int fd = -1;
    std::string out;
};

// Fills in what the parent knows when a child delivered nothing usable. Endless runs get level 0,
// as in Collect, so that Summarize groups them together.
SimRunResult Failed(const SimRunSpec& spec, const std::string& why) {
    SimRunResult r;
    r.level = spec.endless ? 0 : spec.level;
    r.endless = spec.endless;
    r.seed = spec.seed;
    r.outcome = "error";
    r.error = why;
    return r;
}

// A single write may take only part of the text, so this goes on from `done` until all of it is
// out. An interrupted write is simply tried again.
bool WriteAll(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

Child Start(const SimRunSpec& spec, size_t index) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
    // Output still buffered at the fork would be copied into the child and printed a second time
    // by the child's own flush.
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw std::runtime_error(std::string("cannot start a run's process: ") + std::strerror(errno));
    }
    if (pid == 0) {
        ::close(fds[0]);
        SimRunResult r = RunOne(spec);
        const bool ok = WriteAll(fds[1], r.ToJson().dump());
        ::close(fds[1]);
        std::fflush(nullptr);
        // No destructors of the parent's statics in the child.
        ::_exit(ok ? 0 : 1);
    }
    ::close(fds[1]);
    // The parent's copy of the write end has to be closed by now: while it stayed open, reading
    // would never report end of file and the run would never count as finished.
    return Child{index, pid, fds[0], {}};
}

// Called once the pipe has ended. waitpid blocks until the child exits and reaps it, so no zombie
// stays behind. A death by signal is tested before the text, so it is an error even if complete
// JSON had arrived.
SimRunResult Collect(Child& c, const SimRunSpec& spec) {
    ::close(c.fd);
    int status = 0;
    while (::waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status))
        return Failed(spec, "the run's process ended by signal " + std::to_string(WTERMSIG(status)));
    // With exceptions off, bad or empty text gives a discarded value, which becomes an "error"
    // result below.
    nlohmann::json j = nlohmann::json::parse(c.out, nullptr, false);
    if (j.is_discarded())
        return Failed(spec, "the run's process ended without a result (exit status " +
                                std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")");
    try {
        SimRunResult r = SimRunResult::FromJson(j);
        r.level = spec.endless ? 0 : spec.level;
        return r;
    } catch (const std::exception& e) {
        return Failed(spec, std::string("the run's result does not read: ") + e.what());
    }
}

}  // namespace

std::vector<SimRunSpec> ExpandRuns(const BatchSpec& b) {
    std::vector<SimRunSpec> out;
    // Endless has no levels to go through; the single entry just makes the outer loop run once.
    std::vector<int> levels = b.endless ? std::vector<int>{1} : b.levels;
    for (int level : levels) {
        for (int i = 0; i < b.runs; ++i) {
            SimRunSpec s;
            s.level = level;
            s.endless = b.endless;
            // Seeds start again at each level: seed 5 with 3 runs gives 5, 6, 7 for every level.
            s.seed = b.seed + i;
            s.bot = b.bot;
            s.frameTime = b.frameTime;
            s.maxSeconds = b.maxSeconds > 0.0 ? b.maxSeconds : (b.endless ? kEndlessLimit : kDailyLimit);
            s.store = b.store;
            s.levelFile = b.levelFile;
            s.events = b.events;
            // The file name is made from `s`, so its level, endless flag and seed must be set
            // before this.
            if (!b.recordDir.empty()) s.record = (std::filesystem::path(b.recordDir) / ReplayFileName(s)).string();
            out.push_back(std::move(s));
        }
    }
    return out;
}

std::string ReplayFileName(const SimRunSpec& run) {
    char buf[64];
    if (run.endless)
        std::snprintf(buf, sizeof buf, "endless-seed%04lld.replay", run.seed);
    else
        std::snprintf(buf, sizeof buf, "level%02d-seed%04lld.replay", run.level, run.seed);
    return buf;
}

std::vector<SimRunResult> RunBatch(const std::vector<SimRunSpec>& runs, int jobs, const RunFinished& onFinished) {
    // Sized up front, so each result lands at its spec's index whatever order the children end in.
    std::vector<SimRunResult> results(runs.size());
    std::vector<Child> running;
    size_t next = 0, done = 0;
    // With zero jobs no child would ever start and the loop below would never end.
    jobs = std::max(1, jobs);
    // A reader that went away (a closed pipe) must not kill the batch.
    ::signal(SIGPIPE, SIG_IGN);
    while (done < runs.size()) {
        while (running.size() < static_cast<size_t>(jobs) && next < runs.size()) {
            running.push_back(Start(runs[next], next));
            ++next;
        }
        // Rebuilt on every pass because children come and go; fds[i] must belong to running[i].
        std::vector<pollfd> fds;
        for (const Child& c : running) fds.push_back({c.fd, POLLIN, 0});
        int n = ::poll(fds.data(), fds.size(), -1);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("waiting for the runs failed: ") + std::strerror(errno));
        }
        // Goes backwards because finished children are erased on the way: erasing entry 1 of 3
        // moves only entry 2, already handled, and entry 0 keeps its index.
        for (size_t i = fds.size(); i-- > 0;) {
            // A closed pipe may show only as a hang-up, without POLLIN, and still has to be read
            // to reach its end.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Child& c = running[i];
            char buf[65536];
            // One read per child and pass; whatever is left makes the next poll return at once.
            ssize_t got = ::read(c.fd, buf, sizeof buf);
            if (got < 0 && errno == EINTR) continue;
            if (got > 0) {
                c.out.append(buf, static_cast<size_t>(got));
                continue;
            }
            // Reached at end of file or on a read error. `c` refers into `running`, so the erase
            // has to come last.
            results[c.index] = Collect(c, runs[c.index]);
            ++done;
            if (onFinished) onFinished(results[c.index], done, runs.size());
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    return results;
}

// [SECTION] Summary

std::pair<double, double> WilsonInterval(int wins, int n) {
    // For example, 10 wins out of 10 give about 0.72 to 1.0, where the plain rate would claim
    // certainty.
    if (n <= 0) return {0.0, 0.0};
    const double z = 1.959963984540054, nn = n, p = wins / nn;
    const double denom = 1.0 + z * z / nn;
    const double centre = (p + z * z / (2.0 * nn)) / denom;
    const double half = z * std::sqrt(p * (1.0 - p) / nn + z * z / (4.0 * nn * nn)) / denom;
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

// Takes a copy, so sorting leaves the caller's order alone. {10, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2.0;
}

std::vector<LevelSummary> Summarize(const std::vector<SimRunResult>& runs) {
    std::vector<LevelSummary> out;
    std::vector<int> order;
    for (const SimRunResult& r : runs)
        if (std::find(order.begin(), order.end(), r.level) == order.end()) order.push_back(r.level);
    for (int level : order) {
        LevelSummary s;
        s.level = level;
        std::vector<double> seconds, damage, waves, kills, kpm, peak, levelUps, earned, boss;
        for (const SimRunResult& r : runs) {
            if (r.level != level) continue;
            ++s.runs;
            // Errors count towards `runs` and `errors` only; the `continue` keeps their empty
            // figures out of the medians.
            if (r.outcome == "error") {
                ++s.errors;
                continue;
            }
            if (r.outcome == "win") {
                ++s.wins;
                for (const std::string& g : std::set<std::string>(r.gunsHeld.begin(), r.gunsHeld.end())) ++s.gunsInWins[g];
                for (const std::string& c : std::set<std::string>(r.cards.begin(), r.cards.end())) ++s.cardsInWins[c];
            }
            // Independent of the outcome, so a run lost after the boss fell still counts here.
            if (r.bossKilled) {
                ++s.bossKills;
                boss.push_back(r.bossSeconds);
            }
            if (r.outcome == "lose") ++s.losses;
            if (r.outcome == "timeout") ++s.timeouts;
            seconds.push_back(r.gameSeconds);
            damage.push_back(r.damageTaken);
            waves.push_back(r.wavesReached);
            kills.push_back(r.TotalKills());
            kpm.push_back(r.KillsPerMinute());
            peak.push_back(r.peakEnemies);
            levelUps.push_back(r.levelUps);
            earned.push_back(r.coinsEarned);
            s.gameSeconds += r.gameSeconds;
            s.wallSeconds += r.wallSeconds;
        }
        // With 10 runs, 2 errors and 4 wins the rate is 4 / 8 = 0.5. A level with nothing but
        // errors gets 0.
        const int counted = s.runs - s.errors;
        s.winRate = counted > 0 ? static_cast<double>(s.wins) / counted : 0.0;
        std::tie(s.winLow, s.winHigh) = WilsonInterval(s.wins, counted);
        s.medianSeconds = Median(seconds);
        s.medianDamage = Median(damage);
        s.medianWaves = Median(waves);
        s.medianKills = Median(kills);
        s.medianKillsPerMinute = Median(kpm);
        s.medianPeakEnemies = Median(peak);
        s.medianLevelUps = Median(levelUps);
        s.medianCoinsEarned = Median(earned);
        s.medianBossSeconds = Median(boss);
        out.push_back(s);
    }
    return out;
}

// Returns an index into `runs`, or runs.size() when the level has no run without an error, so
// check it before use. Of an even number it takes the lower middle one (the second of four), since
// it must name a real run, not an average.
size_t MedianRun(const std::vector<SimRunResult>& runs, int level) {
    std::vector<size_t> idx;
    for (size_t i = 0; i < runs.size(); ++i)
        if (runs[i].level == level && runs[i].outcome != "error") idx.push_back(i);
    if (idx.empty()) return runs.size();
    std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) { return runs[a].gameSeconds < runs[b].gameSeconds; });
    return idx[(idx.size() - 1) / 2];
}

nlohmann::json SummaryJson(const std::vector<LevelSummary>& summary) {
    nlohmann::json levels = nlohmann::json::array();
    // `k` sets the decimals kept: 1e4 turns 0.66667 into 0.6667.
    auto round = [](double v, double k) { return std::round(v * k) / k; };
    for (const LevelSummary& s : summary) {
        // Level 0 stands for endless and is written as that word, so readers must expect a number
        // or a string here.
        levels.push_back({{"level", s.level == 0 ? nlohmann::json("endless") : nlohmann::json(s.level)},
                          {"runs", s.runs},
                          {"wins", s.wins},
                          {"losses", s.losses},
                          {"timeouts", s.timeouts},
                          {"errors", s.errors},
                          {"win_rate", round(s.winRate, 1e4)},
                          {"win_rate_95", {round(s.winLow, 1e4), round(s.winHigh, 1e4)}},
                          {"median_seconds", round(s.medianSeconds, 100)},
                          {"median_damage_taken", round(s.medianDamage, 100)},
                          {"median_waves_reached", s.medianWaves},
                          {"median_kills", s.medianKills},
                          {"median_kills_per_minute", round(s.medianKillsPerMinute, 100)},
                          {"median_peak_enemies", s.medianPeakEnemies},
                          {"median_level_ups", s.medianLevelUps},
                          {"median_coins_earned", s.medianCoinsEarned},
                          {"median_boss_seconds", round(s.medianBossSeconds, 100)},
                          {"boss_kills", s.bossKills},
                          {"guns_in_wins", s.gunsInWins},
                          {"cards_in_wins", s.cardsInWins},
                          {"speed_factor", s.wallSeconds > 0 ? round(s.gameSeconds / s.wallSeconds, 10) : 0.0}});
    }
    return {{"levels", levels}};
}

}  // namespace sim
