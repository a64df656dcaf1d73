// `tarnwick prefs` through the real executable on a real data folder.
#include "build_paths.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

#include "persistence/storage_service.h"
#include "persistence/storage_setup.h"
#include "platform/core/settings.h"
#include "platform/storage/sqlite_preference_store.h"
#include "support/run_tarnwick.h"
#include "support/temp_dir.h"

namespace {

using Result = testing_support::RunResult;

// Each test gets a fresh fixture and so its own data folder; the runs inside one test share that
// folder, which is how a later run sees what an earlier one stored.
class Prefs : public ::testing::Test {
protected:
    // `prefix` goes in front of the executable on the command line: a test passes an environment
    // assignment or a wrapper such as setpriv there. `args` follows the data folder, so it may
    // begin with more options before the command itself.
    Result Run(const std::string& args, const std::string& prefix = "") {
        return testing_support::RunTarnwick("--quiet --data-dir " + dir.path() + " " + args, prefix);
    }
    std::string StorePath() const { return eng::SqlitePreferenceStore::PathIn(dir.path()); }
    // Every stored key with its raw (possibly encrypted) text.
    std::map<std::string, std::string> Snapshot() const {
        // An open store keeps the executable out of the folder, so this one lives only until the
        // function returns. Call it between runs, never while another store object is open on the
        // same folder.
        auto store = eng::SqlitePreferenceStore::Open(StorePath());
        std::map<std::string, std::string> out;
        // Asking for the text with the unlikely default "\x01" tells the row types apart: getting
        // the default back from a key that exists means the row holds no text, so it is read as an
        // integer instead. Without this, a changed integer row could look the same in two
        // snapshots.
        for (const std::string& k : store->Keys())
            out[k] = store->HasKey(k) && store->GetString(k, "\x01") == "\x01" ? std::to_string(store->GetInt(k))
                                                                             : store->GetString(k);
        return out;
    }
    testing_support::TempDir dir;
};

// Two runs of the executable at the same moment.
std::pair<Result, Result> RunTogether(const std::string& a, const std::string& b) {
    // The two command lines go out as they are. Unlike Run, nothing adds the data folder here, so
    // the caller must put --data-dir in both; the results come back in argument order.
    std::vector<Result> both = testing_support::RunTarnwickTogether({a, b});
    return {both[0], both[1]};
}

// The edit creates the store before any launch, so the launch must fill in defaults around a value
// that is already there.
TEST_F(Prefs, EditsBeforeTheFirstLaunchAreKeptByIt) {
    Result set = Run("prefs set --int CK_CK 500");
    ASSERT_EQ(set.rc, 0) << set.out;
    ASSERT_EQ(Run("--headless --frames 1").rc, 0);
    EXPECT_EQ(Run("prefs get CK_CK").out, "500\n") << "the first launch kept the edit";
    EXPECT_EQ(Run("prefs get CK_SS").out, "1\n") << "and wrote the other defaults";

    // A never-launched folder lists its defaults, nothing unreadable.
    testing_support::TempDir fresh;
    // With no store at all the list shows the default, CK_RA = 0. Further down, a store that
    // exists but lacks the row shows <absent>, so the two states stay distinguishable.
    Result list = testing_support::RunTarnwick("--quiet --data-dir " + fresh.path() + " prefs list");
    EXPECT_EQ(list.rc, 0) << list.out;
    EXPECT_EQ(list.out.find("unreadable"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("CK_RA = 0\n"), std::string::npos) << list.out;

    // An entry the store never got (added to the data file after the first launch).
    eng::SqlitePreferenceStore::Open(StorePath())->DeleteKey("CK_RA");
    // The store opened for the deletion was a temporary, closed at the end of its statement; a
    // named variable would still hold the store and this run would be refused.
    list = Run("prefs list");
    EXPECT_EQ(list.rc, 0) << list.out;
    EXPECT_NE(list.out.find("CK_RA = <absent>\n"), std::string::npos) << list.out;
    Result get = Run("prefs get CK_RA");
    EXPECT_EQ(get.rc, 0);
    // An absent value is no error to `get`: it prints an empty line and exits with 0.
    EXPECT_EQ(get.out, "\n");
}

TEST_F(Prefs, AWrongOrMalformedPassPhraseIsRefusedAndNothingIsWritten) {
    ASSERT_EQ(Run("--headless --frames 1").rc, 0);
    ASSERT_EQ(Run("prefs set --int CK_CK 42").rc, 0);
    // The snapshot compares raw stored text, so it also notices a value that was encrypted anew to
    // different text while still reading as 42.
    const auto before = Snapshot();
    // The stale phrase has 29 letters like a real one, so it passes the format check and must be
    // caught by comparing it with the store.
    const std::string stale = "TARNWICK_STORAGE_PASS_PHRASE=StaleStalePhraseFromLastYearX";
    // A write, a read and a game start: each has to check the phrase before it does its own work.
    for (const char* args : {"prefs set --int CK_CK 7", "prefs list", "--headless --frames 1"}) {
        Result r = Run(args, stale);
        EXPECT_EQ(r.rc, 1) << args << ": " << r.out;
        EXPECT_NE(r.out.find("does not match"), std::string::npos) << args << ": " << r.out;
        EXPECT_NE(r.out.find("storage.pass_phrase"), std::string::npos) << args << ": " << r.out;
        EXPECT_EQ(r.out.find("Ran 1 frames"), std::string::npos) << args;
    }
    EXPECT_EQ(Snapshot(), before);

    // Seven characters, one of them a digit, fail the format check, so the message differs from
    // the mismatch above.
    Result malformed = Run("--set storage.pass_phrase=hunter2 prefs list");
    EXPECT_EQ(malformed.rc, 1);
    EXPECT_NE(malformed.out.find("must be 29 ASCII letters"), std::string::npos) << malformed.out;
    EXPECT_EQ(malformed.out.find("hunter2"), std::string::npos) << "the phrase is never shown";
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Run("prefs get CK_CK").out, "42\n");
}

// A store written before it kept a check value: the phrase must read its values first.
TEST(PassPhraseCheck, AStoreWithoutACheckValueTakesOnlyAPhraseThatReadsIt) {
    testing_support::TempDir dir;
    const std::string right = "QuietRiverUnderPaleMoonlightX", wrong = "StaleStalePhraseFromLastYearX";
    auto store = eng::SqlitePreferenceStore::Open(eng::SqlitePreferenceStore::PathIn(dir.path()));
    std::vector<StorageData> entries = StorageService::LoadData(StorageService::DefaultDataFile());
    for (StorageData& d : entries)
        if (d.isEncrypted) {
            // Loaded entries need the phrase set before they can encrypt; here it stands in for
            // the phrase of an earlier launch.
            d.Encryption.SecretKey = right;
            store->SetString(d.Key(), d.Encryption.Encrypt("3"));
        }
    // CK_CK is an encrypted entry, and this text is no ciphertext. The right phrase must still be
    // accepted below, so one unreadable value may not count as proof of a wrong phrase.
    store->SetString("CK_CK", "damaged, as one value may be");
    EXPECT_THROW(StorageSetup::VerifyPassPhrase(*store, wrong, "the test"), std::runtime_error);
    EXPECT_FALSE(store->GetMeta("pass_phrase_check")) << "nothing written for a refused phrase";
    // The first accepted phrase leaves a check value behind, so the second attempt with the wrong
    // phrase is tested against a store in a different state from the first.
    StorageSetup::VerifyPassPhrase(*store, right, "the test");
    ASSERT_TRUE(store->GetMeta("pass_phrase_check"));
    EXPECT_EQ(store->GetMeta("pass_phrase_check")->find(right), std::string::npos);
    try {
        StorageSetup::VerifyPassPhrase(*store, wrong, "the test");
        // Reached only when nothing was thrown. ADD_FAILURE records the failure without throwing,
        // so the catch below cannot swallow it.
        ADD_FAILURE() << "the wrong phrase was taken";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("does not match"), std::string::npos) << e.what();
    }
    // The refusal must leave the stored values and the check value in place.
    EXPECT_TRUE(store->Keys().size() >= 2u && store->GetMeta("pass_phrase_check"));
}

