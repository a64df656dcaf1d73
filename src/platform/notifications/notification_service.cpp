/*
 * Keeps a schedule of notifications, with its groups, channels and the player's permission, in
 * memory and in one JSON file. The constructor loads the file, and the methods that change the
 * state write the whole of it back through Save. Groups are registered before the channels that
 * name them, and channels before notifications are sent on them. SendNotification puts an entry in
 * pending_; PreUpdate picks out those that are due, moves repeats on to their next time and single
 * ones to shown_, saves, and passes copies to Show.
 */
#include "platform/notifications/notification_service.h"

#include <nlohmann/json.hpp>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/core/file_text.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/storage/owner_only_file.h"

namespace eng {

namespace {

constexpr const char* kTag = "<color=#FFB000>Notifications: </color>";

// These words are what the file stores, and PermissionFromName reads them back. An unknown word
// there counts as not determined, so the player can be asked again.
const char* PermissionName(NotificationPermission p) {
    switch (p) {
        case NotificationPermission::Granted: return "granted";
        case NotificationPermission::Denied: return "denied";
        case NotificationPermission::NotDetermined: break;
    }
    return "not_determined";
}

NotificationPermission PermissionFromName(const std::string& s) {
    if (s == "granted") return NotificationPermission::Granted;
    if (s == "denied") return NotificationPermission::Denied;
    return NotificationPermission::NotDetermined;
}

// A repeat interval is a positive span of at most a century: the repeat arithmetic
// divides by it and counts it in milliseconds.
constexpr int64_t kMaxRepeatSeconds = int64_t{100} * 366 * 86400;

// Used both for sent notifications and for those read from the file, so NextAfter gets no zero to
// divide by. The largest value, 3162240000 s, is still far inside int64_t when counted in
// milliseconds.
int64_t CheckedRepeat(int64_t seconds) {
    if (seconds <= 0 || seconds > kMaxRepeatSeconds)
        throw std::runtime_error("a repeat interval must be positive and at most a century, got " +
                                 std::to_string(seconds) + " s");
    return seconds;
}

DateTime ParseOrThrow(const std::string& text) {
    std::optional<DateTime> t = DateTime::Parse(text);
    if (!t) throw std::runtime_error("bad date '" + text + "'");
    return *t;
}

nlohmann::json ToJson(const ScheduledNotification& s) {
    const Notification& n = s.notification;
    nlohmann::json j = {{"id", s.id},
                        {"channel", s.channel},
                        {"title", n.title},
                        {"text", n.text},
                        {"smallIcon", n.smallIcon},
                        {"largeIcon", n.largeIcon},
                        {"fireTime", n.fireTime.ToString()},
                        {"nextFireTime", s.nextFireTime.ToString()}};
    // Without a repeat the key is written as null, which FromJson reads as no repeat.
    j["repeatSeconds"] = n.repeatSeconds ? nlohmann::json(*n.repeatSeconds) : nlohmann::json();
    return j;
}

// A whole number of the file in [lo, hi]. Anything else makes the file unreadable:
// a number turned into an int from out of its range would be undefined.
int64_t WholeNumber(const nlohmann::json& v, const char* what, int64_t lo, int64_t hi) {
    // A number written with a fraction or exponent, such as 5.0, is a float to the library and is
    // refused.
    const bool whole = v.is_number_integer();
    // Non-negative numbers are held as unsigned and compared that way: above 2^63-1 they would
    // turn negative as int64_t and slip under `hi`.
    const bool inRange = whole && (v.is_number_unsigned() ? v.get<uint64_t>() <= static_cast<uint64_t>(hi)
                                                          : v.get<int64_t>() >= lo && v.get<int64_t>() <= hi);
    if (!inRange)
        throw std::runtime_error(std::string(what) + " is not a whole number from " + std::to_string(lo) + " to " +
                                 std::to_string(hi));
    return v.get<int64_t>();
}

// Keys read with at() are required and throw when missing; those read with value() have a default.
// A throw here reaches Load, which then gives up the whole file and not just this entry.
ScheduledNotification FromJson(const nlohmann::json& j) {
    ScheduledNotification s;
    s.id = static_cast<int>(WholeNumber(j.at("id"), "id", INT32_MIN, INT32_MAX));
    s.channel = j.at("channel").get<std::string>();
    Notification& n = s.notification;
    n.title = j.at("title").get<std::string>();
    n.text = j.at("text").get<std::string>();
    n.smallIcon = j.value("smallIcon", "");
    n.largeIcon = j.value("largeIcon", "");
    n.fireTime = ParseOrThrow(j.at("fireTime").get<std::string>());
    // An entry without its own next time starts from its fire time.
    s.nextFireTime = ParseOrThrow(j.value("nextFireTime", j.at("fireTime").get<std::string>()));
    if (j.contains("repeatSeconds") && !j["repeatSeconds"].is_null()) n.repeatSeconds = CheckedRepeat(WholeNumber(j["repeatSeconds"], "repeatSeconds", INT64_MIN, INT64_MAX));
    return s;
}

// The first showing after `now`: fire time plus whole repeat intervals.
DateTime NextAfter(const DateTime& fire, int64_t repeatSeconds, const DateTime& now) {
    int64_t f = fire.ToUnixMilliseconds(), n = now.ToUnixMilliseconds(), step = repeatSeconds * 1000;
    if (f > n) return fire;
    // Whole intervals already passed, plus one, so the result is strictly after `now`. With fire
    // at 0 s and a repeat of 10 s, now = 25 s gives k = 3 and 30 s; now = 20 s also gives k = 3
    // and 30 s. Counting from the fire time keeps repeats on the original grid, however late a
    // frame comes.
    int64_t k = (n - f) / step + 1;
    return DateTime::FromUnixMilliseconds(f + k * step);
}

}  // namespace

std::string DesktopNotifications::DefaultFile() { return Settings::Global().DataDir() + "/notifications.json"; }

// The first call adds the system with the default file; later calls find that one.
DesktopNotifications& DesktopNotifications::Of(Engine& engine) {
    if (auto* s = engine.GetSystem<DesktopNotifications>()) return *s;
    return engine.AddSystem<DesktopNotifications>(DefaultFile());
}

DesktopNotifications::DesktopNotifications(std::string file) : file_(std::move(file)) { Load(); }

void DesktopNotifications::Load() {
    try {
        const std::optional<std::string> text = ReadFileText(file_, FileLimits::kDataFolder, "the notification schedule");
        // No text means no schedule to read: the members keep their initial values.
        if (!text) return;
        nlohmann::json j = nlohmann::json::parse(*text);
        for (auto& g : j.value("groups", nlohmann::json::array()))
            groups_.push_back({g.at("id").get<std::string>(), g.at("name").get<std::string>(), g.value("description", "")});
        for (auto& c : j.value("channels", nlohmann::json::array())) {
            NotificationChannel ch;
            ch.id = c.at("id").get<std::string>();
            ch.name = c.at("name").get<std::string>();
            ch.description = c.value("description", "");
            ch.group = c.value("group", "");
            // The range is checked before the cast, so a 7 in the file throws and does not become
            // an enum value without a name. A missing importance counts as 3.
            ch.importance = static_cast<NotificationImportance>(
                c.contains("importance") ? WholeNumber(c["importance"], "importance", 0, 4) : 3);
            channels_.push_back(ch);
        }
        for (auto& p : j.value("pending", nlohmann::json::array())) pending_.push_back(FromJson(p));
        for (auto& p : j.value("shown", nlohmann::json::array())) shown_.push_back(FromJson(p));
        permission_ = PermissionFromName(j.value("permission", ""));
        // The counter is stored so that ids go on after a restart and do not repeat those of
        // entries still in the lists.
        nextId_ = j.contains("nextId") ? static_cast<int>(WholeNumber(j["nextId"], "nextId", 1, INT32_MAX)) : 1;
    } catch (const std::exception& e) {
        // Set aside rather than lost: the player's permission answer is in there.
        std::string aside = file_ + ".unreadable";
        std::error_code ec;
        std::filesystem::rename(file_, aside, ec);
        Log::Warningf("{}the schedule file '{}' is unreadable ({}); moved to '{}', starting empty", kTag, file_, e.what(),
                      aside);
        // The error may come halfway through, with some lists already filled. Everything is reset
        // so that no partial schedule is used.
        groups_.clear();
        channels_.clear();
        pending_.clear();
        shown_.clear();
        permission_ = NotificationPermission::NotDetermined;
        nextId_ = 1;
    }
}

// Writes the complete state each time. Throws when the file cannot be written or replaced, so the
// public methods that save can throw after the change in memory is already made.
void DesktopNotifications::Save() const {
    // Without a file name the schedule lives in memory only.
    if (file_.empty()) return;
    nlohmann::json j;
    j["permission"] = PermissionName(permission_);
    j["nextId"] = nextId_;
    j["groups"] = nlohmann::json::array();
    for (auto& g : groups_) j["groups"].push_back({{"id", g.id}, {"name", g.name}, {"description", g.description}});
    j["channels"] = nlohmann::json::array();
    for (auto& c : channels_)
        j["channels"].push_back({{"id", c.id},
                                 {"name", c.name},
                                 {"description", c.description},
                                 {"group", c.group},
                                 {"importance", static_cast<int>(c.importance)}});
    j["pending"] = nlohmann::json::array();
    for (auto& p : pending_) j["pending"].push_back(ToJson(p));
    j["shown"] = nlohmann::json::array();
    for (auto& p : shown_) j["shown"].push_back(ToJson(p));

    std::filesystem::path path(file_);
    std::error_code ec;
    // The schedule says what the player was told and when: the player's alone (0600,
    // in a 0700 folder when it is made here).
    if (path.has_parent_path()) OwnerOnlyFile::CreateFolders(path.parent_path().string());
    // Written aside, then renamed over: a crash never leaves half a schedule.
    std::string tmp = file_ + ".tmp";
    {
        const int fd = OwnerOnlyFile::OpenForWriting(tmp);
        const std::string text = j.dump(2) + "\n";
        size_t done = 0;
        // write() may take fewer bytes than offered, so each round goes on from `done`. A call
        // interrupted by a signal is simply repeated.
        while (done < text.size()) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ::close(fd);
                throw std::runtime_error("cannot write the notification schedule '" + tmp + "'");
            }
            done += static_cast<size_t>(n);
        }
        ::close(fd);
    }
    // Reached only when the whole text was written; after a failed write the previous schedule is
    // still in place.
    std::filesystem::rename(tmp, file_, ec);
    if (ec) throw std::runtime_error("cannot replace the notification schedule '" + file_ + "': " + ec.message());
}

