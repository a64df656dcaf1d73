#pragma once
// `tarnwick prefs`: inspects and edits stored progress from outside the game,
// through the same entries (data/storage.json), encodings and encryption.
//   list                  every entry: key text and decrypted value
//   get KEY               the value alone
//   set [--text|--int|--float|--bool] KEY VALUE   the typed write of the entry
//   reset [KEY]           one entry, or all, back to the default
// KEY is the key text ("CK_CK"). The store must not be in use by a running game.
//
// The store is opened as the game opens it (the pass phrase is checked) and gets
// the game's first-launch initialisation before anything is read or written, so an
// edit made before the first launch is kept by it.
#include <iosfwd>
#include <string>
#include <vector>

#include "persistence/storage_data.h"
#include "tools/command.h"

namespace tools {

// The edits themselves, on the store's entries.
class PrefsEditor {
public:
    enum class Kind { Text, Int, Float, Bool };

    // Opens the data folder's store (StorageSetup::OpenForGame) and the entries, then
    // runs the first-launch initialisation.
    PrefsEditor();
    // Works on the installed store with these entries (tests); initialises it too.
    explicit PrefsEditor(std::vector<StorageData> entries);

    // Each returns the exit code: 0 done, 1 failed (the message is on `err`).
    // An entry with no stored value is listed as "<absent>", one that cannot be read
    // as "<unreadable>" (why goes to `err`); the whole list printed is a success (0).
    int List(std::ostream& out, std::ostream& err);
    // An entry with no stored value prints the empty text.
    int Get(const std::string& key, std::ostream& out, std::ostream& err);
    // VALUE is parsed with the kind's conversion in the device number format and
    // turned into the typed write's text (so --float 0.33333333333 stores 0.3333333);
    // that text must then parse as the entry's own kind, or nothing is stored.
    int Set(Kind kind, const std::string& key, const std::string& value, std::ostream& err);
    // An empty key resets every entry, in one group.
    int Reset(const std::string& key, std::ostream& err);

private:
    StorageData* Find(const std::string& key, std::ostream& err);
    std::vector<StorageData> entries_;
};

class PrefsCommand : public Command {
public:
    CLI::App* Add(CLI::App& cli) override;
    int Run(const CommandContext& context) override;

private:
    std::string key_;
    std::string value_;
    bool asText_ = false, asInt_ = false, asFloat_ = false, asBool_ = false;
    CLI::App *list_ = nullptr, *get_ = nullptr, *set_ = nullptr, *reset_ = nullptr;
};

}  // namespace tools