struct KindCase {
    const char* name;
    const char* args;
    // Repeats the key buried in `args`, so the test can read the entry before and after without
    // parsing the command.
    const char* key;
    const char* stored;  // the value afterwards; nullptr: refused, unchanged
};

// GoogleTest finds this by argument lookup; without it a failing case would be printed as the raw
// bytes of its pointers.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

// Prefs already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PrefsKinds : public Prefs, public testing::WithParamInterface<KindCase> {};

TEST_P(PrefsKinds, AValueMustParseAsTheEntrysKind) {
    const KindCase& c = GetParam();
    ASSERT_EQ(Run("--headless --frames 1").rc, 0);
    // Read after the first launch, so the entry holds its default and a refused edit has a
    // definite value to be compared with.
    const std::string old = Run(std::string("prefs get ") + c.key).out;
    Result r = Run(std::string("prefs set ") + c.args);
    const std::string now = Run(std::string("prefs get ") + c.key).out;
    if (c.stored) {
        EXPECT_EQ(r.rc, 0) << r.out;
        EXPECT_EQ(now, std::string(c.stored) + "\n");
        return;
    }
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.out.find(std::string(c.key) + " was not changed"), std::string::npos) << r.out;
    EXPECT_EQ(now, old);
    EXPECT_EQ(Run("--headless --frames 1").rc, 0) << "the next launch reads it";
}

