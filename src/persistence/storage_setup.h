#pragma once
// Opens the game's stored progress before any scene is built: the data folder, the
// pass phrase of encrypted values, and the SQLite preference store, installed as the
// process's store. A store that cannot be opened stops the start with its message;
// the game never runs on a silently empty store, nor on a pass phrase that does not
// match its values.
#include <string>

namespace eng {
class SqlitePreferenceStore;
}

class StorageSetup {
public:
    // The pass phrase: the setting "storage.pass_phrase" when set; otherwise the one
    // kept in <dataDir>/pass_phrase, generated (29 random ASCII letters, mode 0600) on
    // the first launch; never a new one for a store that already holds values.
    // A phrase that is not 29 ASCII letters is refused. Leaves it in the setting and
    // returns it.
    static std::string EnsurePassPhrase(const std::string& dataDir, bool storeHasValues);
    // 29 random ASCII letters from the cryptographic random source.
    static std::string GeneratePassPhrase();
    // A pass phrase made once per process, for stores that do not outlive it.
    static const std::string& SessionPassPhrase();
    // Throws std::runtime_error naming `source` unless `phrase` is 29 ASCII letters.
    static void CheckPassPhraseForm(const std::string& phrase, const std::string& source);

    // The store keeps a check value of the pass phrase that encrypted its values
    // (a salted PBKDF2-SHA256 of it, never the phrase). Throws, naming the setting and
    // writing nothing, when `phrase` does not match it. A store without one gets it
    // now; if such a store already holds encrypted values, the phrase must read at
    // least one of them first.
    static void VerifyPassPhrase(eng::SqlitePreferenceStore& store, const std::string& phrase,
                                 const std::string& source);

    // Creates the data folder if needed, opens <dataDir>/preferences.db, ensures and
    // verifies the pass phrase and installs the store. A zero-length store file next
    // to a kept pass phrase is damaged progress: refused, nothing overwritten. Throws
    // with a message naming the file and the fix.
    static void OpenForGame(const std::string& dataDir);
};
