/*
 * Decides whether a once-a-day reward is open: the entry is checked for a problem first, then its
 * text is parsed, and only a sound date reaches the comparison of days.
 */
#include "persistence/daily_date.h"

#include <optional>
#include <string>

#include "persistence/storage_data.h"

namespace DailyDate {

bool IsDue(StorageData& entry, const eng::DateTime& now, std::string_view consequence,
           const std::function<void(const std::exception&)>& onMendFailed) {
    std::optional<std::string> problem = entry.Problem();
    std::optional<eng::DateTime> last;
    if (!problem) {
        const std::string text = entry.Read();
        if (text.empty()) return true;  // never given
        last = eng::DateTime::Parse(text);
        if (!last) problem = "is damaged (not a date)";
    }
    if (problem) {
        // Deleting or garbling the date must not give the reward again.
        entry.Report(*problem + "; " + std::string(consequence));
        try {
            entry.Write(now.ToString());
        } catch (const std::exception& e) {
            if (!onMendFailed) throw;
            onMendFailed(e);
        }
        return false;
    }
    // Calendar days are compared, not elapsed hours: a grant at 23:59 is due again at 00:01. A
    // clock set back before the stored day gives false.
    return now.Date() > last->Date();
}

}  // namespace DailyDate
