/*
 * Turns the text of a level script into a checked LevelScript. Load reads the file and passes it
 * to Parse, which cuts it at the newlines and hands each line to one Parser; the Parser counts the
 * lines and either appends an action or sets the end condition. What only the whole text can show,
 * a missing 'until' or an 'until quit' without a quit action, is tested after the last line, and
 * then the actions are sorted by time. A fault at any point throws LevelScriptError, so a caller
 * gets a complete script or none.
 */
#include "headless/level_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/core/number_text.h"
#include "platform/core/file_text.h"

namespace {

using Kind = LevelScriptAction::Kind;

struct Line {
    std::vector<std::string_view> words;
    std::string_view text;
};

// Splits at blanks and tabs, and a run of them counts as one gap, so no word is empty. The words
// are views into `s` and copy nothing: they may be used only while the script text lives.
std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

// The trailing '\r' goes too, so a file with CRLF line ends reads like one with LF; otherwise
// "until win" would end in the word "win\r" and be refused.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

class Parser {
public:
    Parser(std::string file) : file_(std::move(file)) {}

    [[noreturn]] void Fail(const std::string& what) const {
        throw LevelScriptError(file_ + ":" + std::to_string(line_) + ": " + what);
    }

    double Number(std::string_view w, const char* what) const {
        const std::optional<double> v = eng::ReadDecimal(w);
        if (!v) Fail(std::string(what) + " must be a number, got '" + std::string(w) + "'");
        return *v;
    }
    // The range is tested on the long long, before the cast, so a number too big for int is
    // refused instead of being cut down to some other value.
    int Count(std::string_view w, const char* what) const {
        const std::optional<long long> v = eng::ReadWholeNumber(w);
        if (!v || *v < 1 || *v > 1000000)
            Fail(std::string(what) + " must be a whole number from 1 to 1000000, got '" + std::string(w) + "'");
        return static_cast<int>(*v);
    }
    // `n` counts the whole statement, with "at" and the time: "at 2 joystick 0 1" has 5 words.
    void Arity(const std::vector<std::string_view>& w, size_t n, const char* usage) const {
        if (w.size() != n) Fail(std::string("expected '") + usage + "'");
    }
    // Everything after the first `skip` words, as written.
    std::string_view Rest(std::string_view text, size_t skip) const {
        // Skips words in place instead of joining them again, so blanks inside a name survive: "at
        // 2 click Big  Button" with skip 3 gives "Big  Button". With no words left the result is
        // empty, which the caller reports.
        std::string_view s = Trim(text);
        for (size_t i = 0; i < skip; ++i) {
            size_t sp = s.find_first_of(" \t");
            s = sp == std::string_view::npos ? std::string_view{} : Trim(s.substr(sp));
        }
        return s;
    }

