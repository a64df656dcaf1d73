#pragma once
// The rules every command of the executable shares: a usage error (an unknown
// option, a missing or malformed value, a value that is an option, options that
// exclude each other, a number out of range) ends the program with exit status 2
// and one line on stderr that names the option and what it expects; --help and
// --version exit 0. Numbers are read by eng::ReadWholeNumber / eng::ReadDecimal,
// never by CLI11's own conversions (which take "1_000", "0x10" and the C locale's
// decimal separator).
#include <CLI/CLI.hpp>

#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tools {

constexpr int kUsageStatus = 2;

// A command line the program refuses; what() is the whole line ("tarnwick level:
// --max-seconds expects ...").
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "tarnwick", "tarnwick prefs set": the command as the user typed it, for messages.
std::string CommandName(const CLI::App& app);

// What a number option takes, for messages and help: "a whole number from 1 to 200",
// "a whole number of at least 0" (max at the type's limit), "a number above 0".
std::string WholeNumberRule(long long min, long long max, long long typeMax);
std::string DecimalRule(double min, bool minExcluded, double max);

// The value of `option` in `text`, or UsageError "<command>: <option> expects <rule>,
// got '<text>'" (`command` as CommandName gives it).
long long ReadWholeNumberOption(const std::string& command, std::string_view option, std::string_view text,
                                long long min, long long max, long long typeMax);
// `typeMax`: the largest value the option's variable holds (a float's, say).
double ReadDecimalOption(const std::string& command, std::string_view option, std::string_view text, double min,
                         bool minExcluded, double max,
                         double typeMax = std::numeric_limits<double>::max());

// The rule of each number option added below, for the message when its value is missing.
std::map<const CLI::Option*, std::string>& NumberOptionRules();

// An option whose value is read by the rules above into `target` (type name N, or
// SECONDS for a decimal: every decimal option so far is a duration).
template <class T>
CLI::Option* AddWholeNumber(CLI::App& app, const std::string& name, T& target, const std::string& help, long long min,
                            long long max = static_cast<long long>(std::numeric_limits<T>::max())) {
    // A constant: the lambda reads it without capturing it.
    constexpr long long typeMax = static_cast<long long>(std::numeric_limits<T>::max());
    auto* opt = app.add_option(
        name,
        [&app, &target, name, min, max](const CLI::results_t& res) {
            target = static_cast<T>(ReadWholeNumberOption(CommandName(app), name, res.back(), min, max, typeMax));
            return true;
        },
        help);
    opt->type_name("N");
    NumberOptionRules()[opt] = WholeNumberRule(min, max, typeMax);
    return opt;
}
template <class T>
CLI::Option* AddDecimal(CLI::App& app, const std::string& name, T& target, const std::string& help, double min,
                        bool minExcluded, double max = std::numeric_limits<double>::infinity()) {
    auto* opt = app.add_option(
        name,
        [&app, &target, name, min, minExcluded, max](const CLI::results_t& res) {
            target = static_cast<T>(ReadDecimalOption(CommandName(app), name, res.back(), min, minExcluded, max,
                                                      static_cast<double>(std::numeric_limits<T>::max())));
            return true;
        },
        help);
    opt->type_name("SECONDS");
    NumberOptionRules()[opt] = DecimalRule(min, minExcluded, max);
    return opt;
}

// --screen WxH: the screen size of the headless game (each side 100..8192 pixels),
// so its UI lays out as a window of that size would.
CLI::Option* AddScreenOption(CLI::App& app);

// Once every command and option is added: an option that takes a value refuses one
// that starts with "--" ("--data-dir --headless" would otherwise make a folder named
// --headless), in `app` and all its subcommands.
void RefuseOptionsAsValues(CLI::App& app);

// Parses the command line. Returns the exit status when the program ends here (0
// after --help or --version, which are printed; 2 after a usage error, whose line
// is written to stderr), or none when the chosen command is to run.
std::optional<int> ParseCommandLine(CLI::App& cli, int argc, char** argv);

// Help whose subcommand pages list the global options too (they work after the
// subcommand as well). Set on the root before any subcommand is added.
// An option's line shows its value's name only ("--frames N"): the options it
// excludes are said in its description, in words help2man keeps apart from the name.
class HelpFormatter : public CLI::Formatter {
public:
    std::string make_footer(const CLI::App* app) const override;
    std::string make_option_opts(const CLI::Option* opt) const override;
};

}  // namespace tools