// A known id is replaced in place, so registering the same groups at each start makes no
// duplicates and keeps their order.
void DesktopNotifications::RegisterChannelGroup(const NotificationChannelGroup& group) {
    auto it = std::find_if(groups_.begin(), groups_.end(), [&](auto& g) { return g.id == group.id; });
    if (it != groups_.end()) *it = group;
    else groups_.push_back(group);
    Save();
}

void DesktopNotifications::RegisterChannel(const NotificationChannel& channel) {
    // An empty group means the channel belongs to none. The check comes before any change, so a
    // refused channel leaves the list as it was. Replacing by id works as for groups.
    if (!channel.group.empty() &&
        std::none_of(groups_.begin(), groups_.end(), [&](auto& g) { return g.id == channel.group; }))
        throw std::runtime_error("notification channel '" + channel.id + "' names the unknown group '" + channel.group +
                                 "'; register the group first");
    auto it = std::find_if(channels_.begin(), channels_.end(), [&](auto& c) { return c.id == channel.id; });
    if (it != channels_.end()) *it = channel;
    else channels_.push_back(channel);
    Save();
}

// Clears the record of shown notifications along with the pending ones. Channels, groups,
// permission and the id counter stay, so ids given out before are not used again.
void DesktopNotifications::CancelAllNotifications() {
    pending_.clear();
    shown_.clear();
    Save();
}

