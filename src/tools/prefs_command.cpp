/*
 * Runs the four edits on stored entries and the command line that picks one. PrefsCommand::Add
 * binds the arguments to its members, and Run builds a PrefsEditor, which opens the store and
 * loads the entries, then calls the method of the parsed subcommand. Get, Set and a keyed Reset go
 * through Find, and failures become a message on `err` with exit code 1 rather than an exception
 * leaving the method. The entries must be loaded and initialised before the first read or write,
 * which is why the constructors do both.
 */
#include "tools/prefs_command.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <ostream>

#include "persistence/storage_service.h"
#include "persistence/storage_setup.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/storage/preference_store.h"

using Vantorel::CommonTools::StringExtensions;

namespace tools {

PrefsEditor::PrefsEditor() {
    StorageSetup::OpenForGame(eng::Settings::Global().DataDir());
    entries_ = StorageService::LoadData(StorageService::DefaultDataFile());
    // Encrypted entries are prepared before FirstLaunch and the edits touch them. The other
    // constructor leaves this step to its caller.
    for (StorageData& d : entries_)
        if (d.isEncrypted) d.Encryption.Prepare();
    StorageService::FirstLaunch(entries_);
}

PrefsEditor::PrefsEditor(std::vector<StorageData> entries) : entries_(std::move(entries)) {
    StorageService::FirstLaunch(entries_);
}

// Scans in file order, so the first of two entries with the same key wins. The pointer leads into
// entries_ and holds as long as the vector is not resized. On null the message is already written,
// so callers just return 1.
StorageData* PrefsEditor::Find(const std::string& key, std::ostream& err) {
    for (StorageData& d : entries_)
        if (d.Key() == key) return &d;
    err << "tarnwick prefs: no stored entry has the key '" << key << "' (tarnwick prefs list shows them)\n";
    return nullptr;
}

namespace {
// An entry added to the data file after the first launch holds nothing until it is
// written: that is no value, not a damaged one (an empty text never decrypts).
bool Absent(StorageData& d) { return !eng::PreferenceStore::Current().HasKey(d.Key()); }
}  // namespace

// Each entry has its own try block, so one that cannot be read costs its own line and the loop
// goes on to the next.
int PrefsEditor::List(std::ostream& out, std::ostream& err) {
    for (StorageData& d : entries_) {
        const std::string& key = d.Key();
        // Asked before Read, since reading an absent entry would report it as unreadable.
        if (Absent(d)) {
            out << key << " = <absent>\n";
            continue;
        }
        // Filled inside the try and printed after it, so a throwing Read leaves no half-written
        // line in the list.
        std::string value;
        try {
            value = d.Read();
        } catch (const std::exception& e) {
            // Listed as it is, and said why: the list itself is whole.
            out << key << " = <unreadable>\n";
            err << "tarnwick prefs: " << e.what() << "\n";
            continue;
        }
        out << key << " = " << value << "\n";
    }
    return 0;
}

int PrefsEditor::Get(const std::string& key, std::ostream& out, std::ostream& err) {
    StorageData* d = Find(key, err);
    if (!d) return 1;
    // An absent entry is a success here, unlike an unknown key: an empty line and exit code 0.
    if (Absent(*d)) {
        out << "\n";
        return 0;
    }
    try {
        std::string value = d->Read();
        out << value << "\n";
        return 0;
    } catch (const std::exception& e) {
        err << "tarnwick prefs: " << e.what() << "\n";
        return 1;
    }
}

// Works in three steps: VALUE is converted by the kind given on the command line, the resulting
// text is checked against the entry's own kind, and then it is written. With --int 42 on an Int
// entry the text "42" passes both checks. With --text abc on the same entry the first step lets it
// through and CheckText stops it, before Write is reached.
int PrefsEditor::Set(Kind kind, const std::string& key, const std::string& value, std::ostream& err) {
    StorageData* d = Find(key, err);
    if (!d) return 1;
    std::string text;
    try {
        switch (kind) {
            case Kind::Text: text = value; break;
            case Kind::Int: text = StringExtensions::ToText(StringExtensions::ToInt(value)); break;
            case Kind::Float: text = StringExtensions::ToText(StringExtensions::ToFloat(value)); break;
            case Kind::Bool: text = StringExtensions::ToText(StringExtensions::ToBool(value)); break;
        }
    } catch (const std::exception& e) {
        err << "tarnwick prefs: " << key << " was not changed: " << e.what() << "\n";
        return 1;
    }
    // The game reads the entry with its own kind's conversion: a text it cannot parse
    // would stop the next launch where it reads it.
    try {
        // The check throws on a text that does not fit. It has its own try block so that the
        // message can name the kind the entry holds.
        d->CheckText(text);
    } catch (const std::exception& e) {
        err << "tarnwick prefs: " << key << " was not changed: it holds " << (d->kind == StorageValueKind::Int ? "an " : "a ")
            << ToString(d->kind) << " and '" << text << "' is not one (" << e.what() << ")\n";
        return 1;
    }
    try {
        d->Write(std::string_view(text));
        return 0;
    } catch (const std::exception& e) {
        err << "tarnwick prefs: " << key << " was not changed: " << e.what() << "\n";
        return 1;
    }
}

// One try block covers both forms, so a failing reset of one entry or of the whole group ends as a
// message and exit code 1.
int PrefsEditor::Reset(const std::string& key, std::ostream& err) {
    try {
        if (key.empty()) {
            // The resets share one write group instead of being written one by one; an exception
            // out of the group lands in the catch below.
            eng::PreferenceStore::Current().WriteGroup([&] {
                for (StorageData& d : entries_) d.Reset();
            });
            return 0;
        }
        StorageData* d = Find(key, err);
        if (!d) return 1;
        d->Reset();
        return 0;
    } catch (const std::exception& e) {
        err << "tarnwick prefs: " << e.what() << "\n";
        return 1;
    }
}

CLI::App* PrefsCommand::Add(CLI::App& cli) {
    CLI::App* cmd = cli.add_subcommand("prefs", "Inspect and edit stored progress (the game must not be running)");
    // Exactly one subcommand per call. This is what lets get, set and reset share key_, and it
    // leaves Run with set once the other three are ruled out.
    cmd->require_subcommand(1, 1);
    cmd->fallthrough();
    list_ = cmd->add_subcommand("list", "Every entry: key text and value");
    get_ = cmd->add_subcommand("get", "Print the value of one entry");
    get_->add_option("KEY", key_, "Key text, for example CK_CK")->required();
    set_ = cmd->add_subcommand("set",
                               "Write one entry through its typed write (at most one of --text, --int, --float, --bool)");
    auto* text = set_->add_flag("--text", asText_, "VALUE is a text (the default)");
    auto* asInt = set_->add_flag("--int", asInt_, "VALUE is an integer");
    auto* asFloat = set_->add_flag("--float", asFloat_,
                                   "VALUE is a float, with a decimal point: 0.5 (stored with 7 significant digits)");
    auto* asBool = set_->add_flag("--bool", asBool_, "VALUE is true or false (stored as True/False)");
    // CLI11 applies an exclusion in both directions, so each pair of flags is named once.
    text->excludes(asInt, asFloat, asBool);
    asInt->excludes(asFloat, asBool);
    asFloat->excludes(asBool);
    set_->add_option("KEY", key_, "Key text, for example CK_CK")->required();
    set_->add_option("VALUE", value_, "The value")->required();
    reset_ = cmd->add_subcommand("reset", "Reset one entry, or every entry, to its default");
    // Not required: when it is left out key_ stays empty, which PrefsEditor::Reset takes as all
    // entries.
    reset_->add_option("KEY", key_, "Key text; all entries when left out");
    // An option that a subcommand does not know is passed up to its parent, so the program's
    // general options may also stand after the subcommand.
    for (CLI::App* sub : {list_, get_, set_, reset_}) sub->fallthrough();
    return cmd;
}

int PrefsCommand::Run(const CommandContext& context) {
    // Comes before the editor is built, so that log lines from opening the store stay off the
    // console too.
    if (context.quiet) eng::Log::SetConsoleEnabled(false);
    PrefsEditor prefs;
    // A CLI::App converts to true when it was given on the command line.
    if (*list_) return prefs.List(std::cout, std::cerr);
    if (*get_) return prefs.Get(key_, std::cout, std::cerr);
    if (*reset_) return prefs.Reset(key_, std::cerr);
    // The flags exclude each other, so the order of these tests does not matter. asText_ is not
    // asked, because Text is what remains when no other flag is set.
    PrefsEditor::Kind kind = asInt_     ? PrefsEditor::Kind::Int
                             : asFloat_ ? PrefsEditor::Kind::Float
                             : asBool_  ? PrefsEditor::Kind::Bool
                                        : PrefsEditor::Kind::Text;
    return prefs.Set(kind, key_, value_, std::cerr);
}

}  // namespace tools