// The option decides how the typed text is parsed, the entry's kind whether the result is taken.
// `--int CK_SS 2` passes because 2 also reads as a float, while `--bool CK_LN true` is refused by
// an integer entry. Without an option the text is kept as typed: `PS_EM true` reads back as
// "true", where `--bool` would give "True". The names become test names, so they must be unique
// and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrefsKinds,
    testing::Values(KindCase{"TextIntoAnInt", "CK_SC abc", "CK_SC", nullptr},
                    KindCase{"TextIntoAFloat", "CK_SS loud", "CK_SS", nullptr},
                    KindCase{"BoolIntoAnInt", "--bool CK_LN true", "CK_LN", nullptr},
                    KindCase{"IntIntoAFloat", "--int CK_SS 2", "CK_SS", "2"},
                    KindCase{"TextThatIsABool", "PS_EM true", "PS_EM", "true"},
                    KindCase{"AnyTextIntoAText", "--int CK_PN 12", "CK_PN", "12"}),
    [](const testing::TestParamInfo<KindCase>& i) { return std::string(i.param.name); });

TEST_F(Prefs, AnEmptyStoreFileBesideAPassPhraseIsDamagedAndKept) {
    ASSERT_EQ(Run("--headless --frames 1").rc, 0);
    // SQLite accepts a zero-byte file as a new, empty database, so opening it would succeed and
    // the loss would go unnoticed unless the program looks for this case itself.
    std::filesystem::resize_file(StorePath(), 0);
    for (const char* args : {"prefs list", "--headless --frames 1"}) {
        Result r = Run(args);
        EXPECT_EQ(r.rc, 1) << args << ": " << r.out;
        EXPECT_NE(r.out.find("is damaged"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(StorePath()), std::string::npos) << r.out;
    }
    EXPECT_EQ(std::filesystem::file_size(StorePath()), 0u) << "nothing was written over it";
}

// The pass phrase file is made with the store: without the store beside it, progress
// was lost, and a new store over it would hide that.
TEST_F(Prefs, AMissingStoreBesideAPassPhraseIsRefusedAndNotMadeAgain) {
    ASSERT_EQ(Run("--headless --frames 1").rc, 0);
    std::filesystem::remove(StorePath());
    for (const char* args : {"prefs list", "--headless --frames 1"}) {
        Result r = Run(args);
        EXPECT_EQ(r.rc, 1) << args << ": " << r.out;
        EXPECT_NE(r.out.find("is missing"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(StorePath()), std::string::npos) << r.out;
        // Checked after each command: a store made by `prefs list` would hand the game start an
        // existing file and hide the case being tested.
        EXPECT_FALSE(std::filesystem::exists(StorePath())) << args;
    }
}

// A first launch stopped before its pass phrase was written leaves an empty file and
// a store without values: nothing was ever kept, so the next start is a first launch.
TEST_F(Prefs, AnEmptyPassPhraseBesideNoProgressIsANewStart) {
    const std::string file = dir.path() + "/pass_phrase";
    for (bool withStore : {false, true}) {
        // The second pass begins in the folder the first one filled, so both files go before the
        // case is set up again.
        std::filesystem::remove(StorePath());
        std::filesystem::remove(file);
        if (withStore) eng::SqlitePreferenceStore::Open(StorePath());  // its tables, no values
        // Opening for output creates the file and closing it at once leaves it empty.
        std::ofstream(file).close();
        Result r = Run("--headless --frames 1");
        ASSERT_EQ(r.rc, 0) << "store " << withStore << ": " << r.out;
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(std::filesystem::file_size(file), 30u) << "29 letters and a newline";
        EXPECT_EQ(Run("prefs get CK_CK").out, "0\n");
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    }
    // With progress in the store, an empty pass phrase is still refused.
    Run("prefs set --int CK_SC 5");
    std::ofstream(file, std::ios::trunc).close();
    // The same empty file that meant a new start above must now stop the game, since a new phrase
    // could not read the values encrypted under the old one.
    Result r = Run("--headless --frames 1");
    EXPECT_EQ(r.rc, 1) << r.out;
    EXPECT_NE(r.out.find("is empty"), std::string::npos) << r.out;
}

TEST_F(Prefs, TwoEditsAtTheSameMomentBothLand) {
    ASSERT_EQ(Run("--headless --frames 1").rc, 0);
    // A whole command line, because RunTogether does not add the data folder.
    const std::string base = "--quiet --data-dir " + dir.path() + " prefs set --int ";
    for (int i = 1; i <= 12; ++i) {
        // The commands edit different keys, so neither has a reason to undo the other. The value
        // changes each round, which exposes a lost edit: in round 5 it would still read 4. Both
        // must exit with 0, so meeting the other command at the store may not end in a refusal.
        auto [a, b] = RunTogether(base + "CK_SC " + std::to_string(i), base + "PS_CW " + std::to_string(i));
        ASSERT_EQ(a.rc, 0) << "trial " << i << ": " << a.out;
        ASSERT_EQ(b.rc, 0) << "trial " << i << ": " << b.out;
        EXPECT_EQ(Run("prefs get CK_SC").out, std::to_string(i) + "\n");
        EXPECT_EQ(Run("prefs get PS_CW").out, std::to_string(i) + "\n");
    }
}

TEST_F(Prefs, AReadOnlyStoreNamesTheRealCause) {
    ASSERT_EQ(Run("--headless --frames 1").rc, 0);
    ASSERT_EQ(::chmod(StorePath().c_str(), 0400), 0);
    // Root writes anything; without that capability root is held to the file's mode.
    const std::string asOwner = ::geteuid() == 0 ? "setpriv --bounding-set=-dac_override,-dac_read_search" : "";
    // For an ordinary user the prefix is empty and the file mode alone blocks writing.
    Result r = Run("prefs list", asOwner);
    EXPECT_EQ(r.rc, 1) << r.out;
    EXPECT_NE(r.out.find("the file is read-only for you"), std::string::npos) << r.out;
    // "not an error" is SQLite's text for its success code; seeing it would mean the message was
    // built from the wrong result.
    EXPECT_EQ(r.out.find("not an error"), std::string::npos) << r.out;
}

TEST_F(Prefs, ListGetSetResetThroughTheEntries) {
    ASSERT_EQ(Run("--headless --frames 1").rc, 0);  // a first launch writes the defaults
    Result list = Run("prefs list");
    ASSERT_EQ(list.rc, 0) << list.out;
    EXPECT_NE(list.out.find("CK_CK = 0\n"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("CK_SS = 1\n"), std::string::npos);
    EXPECT_NE(list.out.find("PS_EM = False\n"), std::string::npos);
    std::istringstream lines(list.out);
    int count = 0;
    // Standard error is part of the captured output, so a stray warning would also raise this
    // count.
    for (std::string l; std::getline(lines, l);) ++count;
    // One line per entry of the game's storage table.
    EXPECT_EQ(count, static_cast<int>(StorageService::LoadData(std::string(TARNWICK_SOURCE_DIR) + "/data/storage.json").size()));
    // A floor under the comparison above, which would still hold if the table and the list both
    // shrank.
    EXPECT_GE(count, 26);

    EXPECT_EQ(Run("prefs set --float CK_SS 0.33333333333").rc, 0);
    // The value passes through a float and is printed with seven significant digits.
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
    // The refused 12.5 must not have been rounded or cut to 12.
    EXPECT_EQ(Run("prefs get CK_CK").out, "1500\n");
    Result unknown = Run("prefs get CK_XX");
    EXPECT_EQ(unknown.rc, 1);
    EXPECT_NE(unknown.out.find("no stored entry has the key 'CK_XX'"), std::string::npos);

    EXPECT_EQ(Run("prefs reset CK_CK").rc, 0);
    EXPECT_EQ(Run("prefs get CK_CK").out, "0\n");
    // Resetting one key leaves the others alone; the reset without a key below returns this one to
    // 1 as well.
    EXPECT_EQ(Run("prefs get CK_SS").out, "0.3333333\n");
    EXPECT_EQ(Run("prefs reset").rc, 0);
    EXPECT_EQ(Run("prefs get CK_SS").out, "1\n");
    EXPECT_EQ(Run("prefs get CK_PN").out, "\n");

    // The gem balance is stored encrypted, the volume in the clear.
    Run("prefs set --int CK_CK 777");
    // Opened after the last run that needs the store, and kept open to the end of the test: this
    // same object is what makes the list below find the store in use.
    auto store = eng::SqlitePreferenceStore::Open(eng::SqlitePreferenceStore::PathIn(dir.path()));
    EXPECT_NE(store->GetString("CK_CK"), "777");
    // A missing key would also differ from "777", so the text must be shown to exist.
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
        // The block closes the store before the next run. Writing through the store directly
        // bypasses the entry's encryption, which puts text there that the phrase cannot decrypt.
        auto store = eng::SqlitePreferenceStore::Open(eng::SqlitePreferenceStore::PathIn(dir.path()));
        store->SetString("CK_CK", "AAAAAAAAAAAAAAAAAAAAAA==");
    }
    Result get = Run("prefs get CK_CK");
    EXPECT_EQ(get.rc, 1);
    EXPECT_NE(get.out.find("'CK_CK' cannot be decrypted"), std::string::npos) << get.out;
    // The list is printed whole, so it succeeds; the unreadable value says why.
    Result list = Run("prefs list");
    EXPECT_EQ(list.rc, 0) << list.out;
    // The leading newline ties the match to the start of a line, so the same words inside an error
    // message do not count.
    EXPECT_NE(list.out.find("\nCK_CK = <unreadable>\n"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("tarnwick prefs: The stored value of 'CK_CK' cannot be decrypted"), std::string::npos)
        << list.out;
    EXPECT_EQ(list.out.find("CK_CK = CK_CK"), std::string::npos) << "the key is printed once";
    EXPECT_NE(list.out.find("CK_SC = 0"), std::string::npos);
    // The game still starts; the stored text is left for a fix.
    EXPECT_EQ(Run("--headless --frames 1").rc, 0);
    auto store = eng::SqlitePreferenceStore::Open(eng::SqlitePreferenceStore::PathIn(dir.path()));
    // Raw text again: a game that replaced the unreadable value with its default would start just
    // as well, but the player's stored balance would be gone.
    EXPECT_EQ(store->GetString("CK_CK"), "AAAAAAAAAAAAAAAAAAAAAA==");
}

TEST_F(Prefs, UnusableStoreStopsTheGameWithTheFix) {
    std::string path = eng::SqlitePreferenceStore::PathIn(dir.path());
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("not a database at all, only text that fills the header of a file", f);
    // Closing flushes the text to disk; the game must find it there, not an empty file, which is a
    // different case.
    std::fclose(f);
    Result game = Run("--headless --frames 1");
    EXPECT_EQ(game.rc, 1);
    EXPECT_NE(game.out.find(path), std::string::npos) << game.out;
    EXPECT_NE(game.out.find("not a SQLite database"), std::string::npos) << game.out;
    // The frame report must be missing, which shows that the game stopped before playing.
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
    // The cast matters: isalpha is undefined for a negative char.
    for (size_t i = 0; i < 29; ++i) EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(phrase[i]))) << phrase;

    Run("prefs set --int CK_CK 42");
    // The progress stays while its phrase goes. A freshly made phrase would leave the encrypted
    // values unreadable, so the start must be refused.
    std::remove(file.c_str());
    Result game = Run("--headless --frames 1");
    EXPECT_EQ(game.rc, 1);
    EXPECT_NE(game.out.find("pass phrase file '" + file + "'"), std::string::npos) << game.out;
    // The same pass phrase given as a setting reads the progress back.
    phrase.pop_back();
    // The newline from the file has to be gone, or the phrase would be 30 characters and break the
    // command line. Reading 42 back shows that the refused start changed neither the value nor its
    // encryption.
    EXPECT_EQ(Run("--set storage.pass_phrase=" + phrase + " prefs get CK_CK").out, "42\n");
}

}  // namespace
