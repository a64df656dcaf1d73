/*
 * Turns the command line into typed option values, or into one line on stderr and the usage
 * status. Option callbacks run inside cli.parse, read their text through the number readers and
 * throw UsageError on a bad value. ParseCommandLine catches that as well as CLI11's own errors,
 * which Describe rewords with the help of the rule table that fills up as options are added.
 * RefuseOptionsAsValues walks the finished tree of commands, so an option added after it goes
 * unchecked.
 */
#include "tools/command_line.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <iostream>
#include <sstream>

#include "platform/core/number_text.h"
#include "platform/input/input_system.h"

// [SECTION] Numbers
// [SECTION] Values that are options
// [SECTION] Parse errors as one line
// [SECTION] Help

namespace tools {

std::string CommandName(const CLI::App& app) {
    std::string name = app.get_name();
    // Each parent's name goes in front, so the walk from the innermost command up to the root
    // yields the words in typed order.
    for (const CLI::App* p = app.get_parent(); p; p = p->get_parent()) name = p->get_name() + " " + name;
    return name;
}

// [SECTION] Numbers

namespace {

// Shortest text of a bound: 0.5, 1e+07.
std::string BoundText(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

std::string Refusal(const std::string& command, std::string_view option, const std::string& rule,
                    std::string_view text, const std::string& why) {
    std::string line = command + ": " + std::string(option) + " expects " + rule + ", got '" + std::string(text) + "'";
    if (!why.empty()) line += " (" + why + ")";
    return line;
}

// A comma is the usual slip: a decimal comma or a group separator.
std::string CommaHint(std::string_view text, bool decimal) {
    if (text.find(',') == std::string_view::npos) return {};
    return decimal ? "the decimal point is '.', and no group separators" : "no group separators";
}

}  // namespace

std::map<const CLI::Option*, std::string>& NumberOptionRules() {
    // Keys are option pointers, so an entry is meaningful only while the CLI::App that owns the
    // option lives.
    static std::map<const CLI::Option*, std::string> rules;
    return rules;
}

std::string WholeNumberRule(long long min, long long max, long long typeMax) {
    // A maximum at the variable's own limit is no chosen bound, so the text leaves it out;
    // ReadWholeNumberOption names it when a value goes past it.
    if (max >= typeMax) return "a whole number of at least " + std::to_string(min);
    return "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
}

std::string DecimalRule(double min, bool minExcluded, double max) {
    if (std::isfinite(max)) return "a number from " + BoundText(min) + " to " + BoundText(max);
    return std::string("a number ") + (minExcluded ? "above " : "of at least ") + BoundText(min);
}

CLI::Option* AddScreenOption(CLI::App& app) {
    auto* opt = app.add_option(
        "--screen",
        [&app](const CLI::results_t& res) {
            const std::string& text = res.back();
            // 1280x720 splits at index 4 into 1280 and 720. The search stops at the first 'x', so
            // a second one would end up in the height's text.
            const size_t x = text.find('x');
            auto fail = [&] {
                return UsageError(CommandName(app) + ": --screen expects a size in pixels such as 1280x720 (each side " +
                                  "from 100 to 8192), got '" + text + "'");
            };
            if (x == std::string::npos) throw fail();
            auto side = [&](std::string_view s) {
                std::optional<long long> v = eng::ReadWholeNumber(s);
                if (!v || *v < 100 || *v > 8192) throw fail();
                return static_cast<int>(*v);
            };
            const int w = side(std::string_view(text).substr(0, x));
            const int h = side(std::string_view(text).substr(x + 1));
            // Reached only when both sides passed, so a refused size changes nothing. The setter
            // is static: the size is set during the parse, before the chosen command makes an
            // engine.
            eng::InputSystem::SetHeadlessScreen({w, h});
            return true;
        },
        "Lay out the UI for a screen of this size in pixels (default 1080x1920)");
    opt->type_name("WxH");
    return opt;
}

long long ReadWholeNumberOption(const std::string& command, std::string_view option, std::string_view text,
                                long long min, long long max, long long typeMax) {
    const std::string rule = WholeNumberRule(min, max, typeMax);
    std::optional<long long> v = eng::ReadWholeNumber(text);
    if (!v) {
        // A whole number beyond the 64-bit range is still one: say where the range ends.
        const bool digits = !text.empty() && text.find_first_not_of("-0123456789") == std::string_view::npos &&
                            eng::ReadDecimal(text).has_value();
        std::string why = CommaHint(text, false);
        // The sign picks which end of the range to name: 99999999999999999999 is told the largest
        // value, the same digits after a minus the smallest. No comma hint is lost here, since a
        // comma makes `digits` false.
        if (digits) why = text.front() == '-' ? "the smallest is " + std::to_string(min) : "the largest is " + std::to_string(max);
        throw UsageError(Refusal(command, option, rule, text, why));
    }
    // The rule text omits a maximum that is the type's limit, so it is named here: 3000000000 for
    // an int option gets "the largest is 2147483647". Other values out of range go to the next
    // check, where the rule already shows the bound they broke.
    if (*v > max && max >= typeMax)
        throw UsageError(Refusal(command, option, rule, text, "the largest is " + std::to_string(max)));
    if (*v < min || *v > max) throw UsageError(Refusal(command, option, rule, text, {}));
    return *v;
}

double ReadDecimalOption(const std::string& command, std::string_view option, std::string_view text, double min,
                         bool minExcluded, double max, double typeMax) {
    const std::string rule = DecimalRule(min, minExcluded, max);
    std::optional<double> v = eng::ReadDecimal(text);
    // The empty case is tested first because the comparisons after it read *v. With minExcluded
    // and a min of 0, 0 itself is refused and 0.001 is taken.
    if (!v || *v < min || (minExcluded && *v == min) || *v > max)
        throw UsageError(Refusal(command, option, rule, text, CommaHint(text, true)));
    // Separate from max, which may be infinite: 1e39 for a float option passes an infinite max but
    // would not fit the variable in the caller's cast.
    if (*v > typeMax) throw UsageError(Refusal(command, option, rule, text, "the largest is " + BoundText(typeMax)));
    return *v;
}

// [SECTION] Values that are options

void RefuseOptionsAsValues(CLI::App& app) {
    for (CLI::Option* opt : app.get_options([](const CLI::Option* o) { return o->nonpositional(); })) {
        if (opt->get_type_size_max() <= 0) continue;  // a flag
        const std::string command = CommandName(app);
        // CLI11 runs validators before the option's own callback, so this message wins over the
        // one a number reader would give for the same text.
        opt->check(CLI::Validator(
            [command, opt](std::string& value) -> std::string {
                // A single dash is let through, so a value such as -5 is judged by the option's
                // own reader. Refusal goes by exception to keep the wording as it is; the empty
                // string returned below means the value passed.
                if (value.rfind("--", 0) == 0)
                    throw UsageError(command + ": " + opt->get_name() + " expects " + opt->get_type_name() +
                                     ", not the option '" + value + "'");
                return {};
            },
            ""));
    }
    // The overload with a filter lists the declared subcommands. The one without arguments returns
    // those already parsed, and at this point there are none.
    for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) RefuseOptionsAsValues(*sub);
}

// [SECTION] Parse errors as one line

namespace {

// The subcommand the parse had reached (its own options and messages).
const CLI::App& Reached(const CLI::App& cli) {
    const CLI::App* app = &cli;
    for (;;) {
        // Without a filter CLI11 returns the subcommands that were parsed, so following the first
        // one at each level ends at the innermost command the input got to.
        std::vector<CLI::App*> subs = app->get_subcommands();
        if (subs.empty()) return *app;
        app = subs.front();
    }
}

// The option called `name` in `app` or, as a global option after a subcommand, above it.
const CLI::Option* FindOption(const CLI::App& app, const std::string& name) {
    // The nearest command wins, so a subcommand's option hides a global one of the same name.
    for (const CLI::App* a = &app; a; a = a->get_parent())
        if (const CLI::Option* o = a->get_option_no_throw(name)) return o;
    return nullptr;
}

std::string HelpHint(const CLI::App& app) { return " (" + CommandName(app) + " --help lists them)"; }

// CLI11's messages, rewritten to name the option and what it expects.
std::string Describe(const CLI::App& cli, const CLI::ParseError& e) {
    const CLI::App& app = Reached(cli);
    const std::string command = CommandName(app);
    const std::string what = e.what();
    if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
        // Passing true gathers the leftovers of the subcommands too; the first of them is the one
        // reported.
        std::vector<std::string> rest = cli.remaining(true);
        const std::string first = rest.empty() ? what : rest.front();
        // A lone "-" is too short for an option and is reported as an unexpected argument.
        if (first.rfind("-", 0) == 0 && first.size() > 1) return command + ": unknown option '" + first + "'" + HelpHint(app);
        return command + ": unexpected argument '" + first + "'" + HelpHint(app);
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
        // CLI11 puts the option's name and a colon at the start of these messages, so the text
        // before the colon serves as the lookup key. If no option matches, control falls through
        // to CLI11's own wording at the end.
        const std::string name = what.substr(0, what.find(':'));
        if (const CLI::Option* o = FindOption(app, name)) {
            if (what.find("At Most") != std::string::npos) return command + ": " + name + " is given more than once";
            // Number options answer with their range; the others have no entry and answer with
            // their type name, such as FILE.
            auto rule = NumberOptionRules().find(o);
            return command + ": " + name + " expects " +
                   (rule != NumberOptionRules().end() ? rule->second : o->get_type_name()) + ", but none was given";
        }
    }
    if (dynamic_cast<const CLI::ExcludesError*>(&e)) {
        // The text has the form "--a excludes --b". The separator with its two spaces is 10
        // characters long, hence the offset used for the second name.
        const size_t at = what.find(" excludes ");
        if (at != std::string::npos)
            return command + ": " + what.substr(0, at) + " and " + what.substr(at + 10) + " cannot be used together";
    }
    if (dynamic_cast<const CLI::RequiredError*>(&e) && what.rfind("A subcommand", 0) == 0) {
        std::string names;
        // An empty filter yields the declared subcommands, as none was parsed when this error
        // arises.
        const std::vector<const CLI::App*> subs = app.get_subcommands({});
        // The last name is joined with "or": a, b and c become "a, b or c", and two names become
        // "a or b".
        for (size_t i = 0; i < subs.size(); ++i)
            names += (i == 0 ? "" : i + 1 == subs.size() ? " or " : ", ") + subs[i]->get_name();
        return command + ": give a subcommand: " + names;
    }
    return command + ": " + what;
}

}  // namespace

