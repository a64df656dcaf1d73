#include "leaderboard/player_name.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "persistence/storage_service.h"

namespace PlayerName {

namespace {

// Decodes UTF-8; false on a malformed sequence (overlong forms, surrogates included).
bool Decode(std::string_view s, std::vector<uint32_t>& out) {
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        int extra = 0;
        uint32_t cp = 0;
        if (b < 0x80) cp = b;
        else if ((b & 0xE0) == 0xC0) { extra = 1; cp = b & 0x1F; }
        else if ((b & 0xF0) == 0xE0) { extra = 2; cp = b & 0x0F; }
        else if ((b & 0xF8) == 0xF0) { extra = 3; cp = b & 0x07; }
        else return false;
        if (extra > 0 && i + static_cast<size_t>(extra) >= s.size()) return false;  // cut short
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

bool IsControl(uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }
// Blanks trimmed from the ends: ASCII space and tab, no-break and ideographic spaces.
bool IsBlank(uint32_t cp) { return cp == ' ' || cp == '\t' || cp == 0xA0 || cp == 0x3000; }

}  // namespace

size_t CodePoints(std::string_view text) {
    std::vector<uint32_t> cps;
    return Decode(text, cps) ? cps.size() : std::numeric_limits<size_t>::max();
}

bool HasControlCharacters(std::string_view text) {
    std::vector<uint32_t> cps;
    Decode(text, cps);
    for (uint32_t cp : cps)
        if (IsControl(cp)) return true;
    return false;
}

std::optional<std::string> Check(std::string_view entered, std::string* whyNot) {
    auto refuse = [&](const char* why) -> std::optional<std::string> {
        if (whyNot) *whyNot = why;
        return std::nullopt;
    };
    std::vector<uint32_t> cps;
    if (!Decode(entered, cps)) return refuse("That name cannot be read. Please type it again.");
    // Trimmed on code points, then cut out of the original bytes.
    size_t first = 0, last = cps.size();
    while (first < last && IsBlank(cps[first])) ++first;
    while (last > first && IsBlank(cps[last - 1])) --last;
    if (first == last) return refuse("Please enter a name.");
    for (size_t i = first; i < last; ++i)
        if (IsControl(cps[i])) return refuse("A name cannot hold line breaks or other control characters.");
    if (last - first > kMaxLength) return refuse("That name is too long: at most 16 characters.");
    size_t begin = 0, end = 0, index = 0;
    for (size_t i = 0; i < entered.size(); ++index) {
        const auto b = static_cast<unsigned char>(entered[i]);
        const size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
        if (index == first) begin = i;
        i += len;
        if (index + 1 == last) end = i;
    }
    return std::string(entered.substr(begin, end - begin));
}

std::optional<std::string> Stored() {
    StorageService* s = StorageService::Instance();
    StorageData* entry = s ? s->GetData(StorageCommonKeyType::Name) : nullptr;
    if (!entry) return std::nullopt;
    const std::string text = entry->Read();
    if (text.empty() || text == entry->defaultValue) return std::nullopt;
    std::string whyNot;
    std::optional<std::string> name = Check(text, &whyNot);
    if (!name) entry->Report("is damaged (" + whyNot + "); it counts as no name until one is entered");
    return name;
}

}  // namespace PlayerName
