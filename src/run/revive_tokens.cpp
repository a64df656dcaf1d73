/*
 * Reads and writes the FreeRevive counter through StoredCounter, and gives the offer a number even
 * when the stored text is damaged.
 */
#include "run/revive_tokens.h"

#include <exception>
#include <string>

#include "persistence/storage_data.h"
#include "persistence/stored_counter.h"
#include "persistence/string_extensions.h"

namespace ReviveTokens {

int Count() {
    StoredCounter tokens(StorageCommonKeyType::FreeRevive);
    if (!tokens.Entry()) return 0;
    // Stays 0 if the entry's default cannot be parsed either, which sends the offer to the ad.
    int fallback = 0;
    try {
        fallback = Vantorel::CommonTools::StringExtensions::ToInt(tokens.Entry()->defaultValue);
    } catch (const std::exception&) {
    }
    return tokens.ReadOrReport("Revive", "counting " + std::to_string(fallback) + " and leaving it as it is")
        .value_or(fallback);
}

void Store(int count) { StoredCounter(StorageCommonKeyType::FreeRevive).Write(count); }

}  // namespace ReviveTokens