std::optional<int> ParseCommandLine(CLI::App& cli, int argc, char** argv) {
    try {
        cli.parse(argc, argv);
        return std::nullopt;
    } catch (const CLI::CallForHelp& e) {
        // Help and version requests derive from CLI::ParseError, so they have to be caught ahead
        // of it; otherwise --help would end with the usage status.
        return cli.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "%s\n", Describe(cli, e).c_str());
    } catch (const UsageError& e) {
        // Comes straight out of an option callback or validator, with the command's name already
        // in its text, so Describe is not needed.
        std::fprintf(stderr, "%s\n", e.what());
    }
    return kUsageStatus;
}

// [SECTION] Help

std::string HelpFormatter::make_footer(const CLI::App* app) const {
    const CLI::App* parent = app->get_parent();
    // The root's page lists these options as its own, so only subcommand pages get the extra
    // group.
    if (!parent) return CLI::Formatter::make_footer(app);
    while (parent->get_parent()) parent = parent->get_parent();
    std::vector<const CLI::Option*> globals = parent->get_options([parent](const CLI::Option* o) {
        return o->nonpositional() && o != parent->get_help_ptr() && o != parent->get_help_all_ptr() &&
               o->get_name() != "--version";
    });
    // make_group starts with a blank line, and make_help puts one before the footer.
    return make_group("Global options (before or after the subcommand)", false, globals).substr(1) + "\nSee " +
           parent->get_name() + " --help for where files live, the environment and the exit status.\n" +
           CLI::Formatter::make_footer(app);
}

std::string HelpFormatter::make_option_opts(const CLI::Option* opt) const {
    std::string out;
    // A positional's name is its value's name already ("N", "KEY").
    if (opt->get_type_size() != 0 && opt->nonpositional()) {
        if (!opt->get_type_name().empty()) out += " " + opt->get_type_name();
        if (!opt->get_default_str().empty()) out += "=" + opt->get_default_str();
        // This constant is CLI11's mark for an option without an upper limit on its values, shown
        // as trailing dots.
        if (opt->get_expected_max() == CLI::detail::expected_max_vector_size) out += " ...";
    }
    if (opt->get_required()) out += " " + get_label("REQUIRED");
    return out;
}

}  // namespace tools