// Both checks come before an id is taken, so a refused notification changes nothing. A single
// notification whose fire time has passed keeps that time and is due at the next PreUpdate.
// Permission is not asked for here; a denial takes effect when the entry falls due.
int DesktopNotifications::SendNotification(const Notification& n, const std::string& channelId) {
    if (std::none_of(channels_.begin(), channels_.end(), [&](auto& c) { return c.id == channelId; }))
        throw std::runtime_error("notification sent on the unknown channel '" + channelId + "'; register it first");
    if (n.repeatSeconds) CheckedRepeat(*n.repeatSeconds);
    ScheduledNotification s;
    s.id = nextId_++;
    s.channel = channelId;
    s.notification = n;
    // A repeating notification sent after its fire time first shows at its next repeat.
    s.nextFireTime = n.repeatSeconds ? NextAfter(n.fireTime, *n.repeatSeconds, Clock::LocalNow()) : n.fireTime;
    pending_.push_back(s);
    Save();
    return s.id;
}

// `done` may be empty. A stored answer is given at once without a prompt. When there is no prompt
// to ask with, or a question is still open, the caller gets false, but nothing is recorded and a
// later request can still ask.
void DesktopNotifications::RequestPermission(std::function<void(bool granted)> done) {
    if (permission_ != NotificationPermission::NotDetermined) {
        if (done) done(permission_ == NotificationPermission::Granted);
        return;
    }
    if (!permissionPrompt || asking_) {
        if (done) done(false);
        return;
    }
    // Set before the prompt is called, because the prompt may answer at once from inside the call;
    // set afterwards, it would stay true and block later questions.
    asking_ = true;
    // Shared through a pointer because std::function may be copied, and all copies must see the
    // same flag.
    auto answered = std::make_shared<bool>(false);
    // The callback keeps `this`, so this object must still exist when a late answer comes.
    permissionPrompt([this, done, answered](NotificationPermission answer) {
        if (*answered) return;  // one answer per question
        *answered = true;
        asking_ = false;
        // A question closed without a decision is not stored, so it can be put again; `done` then
        // gets false.
        if (answer != NotificationPermission::NotDetermined) {
            permission_ = answer;
            Save();
        }
        // Called last, when the answer is stored and asking_ is cleared, so `done` may use this
        // object again.
        if (done) done(answer == NotificationPermission::Granted);
    });
}

