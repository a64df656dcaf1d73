#pragma once
// The stored date of a daily reward's last grant (the daily gems, the wheel's free
// spin), read the one safe way: a date that is damaged or gone cannot show that
// today's reward is still open, so it counts as given today.
#include <exception>
#include <functional>
#include <string_view>

#include "platform/core/date_time.h"

class StorageData;

namespace DailyDate {

// True when the reward is due at `now`: `entry` holds the empty text (never given) or
// a date before `now`'s day. A damaged or missing date gives false: it is reported
// once as "<what is wrong>; <consequence>" and set to `now`, so the reward comes back
// tomorrow. A failed write of that date goes to `onMendFailed`, or throws without one.
// A stored text that fails to decrypt throws (StorageError) and stays stored.
bool IsDue(StorageData& entry, const eng::DateTime& now, std::string_view consequence,
           const std::function<void(const std::exception&)>& onMendFailed = {});

}  // namespace DailyDate