    void ParseLine(std::string_view text, LevelScript& script, bool& haveUntil) {
        // Counted before blank lines and '#' lines return, so the number in a message is the
        // line's place in the file.
        ++line_;
        std::string_view t = Trim(text);
        if (t.empty() || t.front() == '#') return;
        std::vector<std::string_view> w = Words(t);
        if (w[0] == "until") {
            // The flag comes from Parse because the script cannot tell by itself: `until` starts
            // as Seconds, which looks the same as a line that was read.
            if (haveUntil) Fail("a second 'until' line (a script has exactly one)");
            haveUntil = true;
            if (w.size() == 2 && w[1] == "win") {
                script.until = LevelScript::Until::Win;
            } else if (w.size() == 2 && w[1] == "lose") {
                script.until = LevelScript::Until::Lose;
            } else if (w.size() == 2 && w[1] == "quit") {
                script.until = LevelScript::Until::Quit;
            } else if (w.size() == 3 && w[1] == "seconds") {
                script.until = LevelScript::Until::Seconds;
                script.untilSeconds = Number(w[2], "the seconds");
                if (script.untilSeconds < 0) Fail("the seconds must not be negative");
            } else {
                Fail("expected 'until win', 'until lose', 'until seconds S' or 'until quit'");
            }
            return;
        }
        if (w[0] != "at") Fail("expected 'at T ACTION ...' or 'until ...', got '" + std::string(w[0]) + "'");
        // Keeps the reads of w[1] and w[2] below in range; each verb then checks its own word
        // count.
        if (w.size() < 3) Fail("expected 'at T ACTION ...'");
        LevelScriptAction a;
        a.line = line_;
        a.source = std::string(t);
        a.at = Number(w[1], "the time");
        if (a.at < 0) Fail("the time must not be negative");
        std::string_view verb = w[2];
        if (verb == "joystick") {
            Arity(w, 5, "at T joystick X Y");
            a.kind = Kind::Joystick;
            double x = Number(w[3], "X"), y = Number(w[4], "Y");
            // Tested as doubles, before the narrowing: 1.00000001 becomes exactly 1.0f as a float
            // and would pass.
            if (std::fabs(x) > 1.0 || std::fabs(y) > 1.0) Fail("the joystick's X and Y lie in -1..1");
            a.x = static_cast<float>(x);
            a.y = static_cast<float>(y);
        } else if (verb == "click" || verb == "dump-ui") {
            a.kind = verb == "click" ? Kind::Click : Kind::DumpUI;
            // The name or file is the whole rest of the line, so it may contain blanks and needs
            // no quotes.
            a.text = std::string(Rest(t, 3));
            if (a.text.empty()) Fail(verb == "click" ? "expected 'at T click NAME'" : "expected 'at T dump-ui FILE'");
        } else if (verb == "coin" || verb == "gem") {
            Arity(w, 4, verb == "coin" ? "at T coin N" : "at T gem N");
            a.kind = verb == "coin" ? Kind::Coin : Kind::Gem;
            a.amount = Count(w[3], "N");
        } else if (verb == "damage") {
            Arity(w, 4, "at T damage X");
            a.kind = Kind::Damage;
            double x = Number(w[3], "X");
            if (x < 0 || x > 1.0e9) Fail("the damage lies in 0..1000000000");
            a.x = static_cast<float>(x);
        } else {
            // Verbs that take no argument differ only in their kind, so a table maps them. The
            // lookup comes before the word count: "at 1 foo bar" is reported as an unknown action,
            // not as having a word too many.
            static constexpr std::pair<std::string_view, Kind> kBare[] = {
                {"release", Kind::Release},   {"pause", Kind::Pause},       {"resume", Kind::Resume},
                {"next-wave", Kind::NextWave}, {"take-card", Kind::TakeCard}, {"boost", Kind::Boost},
                {"revive", Kind::Revive},     {"decline-revive", Kind::DeclineRevive},
                {"boss-killed", Kind::BossKilled}, {"app-pause", Kind::AppPause}, {"app-resume", Kind::AppResume},
                {"quit", Kind::Quit}};
            auto it = std::find_if(std::begin(kBare), std::end(kBare), [&](const auto& p) { return p.first == verb; });
            if (it == std::end(kBare)) Fail("unknown action '" + std::string(verb) + "'");
            if (w.size() != 3) Fail("'" + std::string(verb) + "' takes nothing after it");
            a.kind = it->second;
        }
        script.actions.push_back(std::move(a));
    }

private:
    std::string file_;
    int line_ = 0;
};

}  // namespace

LevelScript LevelScript::Parse(std::string_view text, const std::string& fileName) {
    LevelScript script;
    Parser p(fileName);
    bool haveUntil = false;
    size_t pos = 0;
    // `<=` lets a last empty line through: "until win\n" has 10 characters, the second round
    // starts at 10, finds no newline, parses an empty line and stops. Empty text takes the same
    // path and then fails for want of an 'until'.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        p.ParseLine(line, script, haveUntil);
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    if (!haveUntil)
        throw LevelScriptError(fileName + ": no 'until' line (until win, until lose, until seconds S or until quit)");
    // The run's end is the quit action itself: without one the script could never end.
    const bool quits = std::any_of(script.actions.begin(), script.actions.end(),
                                   [](const LevelScriptAction& a) { return a.kind == Kind::Quit; });
    if (script.until == LevelScript::Until::Quit && !quits)
        throw LevelScriptError(fileName + ": 'until quit' needs an 'at T quit' line");
    std::stable_sort(script.actions.begin(), script.actions.end(),
                     [](const LevelScriptAction& a, const LevelScriptAction& b) { return a.at < b.at; });
    return script;
}

// A file over the size limit arrives as an exception and one that cannot be opened as an empty
// optional; both leave here as LevelScriptError, the type Parse throws for bad content.
LevelScript LevelScript::Load(const std::string& path) {
    std::optional<std::string> text;
    try {
        text = eng::ReadFileText(path, eng::FileLimits::kScript, "a level script");
    } catch (const eng::FileTooLarge& e) {
        throw LevelScriptError(e.what());
    }
    if (!text) throw LevelScriptError(path + ": cannot open the script");
    return Parse(*text, path);
}