void DesktopNotifications::PreUpdate() {
    if (popups_.running() > 0) popups_.Reap();
    if (pending_.empty()) return;
    // One reading of the clock serves the whole pass, so all entries are judged against the same
    // moment.
    DateTime now = Clock::LocalNow();
    const bool denied = permission_ == NotificationPermission::Denied;
    std::vector<ScheduledNotification> due;
    bool changed = false;
    // The index moves on only past entries that stay; after an erase the next entry already sits
    // at `i`.
    for (size_t i = 0; i < pending_.size();) {
        ScheduledNotification& s = pending_[i];
        if (s.nextFireTime > now) {
            ++i;
            continue;
        }
        // Copied before the entry changes, so what is shown still carries the time it was due. The
        // copies also let a handler called from Show send or cancel notifications, which changes
        // pending_.
        due.push_back(s);
        changed = true;
        // For a daily repeat from Monday 09:00 and a game next run on Thursday 10:00, one
        // notification is shown and the next is set for Friday 09:00.
        if (s.notification.repeatSeconds) {
            // Once, however many repeats were missed.
            s.nextFireTime = NextAfter(s.notification.fireTime, *s.notification.repeatSeconds, now);
            ++i;
        } else {
            // `s` refers into pending_, so it is copied out before the erase. Repeating entries
            // never enter shown_, and a single one that falls due while denied is dropped without
            // a record.
            if (!denied) shown_.push_back(s);
            pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // Saved before anything is shown: if the game ends during a handler, the same notifications do
    // not come up again at the next start.
    if (changed) Save();
    // The schedule runs on as the platform's does; the player said no to seeing it.
    if (denied) {
        for (auto& s : due) Log::Infof("{}'{}' is not shown: notifications are denied", kTag, s.notification.title);
        return;
    }
    for (auto& s : due) Show(s);
}

// The log line comes first, so there is a trace even when no pop-up can appear. Handlers in the
// game run before the desktop pop-up is started.
void DesktopNotifications::Show(const ScheduledNotification& s) {
    Log::Infof("{}{} — {}", kTag, s.notification.title, s.notification.text);
    onNotificationShown.Invoke(s);
    popups_.Show(s.notification.title, s.notification.text);
}

std::string DesktopNotifications::DescribeFile(const std::string& file) {
    // Tested first so that a missing file gets its own message and is not listed as an empty
    // schedule.
    std::ifstream probe(file);
    if (!probe) return "No notification schedule at " + file + "\n";
    probe.close();
    // Loads through the normal constructor, so an unreadable file is moved aside here too and then
    // described as empty.
    DesktopNotifications d(file);
    std::ostringstream out;
    out << "Schedule: " << d.file() << "\n";
    out << "Permission: " << PermissionName(d.permission()) << "\n";
    for (auto& g : d.groups()) out << "Group " << g.id << " \"" << g.name << "\"\n";
    for (auto& c : d.channels())
        out << "Channel " << c.id << " \"" << c.name << "\" (" << c.description << ") group " << c.group
            << " importance " << static_cast<int>(c.importance) << "\n";
    std::vector<ScheduledNotification> p = d.pending();
    // Sorts a copy by next showing; entries with the same time keep the order in which they were
    // sent.
    std::stable_sort(p.begin(), p.end(), [](auto& a, auto& b) { return a.nextFireTime < b.nextFireTime; });
    out << p.size() << " pending:\n";
    for (auto& s : p) {
        out << "  " << s.nextFireTime.ToString() << "  " << s.notification.title << " — " << s.notification.text;
        // Divided as a floating-point number so that part days show: 129600 s prints as 1.5 days.
        if (s.notification.repeatSeconds) out << "  (every " << *s.notification.repeatSeconds / 86400.0 << " days from " << s.notification.fireTime.ToString() << ")";
        out << "\n";
    }
    return out.str();
}

}  // namespace eng
