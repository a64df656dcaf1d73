#include "persistence/storage_setup.h"

#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

#include "persistence/storage_service.h"
#include "platform/core/log.h"
#include "platform/core/number_text.h"
#include "platform/core/settings.h"
#include "platform/crypto/crypto.h"
#include "platform/storage/owner_only_file.h"
#include "platform/storage/sqlite_preference_store.h"

namespace {
constexpr const char* kPassPhraseSetting = "storage.pass_phrase";
// CheckPassPhraseForm spells the number 29 out in its message, so the two have to change together.
constexpr size_t kPassPhraseLength = 29;

// The check value: "pbkdf2-sha256:<iterations>:<Base64 salt>:<Base64 derived bytes>".
constexpr const char* kCheckName = "pass_phrase_check";
constexpr const char* kCheckScheme = "pbkdf2-sha256";
// Used for new check values only. An existing one carries its own count and length, so changing
// these constants does not make it fail.
constexpr int kCheckIterations = 20000;
constexpr size_t kCheckBytes = 32;

std::string PassPhraseFile(const std::string& dataDir) {
    return (std::filesystem::path(dataDir) / "pass_phrase").string();
}

std::string TrimmedPhrase(std::string phrase) {
    while (!phrase.empty() && (phrase.back() == '\n' || phrase.back() == '\r' || phrase.back() == ' '))
        phrase.pop_back();
    return phrase;
}

// Each call draws a new salt, so two checks of the same phrase differ and can't be compared as
// text. Base64 has no colon, which keeps the four parts separable.
std::string MakeCheck(const std::string& phrase) {
    eng::crypto::Bytes salt = eng::crypto::RandomBytes(16);
    eng::crypto::Bytes derived =
        eng::crypto::Pbkdf2(phrase, salt, kCheckIterations, eng::crypto::HashKind::SHA256, kCheckBytes);
    return std::string(kCheckScheme) + ":" + std::to_string(kCheckIterations) + ":" + eng::crypto::Base64Encode(salt) +
           ":" + eng::crypto::Base64Encode(derived);
}

// nullopt when the stored check cannot be read at all (damaged).
std::optional<bool> CheckMatches(const std::string& check, const std::string& phrase) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t colon = check.find(':', start);
        parts.push_back(check.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    if (parts.size() != 4 || parts[0] != kCheckScheme) return std::nullopt;
    try {
        const std::optional<long long> iterations = eng::ReadWholeNumber(parts[1]);
        if (!iterations || *iterations < 1 || *iterations > 10'000'000) return std::nullopt;
        eng::crypto::Bytes salt = eng::crypto::Base64Decode(parts[2]);
        eng::crypto::Bytes expected = eng::crypto::Base64Decode(parts[3]);
        if (salt.empty() || expected.empty()) return std::nullopt;
        eng::crypto::Bytes derived =
            eng::crypto::Pbkdf2(phrase, salt, static_cast<int>(*iterations), eng::crypto::HashKind::SHA256, expected.size());
        // Compared whole: the outcome is all this tells anyone.
        unsigned diff = 0;
        for (size_t i = 0; i < expected.size(); ++i) diff |= static_cast<unsigned>(derived[i] ^ expected[i]);
        return diff == 0;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// For a store written before it kept a check value: does `phrase` read its values?
// True when it decrypts at least one stored encrypted value, or none is stored.
bool ReadsExistingValues(const eng::PreferenceStore& store, const std::string& phrase) {
    std::vector<StorageData> entries;
    try {
        entries = StorageService::LoadData(StorageService::DefaultDataFile());
    } catch (const std::exception& e) {
        // The game itself stops on a broken data file; this check cannot judge without it.
        eng::Log::Warningf("The pass phrase cannot be compared with the stored values: {}", e.what());
        return true;
    }
    bool tried = false;
    for (StorageData& d : entries) {
        if (!d.isEncrypted) continue;
        // Reads from the store passed in, since this one is not installed as the current store
        // yet.
        std::string raw = store.GetString(d.Key());
        if (raw.empty()) continue;
        tried = true;
        d.Encryption.SecretKey = phrase;
        try {
            // The text is not needed: decrypting without an exception is the proof, and one such
            // value is enough.
            d.Encryption.Decrypt(raw);
            return true;
        } catch (const std::exception&) {
            // A single damaged value proves nothing; go on with the others.
        }
    }
    // With no encrypted value stored there is nothing to contradict the phrase, so the answer is
    // true; it is false only after at least one try and no success.
    return !tried;
}

}  // namespace

std::string StorageSetup::GeneratePassPhrase() {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string out;
    while (out.size() < kPassPhraseLength) {
        // On average 52 of 64 bytes pass the filter, so one round usually fills the 29 letters;
        // the outer loop covers the rare shortfall.
        for (uint8_t b : eng::crypto::RandomBytes(64)) {
            // 52 letters: drop bytes of 208 and above so that every letter is equally likely.
            if (b >= 208) continue;
            // The letters repeat every 52 values: 0 and 52 both give 'A', and 207, the highest
            // byte kept, gives 'z'.
            out += kLetters[b % 52];
            if (out.size() == kPassPhraseLength) break;
        }
    }
    return out;
}

// Made on the first call and then kept until the process ends, so entries that take it share one
// phrase and can read what they wrote.
const std::string& StorageSetup::SessionPassPhrase() {
    static const std::string phrase = GeneratePassPhrase();
    return phrase;
}

void StorageSetup::CheckPassPhraseForm(const std::string& phrase, const std::string& source) {
    bool letters = true;
    // Explicit ranges do not depend on the locale, as isalpha would.
    for (char c : phrase)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) letters = false;
    if (phrase.size() == kPassPhraseLength && letters) return;
    // The phrase itself is a secret: only its length goes into the message.
    throw std::runtime_error("The pass phrase in " + source + " must be 29 ASCII letters (A-Z, a-z); it is " +
                             std::to_string(phrase.size()) + " characters long" +
                             (letters ? "" : " and holds other characters") + ". Nothing was changed.");
}

std::string StorageSetup::EnsurePassPhrase(const std::string& dataDir, bool storeHasValues) {
    eng::Settings& s = eng::Settings::Global();
    std::string configured = s.GetString(kPassPhraseSetting, "");
    if (!configured.empty()) {
        CheckPassPhraseForm(configured, std::string("the setting ") + kPassPhraseSetting);
        return configured;
    }
    const std::string path = PassPhraseFile(dataDir);
    std::optional<std::string> kept = eng::OwnerOnlyFile::Read(path);
    std::string phrase;
    if (kept) phrase = TrimmedPhrase(*kept);
    // An empty file beside a store without values is a first launch stopped before
    // its phrase was written (older builds wrote it in place): nothing to restore.
    if (kept && phrase.empty() && !storeHasValues) kept.reset();
    if (kept) {
        if (phrase.empty())
            throw std::runtime_error("The pass phrase file '" + path +
                                     "' is empty. Restore it, or set storage.pass_phrase to the pass phrase that "
                                     "encrypted this progress.");
        CheckPassPhraseForm(phrase, "'" + path + "'");
    } else {
        // A new pass phrase next to existing progress would make its encrypted values unreadable.
        if (storeHasValues)
            throw std::runtime_error("The pass phrase file '" + path + "' of the stored progress in '" +
                                     eng::SqlitePreferenceStore::PathIn(dataDir) +
                                     "' is missing. Restore it, or set storage.pass_phrase to the pass phrase that "
                                     "encrypted this progress.");
        phrase = GeneratePassPhrase();
        // Whole or not at all: a start killed here leaves no file, or the whole phrase.
        eng::OwnerOnlyFile::Replace(path, phrase + "\n");
        eng::Log::Infof("Created a pass phrase for stored values in '{}'", path);
    }
    s.Set(kPassPhraseSetting, phrase);
    return phrase;
}

void StorageSetup::VerifyPassPhrase(eng::SqlitePreferenceStore& store, const std::string& phrase,
                                    const std::string& source) {
    // Always throws, so the code after a call to it runs only when the phrase was accepted.
    auto refuse = [&](const std::string& why) {
        throw std::runtime_error("The pass phrase in " + source + " " + why + " the stored progress in '" +
                                 store.path() +
                                 "'. Set storage.pass_phrase (settings file, TARNWICK_STORAGE_PASS_PHRASE or --set) "
                                 "to the pass phrase that encrypted it, or leave it unset to use the data folder's "
                                 "pass_phrase file. Nothing was changed.");
    };
    if (std::optional<std::string> check = store.GetMeta(kCheckName)) {
        std::optional<bool> matches = CheckMatches(*check, phrase);
        if (!matches)
            throw std::runtime_error("The pass phrase check of the stored progress in '" + store.path() +
                                     "' is damaged. Restore the file from a backup. Nothing was changed.");
        if (!*matches) refuse("does not match the one that encrypted");
        return;
    }
    // A new store has no keys and goes straight on to get its check value. Once that is written,
    // later runs take the branch above and no longer decrypt entries.
    if (!store.Keys().empty() && !ReadsExistingValues(store, phrase)) refuse("reads none of the encrypted values of");
    store.SetMeta(kCheckName, MakeCheck(phrase));
}

void StorageSetup::OpenForGame(const std::string& dataDir) {
    std::error_code ec;
    // The folders made here are the player's alone (0700); one that exists stays as it is.
    try {
        eng::OwnerOnlyFile::CreateFolders(dataDir);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("The data folder '" + dataDir + "' cannot be created (" + e.what() +
                                 "). Choose another one with --data-dir.");
    }
    std::string path = eng::SqlitePreferenceStore::PathIn(dataDir);
    const std::string phraseFile = PassPhraseFile(dataDir);
    // SQLite takes an empty file for a new database. The pass phrase file is made only
    // after the store's first commit, so next to it an empty store is lost progress,
    // and starting afresh over it would hide that.
    const bool phraseKept = !TrimmedPhrase(eng::OwnerOnlyFile::Read(phraseFile).value_or("")).empty();
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0 && phraseKept)
        throw std::runtime_error("The preference store '" + path +
                                 "' is empty (0 bytes), but the pass phrase file '" + phraseFile +
                                 "' shows that progress was stored here: the store is damaged. Restore it from a "
                                 "backup, or move both files away to start with new progress. Nothing was changed.");

