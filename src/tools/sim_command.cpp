/*
 * Plays batches of levels with a bot and reports how they went. Add binds the options as raw texts
 * to one static RawOptions; Run turns them into a BatchSpec, checks them before the first run
 * starts, expands the spec into single runs and hands these to sim::RunBatch. The results are then
 * summarised, printed and written to the files asked for. Bad options travel as exceptions to the
 * end of Run, where they become a message and an exit status.
 */
#include "tools/sim_command.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "levels/level_data.h"
#include "persistence/storage_setup.h"
#include "persistence/string_extensions.h"
#include "platform/core/number_text.h"
#include "platform/core/settings.h"
#include "platform/storage/preference_store.h"
#include "sim/batch.h"
#include "sim/bot.h"
#include "sim/replay.h"
#include "sim/report.h"
#include "sim/stress.h"
#include "tools/command_line.h"
#include "headless/level_run.h"

// [SECTION] Options
// [SECTION] Stored values: --profile, --from-my-progress
// [SECTION] The run

namespace tools {

namespace {

// The exit status for a wrong option; 1 is for failed runs, files that cannot be written and
// broken design data.
constexpr int kBadOption = 2;

// [SECTION] Options

struct RawOptions {
    // Held as texts so that Run can tell an option that was left out, which is empty, from one
    // that was given, and can word its own messages. Only runs, seed and bot start with a value.
    std::string level, levels, runs = "10", seed = "1", bot = "default", jobs, json, csv, report, record, profile;
    std::string maxSeconds, levelFile, stress, events;
    bool endless = false, fromMyProgress = false;
};

RawOptions& Raw() {
    static RawOptions raw;
    return raw;
}

// Carries the message without the command's name, which Run puts in front. A UsageError is printed
// as it comes.
class BadOption : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr const char* kCommand = "tarnwick sim";

// The bounds are ints, so a number held to them survives the cast.
int WholeNumber(const std::string& text, const char* option, int min, int max) {
    return static_cast<int>(ReadWholeNumberOption(kCommand, option, text, min, max, std::numeric_limits<int>::max()));
}

// "1-31", "5", "1,4,9-12": each a daily level.
std::vector<int> ParseLevels(const std::string& text, int count) {
    // Cuts at commas, then at a dash: "1,4,9-12" gives 1, 4, 9, 10, 11, 12. Order and repeats are
    // kept, so "3,1-4" names level 3 twice.
    std::vector<int> out;
    std::string_view rest(text);
    auto level = [&](std::string_view w) {
        const std::optional<long long> n = eng::ReadWholeNumber(w);
        if (!n) throw BadOption("--levels expects level numbers such as 1-31 or 1,5,9, got '" + text + "'");
        // Compared as a long long, before the cast, so that a huge number is refused rather than
        // wrapped into the range.
        if (*n < 1 || *n > count)
            throw BadOption("there is no level " + std::string(w) + ": the levels are 1 to " + std::to_string(count));
        return static_cast<int>(*n);
    };
    while (!rest.empty()) {
        size_t comma = rest.find(',');
        // Without a comma the position is npos, and substr then takes the whole rest. A comma at
        // the very end leaves nothing behind it, so "1," reads as level 1.
        std::string_view part = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        size_t dash = part.find('-');
        if (dash == std::string_view::npos) {
            out.push_back(level(part));
        } else {
            int a = level(part.substr(0, dash)), b = level(part.substr(dash + 1));
            // The ends may be equal: "5-5" is level 5 once.
            if (b < a) throw BadOption("--levels: the range " + std::string(part) + " runs backwards");
            for (int v = a; v <= b; ++v) out.push_back(v);
        }
    }
    if (out.empty()) throw BadOption("--levels names no level");
    return out;
}

// [SECTION] Stored values: --profile, --from-my-progress

// A JSON object of stored values by key text: texts, whole numbers, numbers, true/false.
std::map<std::string, std::string> LoadProfile(const std::string& path) {
    // Turns each JSON value into the text form the store uses, through the same ToText conversions
    // as the typed writes of the prefs command. Nested objects, arrays and null are refused with
    // the key named.
    std::string text;
    try {
        text = sim::ReadWholeFile(path, eng::FileLimits::kProfile, "a sim profile");
    } catch (const std::exception& e) {
        throw BadOption(std::string("--profile: ") + e.what());
    }
    // With exceptions switched off, a syntax error comes back as a discarded value, so it shares
    // one message with JSON that is no object.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        throw BadOption("--profile " + path + ": not a JSON object of stored values by key (\"CK_CK\": 500)");
    using Vantorel::CommonTools::StringExtensions;
    std::map<std::string, std::string> out;
    for (const auto& [key, value] : j.items()) {
        // The integer test must stand before the general number test, which is true for integers
        // as well; the other way round 500 would go through the float conversion.
        if (value.is_string())
            out[key] = value.get<std::string>();
        else if (value.is_boolean())
            out[key] = StringExtensions::ToText(value.get<bool>());
        else if (value.is_number_integer())
            out[key] = StringExtensions::ToText(value.get<int>());
        else if (value.is_number())
            out[key] = StringExtensions::ToText(value.get<float>());
        else
            throw BadOption("--profile " + path + ": the value of '" + key + "' is no text, number or true/false");
    }
    return out;
}

// The player's own stored values, read from the data folder's store and let go again.
std::map<std::string, std::string> ReadMyProgress() {
    const std::string dir = eng::Settings::Global().DataDir();
    // Checked before opening, so that a folder without a store gets a message of its own.
    if (!std::filesystem::exists(std::filesystem::path(dir) / "preferences.db"))
        throw BadOption("--from-my-progress: there is no stored progress in " + dir);
    StorageSetup::OpenForGame(dir);
    // Copied into a map while the store is installed. The store is then taken out again, so the
    // batch goes on from the copy and not from the player's own store.
    std::map<std::string, std::string> values = sim::SnapshotStoredValues();
    eng::PreferenceStore::Install(nullptr);
    return values;
}

std::string Minutes(double seconds) {
    char buf[32];
    // Rounded before it is split, so that the seconds never show as 60: 59.5 becomes 60 and prints
    // "1:00", and 125.6 becomes 126 and prints "2:06".
    const int s = static_cast<int>(std::lround(seconds));
    std::snprintf(buf, sizeof buf, "%d:%02d", s / 60, s % 60);
    return buf;
}

}  // namespace

// Opens the loader to callers outside this file. BadOption is not visible to them; they can catch
// it as a std::runtime_error.
std::map<std::string, std::string> LoadSimProfile(const std::string& path) { return LoadProfile(path); }

// Only binds texts. Which options go together, and what ranges they have, is checked in Run.
CLI::App* SimCommand::Add(CLI::App& cli) {
    RawOptions& raw = Raw();
    CLI::App* sub = cli.add_subcommand("sim", "Play levels with an autoplay bot and report win rates (balance)");
    sub->add_option("--level", raw.level, "One daily level N")->type_name("N");
    sub->add_option("--levels", raw.levels, "Daily levels, e.g. 1-31 or 1,5,9")->type_name("LIST");
    sub->add_flag("--endless", raw.endless, "Endless runs");
    sub->add_option("--runs", raw.runs, "Runs per level (default 10)")->type_name("N");
    sub->add_option("--seed", raw.seed, "Seed of run 0; run i plays seed S + i (default 1)")->type_name("N");
    sub->add_option("--bot", raw.bot, "The bot: default or idle (stands still)")->type_name("NAME");
    sub->add_option("--jobs", raw.jobs, "Runs at once, each in its own process (default: the number of cores)")
        ->type_name("N");
    sub->add_option("--json", raw.json, "Write {\"runs\": [...], \"summary\": {...}} to FILE")->type_name("FILE");
    sub->add_option("--csv", raw.csv, "Write one row per run to FILE")->type_name("FILE");
    sub->add_option("--report", raw.report, "Write report.html (win rates, run lengths, HP, kills) into DIR")
        ->type_name("DIR");
    sub->add_option("--record", raw.record, "Write a replay of every run into DIR")->type_name("DIR");
    sub->add_option("--profile", raw.profile, "Start every run from these stored values (JSON object by key)")
        ->type_name("FILE");
    sub->add_flag("--from-my-progress", raw.fromMyProgress, "Start from the data folder's stored progress (read only)");
    AddScreenOption(*sub);
    sub->add_option("--max-seconds", raw.maxSeconds, "Safety limit of a run's clock (default 1800, endless 7200)")
        ->type_name("SECONDS");
    sub->add_option("--level-file", raw.levelFile, "Play this level (the form of data/levels.json) over level N")
        ->type_name("FILE");
    sub->add_option("--events", raw.events, "Write the game event log of the run to FILE (one run only)")
        ->type_name("FILE");
    sub->add_option("--stress", raw.stress, "N enemies chase the hero on map 0 for 60 s; the step's times and memory")
        ->type_name("N");
    sub->fallthrough();
    return sub;
}

// Checks come first and cheap failures are found early, because a batch can take long. Once the
// runs are done, a failed run or an unwritable file changes the exit status but does not take back
// the summary already printed.
int SimCommand::Run(const CommandContext& command) {
    OpenLog(command);
    const headless::LevelRunContext context{command.frameTime, command.seed, command.quiet, {}};
    const RawOptions& raw = Raw();
    sim::BatchSpec batch;
    std::string jsonPath, csvPath, reportDir;
    try {
        // Handled before the level data is loaded, since it needs none of the batch options. It
        // returns from here, so the rest of Run does not apply to it.
        if (!raw.stress.empty()) {
            if (!raw.level.empty() || !raw.levels.empty() || raw.endless)
                throw BadOption("--stress plays map 0 on its own: leave out --level, --levels and --endless");
            const int n = WholeNumber(raw.stress, "--stress", 1, 20000);
            return sim::RunStress(n, context.frameTime, std::cout, std::cerr);
        }
        const LevelContent levels = LevelDataFiles::LoadLevels();
        const int count = static_cast<int>(levels.levels.size());
        // Counts the ways of choosing levels that were given. None gives 0 and --level with
        // --endless gives 2; both are refused.
        const int kinds = (raw.level.empty() ? 0 : 1) + (raw.levels.empty() ? 0 : 1) + (raw.endless ? 1 : 0);
        if (kinds != 1) throw BadOption("give one of --level N, --levels A-B or --endless");
        if (!raw.level.empty()) {
            const std::optional<long long> n = eng::ReadWholeNumber(raw.level);
            if (!n)
                throw BadOption("--level expects a level number from 1 to " + std::to_string(count) + ", got '" +
                                raw.level + "'");
            if (*n < 1 || *n > count)
                throw BadOption("there is no level " + raw.level + ": the levels are 1 to " + std::to_string(count));
            batch.levels = {static_cast<int>(*n)};
        }
        if (!raw.levels.empty()) batch.levels = ParseLevels(raw.levels, count);
        batch.endless = raw.endless;
        batch.runs = WholeNumber(raw.runs, "--runs", 1, 100000);
        // Seeds travel through JSON reports, whose numbers are doubles.
        batch.seed = ReadWholeNumberOption(kCommand, "--seed", raw.seed, 0, 1LL << 53, std::numeric_limits<long long>::max());
        // The bot made here is thrown away: this only tests the name, which is what the batch
        // carries.
        if (!sim::MakeBot(raw.bot)) throw BadOption("there is no bot '" + raw.bot + "' (default, idle)");
        batch.bot = raw.bot;
        // hardware_concurrency may return 0 when the number of cores is unknown; at least one job
        // is then still used.
        const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        const int jobs = raw.jobs.empty() ? cores : WholeNumber(raw.jobs, "--jobs", 1, 1024);
        if (!raw.maxSeconds.empty())
            batch.maxSeconds = ReadDecimalOption(kCommand, "--max-seconds", raw.maxSeconds, 1.0, false, 1e7);
        batch.frameTime = context.frameTime;
        if (!raw.levelFile.empty()) {
            try {
                // Failures are turned into BadOption, so a faulty file named on the command line
                // gives 2, while broken design data of the game gives 1.
                headless::CheckLevelFile(raw.levelFile, raw.endless);
            } catch (const std::exception& e) {
                throw BadOption(std::string("--level-file: ") + e.what());
            }
            batch.levelFile = raw.levelFile;
        }
        // The two sources can be combined. The profile comes second, so its values replace those
        // of the stored progress key by key, and the other keys stay.
        if (raw.fromMyProgress) batch.store = ReadMyProgress();
        if (!raw.profile.empty())
            for (auto& [k, v] : LoadProfile(raw.profile)) batch.store[k] = v;
        // Every stored value is checked once here, before any run starts.
        try {
            // A trial installation that throws on a value it cannot take. The memory store is
            // removed again at once.
            sim::InstallMemoryStore(batch.store);
            eng::PreferenceStore::Install(nullptr);
        } catch (const std::exception& e) {
            throw BadOption(std::string(raw.profile.empty() ? "the stored progress" : "--profile " + raw.profile) + ": " +
                            e.what());
        }
        // Made before the batch, so that a folder that cannot be created is told now and not after
        // the last run.
        for (const std::string* dir : {&raw.report, &raw.record}) {
            if (dir->empty()) continue;
            std::error_code ec;
            std::filesystem::create_directories(*dir, ec);
            if (ec || !std::filesystem::is_directory(*dir)) throw BadOption("cannot make the folder '" + *dir + "'");
        }
        batch.recordDir = raw.record;
        if (!raw.events.empty()) {
            // Endless leaves the list of levels empty, so it passes the second test. As --runs
            // defaults to 10, --runs 1 has to be given explicitly.
            if (batch.runs != 1 || batch.levels.size() > 1)
                throw BadOption("--events writes the log of one run: give --runs 1 and one level");
            batch.events = raw.events;
        }
        jsonPath = raw.json;
        csvPath = raw.csv;
        reportDir = raw.report;

        // From the batch to one spec per run, which is what the jobs work through.
        std::vector<sim::SimRunSpec> runs = sim::ExpandRuns(batch);
        // A terminal gets one bar redrawn in place; a file or pipe gets a line per run, since
        // carriage returns would clutter it.
        const bool tty = ::isatty(STDERR_FILENO) != 0;
        std::vector<sim::SimRunResult> results = sim::RunBatch(
            runs, jobs, [&](const sim::SimRunResult& r, size_t done, size_t total) {
                if (tty) {
                    // Multiplied before dividing, as whole numbers: 7 of 20 runs give 210 / 20 =
                    // 10 marks and 20 blanks. The full width is reached when the last run is done.
                    const int width = 30, filled = static_cast<int>(width * done / total);
                    std::fprintf(stderr, "\r[%s%s] %zu/%zu runs", std::string(static_cast<size_t>(filled), '#').c_str(),
                                 std::string(static_cast<size_t>(width - filled), ' ').c_str(), done, total);
                    if (done == total) std::fputc('\n', stderr);
                } else {
                    // The c_str() pointers come from temporaries that live until the end of this
                    // statement, so they may be used in the call but not kept.
                    std::fprintf(stderr, "run %zu/%zu: %s seed %lld: %s at %s (%.1f s of wall time)%s%s\n", done, total,
                                 r.endless ? "endless" : ("level " + std::to_string(r.level)).c_str(), r.seed,
                                 r.outcome.c_str(), Minutes(r.gameSeconds).c_str(), r.wallSeconds,
                                 r.error.empty() ? "" : ": ", r.error.c_str());
                }
                std::fflush(stderr);
            });
        const std::vector<sim::LevelSummary> summary = sim::Summarize(results);
        std::cout << sim::SummaryTable(summary);
        int rc = 0;
        // A lost level is a normal result; only the outcome "error" counts as a failure. The loop
        // goes on, so each failed run is named, and the files below are still written.
        for (const sim::SimRunResult& r : results) {
            if (r.outcome != "error") continue;
            std::cerr << "tarnwick sim: " << (r.endless ? std::string("endless") : "level " + std::to_string(r.level))
                      << " seed " << r.seed << " failed: " << r.error << "\n";
            rc = 1;
        }
        // Written in this order, and the first failure skips the files after it.
        try {
            if (!jsonPath.empty()) sim::WriteJson(jsonPath, results, summary);
            if (!csvPath.empty()) sim::WriteCsv(csvPath, results);
            if (!reportDir.empty()) sim::WriteReport(reportDir, results, summary);
        } catch (const std::exception& e) {
            std::cerr << "tarnwick sim: " << e.what() << "\n";
            return 1;
        }
        return rc;
    } catch (const BadOption& e) {
        // The command's name is added here because BadOption does not carry it. The reading
        // helpers were given kCommand, so their UsageError below is printed without it.
        std::cerr << kCommand << ": " << e.what() << "\n";
        return kBadOption;
    } catch (const UsageError& e) {
        std::cerr << e.what() << "\n";
        return kBadOption;
    } catch (const eng::DesignDataError& e) {
        // Broken design data is no mistake in the options, hence 1 and not kBadOption.
        std::cerr << "tarnwick sim: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace tools
