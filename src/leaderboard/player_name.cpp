/*
 * Decides which texts count as a player name. Check is the gate: it refuses malformed UTF-8, trims
 * by code point, tests for control characters and length, then cuts the name from the original
 * bytes. Stored passes the saved entry through the same gate, so typed and saved names obey one
 * rule.
 */
#include "leaderboard/player_name.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/core/utf8.h"
#include "persistence/storage_service.h"

namespace PlayerName {

namespace {

bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }
// Blanks trimmed from the ends: ASCII space and tab, no-break and ideographic spaces.
bool IsBlank(char32_t cp) { return cp == ' ' || cp == '\t' || cp == 0xA0 || cp == 0x3000; }

}  // namespace

size_t CodePoints(std::string_view text) {
    // Malformed text yields the largest size, so it cannot pass for a short name.
    std::optional<std::u32string> cps = eng::DecodeUtf8Strict(text);
    return cps ? cps->size() : std::numeric_limits<size_t>::max();
}

bool HasControlCharacters(std::string_view text) {
    for (char32_t cp : eng::DecodeUtf8(text))
        if (IsControl(cp)) return true;
    return false;
}

std::optional<std::string> Check(std::string_view entered, std::string* whyNot) {
    auto refuse = [&](const char* why) -> std::optional<std::string> {
        if (whyNot) *whyNot = why;
        return std::nullopt;
    };
    // A name is stored as typed: a malformed sequence is refused, never replaced.
    if (!eng::IsValidUtf8(entered)) return refuse("That name cannot be read. Please type it again.");
    const std::vector<eng::Utf8Char> cps = eng::DecodeUtf8Chars(entered);
    // Trimmed on code points, then cut out of the original bytes.
    size_t first = 0, last = cps.size();
    while (first < last && IsBlank(cps[first].codePoint)) ++first;
    while (last > first && IsBlank(cps[last - 1].codePoint)) --last;
    // Text made only of blanks ends here, which also keeps cps[last - 1] below in range.
    if (first == last) return refuse("Please enter a name.");
    // A tab at either end is already trimmed; one inside the name is refused here.
    for (size_t i = first; i < last; ++i)
        if (IsControl(cps[i].codePoint)) return refuse("A name cannot hold line breaks or other control characters.");
    if (last - first > kMaxLength) return refuse("That name is too long: at most 16 characters.");
    // For " Zoë " the first kept offset is 1 and ë has offset 3 and length 2, so begin is 1, end
    // is 5 and four bytes are kept.
    const size_t begin = cps[first].offset, end = cps[last - 1].offset + cps[last - 1].length;
    return std::string(entered.substr(begin, end - begin));
}

std::optional<std::string> Stored() {
    StorageService* s = StorageService::Instance();
    StorageData* entry = s ? s->GetData(StorageCommonKeyType::Name) : nullptr;
    if (!entry) return std::nullopt;
    const std::string text = entry->Read();
    // The entry's default counts as nothing stored and is not reported.
    if (text.empty() || text == entry->defaultValue) return std::nullopt;
    std::string whyNot;
    std::optional<std::string> name = Check(text, &whyNot);
    if (!name) entry->Report("is damaged (" + whyNot + "); it counts as no name until one is entered");
    return name;
}

}  // namespace PlayerName
