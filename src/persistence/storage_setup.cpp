#include "persistence/storage_setup.h"

#include <filesystem>
#include <stdexcept>

#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/crypto/crypto.h"
#include "platform/storage/owner_only_file.h"
#include "platform/storage/sqlite_preference_store.h"

namespace {
constexpr const char* kPassPhraseSetting = "storage.pass_phrase";
constexpr size_t kPassPhraseLength = 29;
}  // namespace

std::string StorageSetup::GeneratePassPhrase() {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string out;
    while (out.size() < kPassPhraseLength) {
        for (uint8_t b : eng::crypto::RandomBytes(64)) {
            // 52 letters: drop bytes of 208 and above so that every letter is equally likely.
            if (b >= 208) continue;
            out += kLetters[b % 52];
            if (out.size() == kPassPhraseLength) break;
        }
    }
    return out;
}

const std::string& StorageSetup::SessionPassPhrase() {
    static const std::string phrase = GeneratePassPhrase();
    return phrase;
}

std::string StorageSetup::EnsurePassPhrase(const std::string& dataDir, bool storeHasValues) {
    eng::Settings& s = eng::Settings::Global();
    std::string configured = s.GetString(kPassPhraseSetting, "");
    if (!configured.empty()) return configured;
    const std::string path = (std::filesystem::path(dataDir) / "pass_phrase").string();
    std::optional<std::string> kept = eng::OwnerOnlyFile::Read(path);
    std::string phrase;
    if (kept) {
        phrase = *kept;
        while (!phrase.empty() && (phrase.back() == '\n' || phrase.back() == '\r' || phrase.back() == ' '))
            phrase.pop_back();
        if (phrase.empty())
            throw std::runtime_error("The pass phrase file '" + path +
                                     "' is empty. Restore it, or set storage.pass_phrase to the pass phrase that "
                                     "encrypted this progress.");
    } else {
        // A new pass phrase next to existing progress would make its encrypted values unreadable.
        if (storeHasValues)
            throw std::runtime_error("The pass phrase file '" + path + "' of the stored progress in '" +
                                     eng::SqlitePreferenceStore::PathIn(dataDir) +
                                     "' is missing. Restore it, or set storage.pass_phrase to the pass phrase that "
                                     "encrypted this progress.");
        phrase = GeneratePassPhrase();
        eng::OwnerOnlyFile::Create(path, phrase + "\n");
        eng::Log::Infof("Created a pass phrase for stored values in '{}'", path);
    }
    s.Set(kPassPhraseSetting, phrase);
    return phrase;
}

void StorageSetup::OpenForGame(const std::string& dataDir) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec)
        throw std::runtime_error("The data folder '" + dataDir + "' cannot be created (" + ec.message() +
                                 "). Choose another one with --data-dir.");
    std::string path = eng::SqlitePreferenceStore::PathIn(dataDir);
    eng::SqlitePreferenceStore::Options options;
    options.walLimitPages = eng::Settings::Global().GetInt("storage.wal_limit_pages", options.walLimitPages);
    std::shared_ptr<eng::PreferenceStore> store(eng::SqlitePreferenceStore::Open(path, options));
    EnsurePassPhrase(dataDir, !store->Keys().empty());
    eng::PreferenceStore::Install(std::move(store));
}
