// The files of the player's progress are the player's alone whatever the umask:
// the data folders the game makes are 0700 (folders that exist keep their mode),
// the notification schedule is 0600 also where an older one was not, and its
// temporary file is never written through a planted link.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "persistence/storage_setup.h"
#include "platform/notifications/notification_service.h"
#include "platform/storage/owner_only_file.h"
#include "support/temp_dir.h"

namespace {

unsigned Mode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

class PrivateFiles : public ::testing::Test {
protected:
    PrivateFiles() : oldMask(::umask(022)) { std::filesystem::permissions(dir.path(), std::filesystem::perms(0755)); }
    ~PrivateFiles() override { ::umask(oldMask); }
    testing_support::TempDir dir;
    mode_t oldMask;
};

TEST_F(PrivateFiles, TheDataFoldersTheGameMakesAreTheOwnersAlone) {
    const std::string data = dir.path() + "/new/data";
    StorageSetup::OpenForGame(data);
    EXPECT_EQ(Mode(dir.path() + "/new"), 0700u);
    EXPECT_EQ(Mode(data), 0700u);
    EXPECT_EQ(Mode(dir.path()), 0755u) << "a folder that was there keeps its mode";
    // A file where a folder is wanted is named.
    std::ofstream(dir.path() + "/file") << "x";
    EXPECT_THROW(
        try { StorageSetup::OpenForGame(dir.path() + "/file/data"); } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(dir.path() + "/file"), std::string::npos) << e.what();
            throw;
        },
        std::runtime_error);
}

TEST_F(PrivateFiles, TheNotificationScheduleIsWrittenPrivately) {
    // A schedule of an older version, readable by all, becomes private at its next save.
    const std::string old = dir.path() + "/notifications.json";
    std::ofstream(old) << "{}";
    std::filesystem::permissions(old, std::filesystem::perms(0644));
    eng::DesktopNotifications(old).RegisterChannelGroup({"g", "Game", ""});
    EXPECT_EQ(Mode(old), 0600u);

    // A new one in a folder made for it.
    const std::string fresh = dir.path() + "/made/notifications.json";
    eng::DesktopNotifications(fresh).RegisterChannelGroup({"g", "Game", ""});
    EXPECT_EQ(Mode(fresh), 0600u);
    EXPECT_EQ(Mode(dir.path() + "/made"), 0700u);

    // A link planted where the temporary file goes is refused, its target untouched.
    const std::string victim = dir.path() + "/victim";
    std::ofstream(victim) << "keep";
    std::filesystem::create_symlink(victim, fresh + ".tmp");
    EXPECT_THROW(eng::DesktopNotifications(fresh).RegisterChannelGroup({"h", "Other", ""}), std::runtime_error);
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
}

}  // namespace