    // The pass phrase file is made with the store, so a phrase without its store is
    // progress lost (deleted, or moved): a new store here would hide that.
    if (phraseKept && !std::filesystem::exists(path, ec))
        throw std::runtime_error("The preference store '" + path + "' is missing, but the pass phrase file '" +
                                 phraseFile +
                                 "' shows that progress was stored here. Restore the store from a backup, or move "
                                 "the pass phrase file away to start with new progress. Nothing was changed.");

    eng::Settings& settings = eng::Settings::Global();
    const bool configured = !settings.GetString(kPassPhraseSetting, "").empty();
    eng::SqlitePreferenceStore::Options options;
    options.walLimitPages = settings.GetInt("storage.wal_limit_pages", options.walLimitPages);
    options.busyTimeoutMs = settings.GetInt("storage.busy_timeout_ms", options.busyTimeoutMs);
    options.syncInBackground = settings.GetBool("storage.sync_in_background", options.syncInBackground);
    std::shared_ptr<eng::SqlitePreferenceStore> store(eng::SqlitePreferenceStore::Open(path, options));
    std::string phrase = EnsurePassPhrase(dataDir, !store->Keys().empty() || !store->DamagedRows().empty());
    VerifyPassPhrase(*store, phrase,
                     configured ? std::string("the setting ") + kPassPhraseSetting : "'" + phraseFile + "'");
    eng::PreferenceStore::Install(std::move(store));
}
