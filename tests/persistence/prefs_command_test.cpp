// `tarnwick prefs` through the real executable on a real data folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/storage/sqlite_preference_store.h"
#include "support/run_tarnwick.h"
#include "support/temp_dir.h"

namespace {

using Result = testing_support::RunResult;

class Prefs : public ::testing::Test {
protected:
    Result Run(const std::string& args) {
        return testing_support::RunTarnwick("--quiet --data-dir " + dir.path() + " " + args);
    }
    testing_support::TempDir dir;
};

TEST_F(Prefs, ListGetSetResetThroughTheEntries) {
    ASSERT_EQ(Run("--headless --frames 1").rc, 0);  // a first launch writes the defaults
    Result list = Run("prefs list");
    ASSERT_EQ(list.rc, 0) << list.out;
    EXPECT_NE(list.out.find("CK_CK = 0\n"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("CK_SS = 1\n"), std::string::npos);
    EXPECT_NE(list.out.find("PS_EM = False\n"), std::string::npos);
    std::istringstream lines(list.out);
    int count = 0;
    for (std::string l; std::getline(lines, l);) ++count;
    EXPECT_EQ(count, 26);

    EXPECT_EQ(Run("prefs set --float CK_SS 0.33333333333").rc, 0);
    EXPECT_EQ(Run("prefs get CK_SS").out, "0.3333333\n");
    EXPECT_EQ(Run("prefs set --bool PS_EM true").rc, 0);
    EXPECT_EQ(Run("prefs get PS_EM").out, "True\n");
    EXPECT_EQ(Run("prefs set --int CK_CK 1500").rc, 0);
    EXPECT_EQ(Run("prefs get CK_CK").out, "1500\n");
    EXPECT_EQ(Run("prefs set CK_PN 'Ada Lovelace'").rc, 0);
    EXPECT_EQ(Run("prefs get CK_PN").out, "Ada Lovelace\n");

    Result bad = Run("prefs set --int CK_CK 12.5");
    EXPECT_EQ(bad.rc, 1);
    EXPECT_NE(bad.out.find("The input string is not a valid integer."), std::string::npos) << bad.out;
    EXPECT_EQ(Run("prefs get CK_CK").out, "1500\n");
    Result unknown = Run("prefs get CK_XX");
    EXPECT_EQ(unknown.rc, 1);
    EXPECT_NE(unknown.out.find("no stored entry has the key 'CK_XX'"), std::string::npos);

    EXPECT_EQ(Run("prefs reset CK_CK").rc, 0);
    EXPECT_EQ(Run("prefs get CK_CK").out, "0\n");
    EXPECT_EQ(Run("prefs get CK_SS").out, "0.3333333\n");
    EXPECT_EQ(Run("prefs reset").rc, 0);
    EXPECT_EQ(Run("prefs get CK_SS").out, "1\n");
    EXPECT_EQ(Run("prefs get CK_PN").out, "\n");

    // The gem balance is stored encrypted, the volume in the clear.
    Run("prefs set --int CK_CK 777");
    auto store = eng::SqlitePreferenceStore::Open(eng::SqlitePreferenceStore::PathIn(dir.path()));
    EXPECT_NE(store->GetString("CK_CK"), "777");
    EXPECT_FALSE(store->GetString("CK_CK").empty());
    EXPECT_EQ(store->GetString("CK_SS"), "1");
    // While the store is held (a running game), the command refuses with the fix.
    Result locked = Run("prefs list");
    EXPECT_EQ(locked.rc, 1);
    EXPECT_NE(locked.out.find("in use by another running copy of the game"), std::string::npos) << locked.out;
}

TEST_F(Prefs, TamperedValueIsReportedAndKept) {
    ASSERT_EQ(Run("--headless --frames 1").rc, 0);
    {
        auto store = eng::SqlitePreferenceStore::Open(eng::SqlitePreferenceStore::PathIn(dir.path()));
        store->SetString("CK_CK", "AAAAAAAAAAAAAAAAAAAAAA==");
    }
    Result get = Run("prefs get CK_CK");
    EXPECT_EQ(get.rc, 1);
    EXPECT_NE(get.out.find("'CK_CK' cannot be decrypted"), std::string::npos) << get.out;
    Result list = Run("prefs list");
    EXPECT_EQ(list.rc, 1);
    EXPECT_NE(list.out.find("CK_CK = <unreadable>"), std::string::npos);
    EXPECT_NE(list.out.find("CK_SC = 0"), std::string::npos);
    // The game still starts; the stored text is left for a fix.
    EXPECT_EQ(Run("--headless --frames 1").rc, 0);
    auto store = eng::SqlitePreferenceStore::Open(eng::SqlitePreferenceStore::PathIn(dir.path()));
    EXPECT_EQ(store->GetString("CK_CK"), "AAAAAAAAAAAAAAAAAAAAAA==");
}

TEST_F(Prefs, UnusableStoreStopsTheGameWithTheFix) {
    std::string path = eng::SqlitePreferenceStore::PathIn(dir.path());
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("not a database at all, only text that fills the header of a file", f);
    std::fclose(f);
    Result game = Run("--headless --frames 1");
    EXPECT_EQ(game.rc, 1);
    EXPECT_NE(game.out.find(path), std::string::npos) << game.out;
    EXPECT_NE(game.out.find("not a SQLite database"), std::string::npos) << game.out;
    EXPECT_EQ(game.out.find("Ran 1 frames"), std::string::npos);
}

TEST_F(Prefs, PassPhraseIsMadeOnceAndNeverReplacedUnderExistingProgress) {
    ASSERT_EQ(Run("--headless --frames 1").rc, 0);
    const std::string file = dir.path() + "/pass_phrase";
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    FILE* f = std::fopen(file.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buf[64] = {};
    ASSERT_NE(std::fgets(buf, sizeof buf, f), nullptr);
    std::fclose(f);
    std::string phrase(buf);
    ASSERT_EQ(phrase.size(), 30u);  // 29 letters and a newline
    for (size_t i = 0; i < 29; ++i) EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(phrase[i]))) << phrase;

    Run("prefs set --int CK_CK 42");
    std::remove(file.c_str());
    Result game = Run("--headless --frames 1");
    EXPECT_EQ(game.rc, 1);
    EXPECT_NE(game.out.find("pass phrase file '" + file + "'"), std::string::npos) << game.out;
    // The same pass phrase given as a setting reads the progress back.
    phrase.pop_back();
    EXPECT_EQ(Run("--set storage.pass_phrase=" + phrase + " prefs get CK_CK").out, "42\n");
}

}  // namespace
