#pragma once
// Opens the game's stored progress before any scene is built: the data folder, the
// pass phrase of encrypted values, and the SQLite preference store, installed as the
// process's store. A store that cannot be opened stops the start with its message;
// the game never runs on a silently empty store.
#include <string>

class StorageSetup {
public:
    // The pass phrase: the setting "storage.pass_phrase" when set; otherwise the one
    // kept in <dataDir>/pass_phrase, generated (29 random ASCII letters, mode 0600) on
    // the first launch; never a new one for a store that already holds values.
    // Leaves it in the setting and returns it.
    static std::string EnsurePassPhrase(const std::string& dataDir, bool storeHasValues);
    // 29 random ASCII letters from the cryptographic random source.
    static std::string GeneratePassPhrase();
    // A pass phrase made once per process, for stores that do not outlive it.
    static const std::string& SessionPassPhrase();
    // Creates the data folder if needed, opens <dataDir>/preferences.db, ensures the
    // pass phrase and installs the store. Throws with a message naming the
    // file and the fix.
    static void OpenForGame(const std::string& dataDir);
};
