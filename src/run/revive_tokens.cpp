/*
 * Reads and writes the free-revive count through the storage service, looking the entry up afresh
 * on each call. Count absorbs unreadable text, whereas Store lets failures out to its caller.
 */
#include "run/revive_tokens.h"

#include "persistence/storage_service.h"
#include "persistence/string_extensions.h"
#include "platform/core/log.h"

using Vantorel::CommonTools::StringExtensions;

namespace {

StorageData* Entry() {
    StorageService* service = StorageService::Instance();
    return service ? service->GetData(StorageCommonKeyType::FreeRevive) : nullptr;
}

}  // namespace

namespace ReviveTokens {

int Count() {
    // Kept across calls so repeated reads of the same damaged text log one error; a successful
    // read rearms it.
    static bool reported = false;
    StorageData* entry = Entry();
    if (!entry) return 0;
    try {
        const int n = StringExtensions::ToInt(entry->Read());
        reported = false;
        return n;
    } catch (const std::exception& e) {
        // Stays 0 if the default text cannot be parsed either.
        int fallback = 0;
        try {
            fallback = StringExtensions::ToInt(entry->defaultValue);
        } catch (const std::exception&) {
        }
        if (!reported)
            eng::Log::Errorf("Revive: the stored free revives cannot be read ({}); counting {} and leaving it as it is",
                             e.what(), fallback);
        reported = true;
        return fallback;
    }
}

void Store(int count) {
    StorageData* entry = Entry();
    // ReviveHit stores before it sets Revive, so throwing here prevents an unpaid revive.
    if (!entry) throw std::runtime_error("Revive: there is no stored entry for the free revives (FreeRevive)");
    entry->Write(count);
}

}  // namespace ReviveTokens
