/*
 * Exercises the storage entries and the service that owns them, from key texts and value encodings
 * up to launches, scene loads and the shipped data file. A check usually writes through an entry
 * and looks at the raw text in the preference store, or plants raw text and reads it through an
 * entry. The store is in memory unless a test opens a SQLite file through UseStore. Only one
 * service can be live at a time, so a test that simulates a relaunch destroys the old service and
 * runs a frame before it builds the next.
 */
#include "persistence/storage_service.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "persistence/storage_fixture.h"
#include "platform/storage/sqlite_preference_store.h"
#include "support/temp_dir.h"

using K = StorageCommonKeyType;
using V = std::vector<std::string>;

namespace {

// GoogleTest constructs a new fixture for each test, so stored rows do not carry over from one
// test to the next.
class Storage : public testing_support::StorageTest {};

TEST_F(Storage, EveryKeyTextIsExact) {
    // These texts are the row names in saved data. Changing one would leave values already saved
    // under the old text unread. Value 13 has no key, which is why the table jumps from 12 to 14.
    const std::map<int, const char*> table = {
        {0, "First"},  {1, "CK_PN"},  {2, "CK_SC"},  {3, "CK_CK"},  {4, "CK_FI"},  {5, "CK_DR"},  {6, "CK_GR"},
        {7, "CK_SD"},  {8, "CK_EQ"},  {9, "CK_SS"},  {10, "CK_SM"}, {11, "CK_LN"}, {12, "CK_LV"}, {14, "PS_SK"},
        {15, "PS_CW"}, {16, "PS_PU"}, {17, "PS_WP"}, {18, "PS_EW"}, {19, "PS_RT"}, {20, "PS_LP"}, {21, "PS_CC"},
        {22, "PS_HP"}, {23, "PS_SS"}, {24, "PS_IT"}, {25, "PS_WD"}, {26, "PS_FR"}, {27, "CK_RA"}, {28, "CK_CU"},
        {29, "PS_EM"}, {30, "PS_BC"}, {31, "PS_FP"}};
    for (auto [value, text] : table) EXPECT_EQ(StorageCommonKeys::GetStorageKey(static_cast<K>(value)), text) << value;
    // Covers the gap inside the range (13), the first value past the end (32), a negative and a
    // far value. Each must throw rather than yield a text that could become a row.
    for (int unassigned : {13, 32, -1, 1000}) {
        try {
            StorageCommonKeys::GetStorageKey(static_cast<K>(unassigned));
            ADD_FAILURE() << unassigned;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Unknown storage key");
        }
    }
    EXPECT_EQ(StorageCommonKeys::FromName("WheelOfFortunePurchased"), K::WheelOfFortunePurchased);
    // The lookup respects case: the member is spelled Currency, so the lower-case form yields no
    // key instead of an exception.
    EXPECT_EQ(StorageCommonKeys::FromName("currency"), std::nullopt);
}

TEST_F(Storage, WritesStoreTheTextEncodings) {
    StorageData d = Entry(K::Name);
    // Reads the row directly, so the checks see the exact stored text and not what Read makes of
    // it.
    auto stored = [&] { return Store().GetString("CK_PN"); };
    d.Write(true);
    EXPECT_EQ(stored(), "True");
    d.Write(false);
    EXPECT_EQ(stored(), "False");
    d.Write(-5);
    EXPECT_EQ(stored(), "-5");
    d.Write(0.25f);
    EXPECT_EQ(stored(), "0.25");
    // Floats keep seven significant digits, so one third is cut to 0.3333333, and 1.0e8 below
    // switches to exponent form.
    d.Write(1.0f / 3.0f);
    EXPECT_EQ(stored(), "0.3333333");
    d.Write(1.0e8f);
    EXPECT_EQ(stored(), "1E+08");
    // A string literal converts to bool more readily than to std::string. Without an overload of
    // its own this call would pick the bool one and store "True".
    d.Write("plain text");
    EXPECT_EQ(stored(), "plain text");
    d.Write(std::string("a string"));
    EXPECT_EQ(d.Read(), "a string");
    // Two literals in braces could also construct a std::string from an iterator pair, so this
    // pins that the call is taken as a list of two pieces.
    d.Write({"a", "b"});
    EXPECT_EQ(stored(), "a&b");
    d.Write(std::vector<int>{1, -2, 3});
    EXPECT_EQ(stored(), "1&-2&3");
    d.Write(std::vector<float>{0.5f, 100.0f});
    EXPECT_EQ(stored(), "0.5&100");
    d.Write(std::vector<bool>{true, false});
    EXPECT_EQ(stored(), "True&False");
    // An empty list and a list holding one empty string share the stored text "", so reading back
    // gives one empty piece, not zero. Code that counts pieces has to allow for that.
    d.Write(std::vector<std::string>{});
    EXPECT_EQ(stored(), "");
    EXPECT_EQ(d.ReadArray(), V{""});
}

TEST_F(Storage, FloatTextFollowsTheDeviceLocale) {
    Vantorel::CommonTools::NumberFormat de;
    de.decimalSeparator = ",";
    de.groupSeparator = ".";
    // The device format is shared by the whole process; the fixture's destructor reloads it, so
    // later tests do not see the comma.
    Vantorel::CommonTools::NumberFormat::SetDevice(de);
    StorageData d = Entry(K::SoundSFXSettings);
    d.Write(0.25f);
    EXPECT_EQ(Store().GetString("CK_SS"), "0,25");
    // Parsing uses the same device format as writing, so "0,25" comes back as 0.25 while that
    // format stays in force.
    EXPECT_EQ(Vantorel::CommonTools::StringExtensions::ToFloat(d.Read()), 0.25f);
}

TEST_F(Storage, ReadArrayKeepsEmptyPieces) {
    StorageData d = Entry(K::Levels);
    // The number of pieces is the number of separators plus one: "a&&b" has two separators and
    // gives three pieces, the middle one empty. Repeated pieces such as the two 2s are kept.
    const std::vector<std::pair<const char*, V>> cases = {
        {"", V{""}}, {"1", V{"1"}}, {"1&2&2", V{"1", "2", "2"}}, {"a&&b", V{"a", "", "b"}}, {"&", V{"", ""}}};
    for (const auto& [text, pieces] : cases) {
        Store().SetString("CK_LV", text);
        EXPECT_EQ(d.ReadArray(), pieces) << text;
    }
}

TEST_F(Storage, ProhibitedCharacterIsLoggedOnceAndWrittenAnyway) {
    StorageData d = Entry(K::SavedUpgrades);
    // Two of the three pieces contain the separator, yet the message appears once per write. The
    // joined text is x&y&z&w&v, so three pieces go in and five come out.
    d.Write({"x&y", "z&w", "v"});
    EXPECT_EQ(log.Count("<color=red>Storage Manager:</color> Value contains prohibited character: &"), 1);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Info, "prohibited character"));
    EXPECT_EQ(d.ReadArray(), (V{"x", "y", "z", "w", "v"}));
}

TEST_F(Storage, ExistsNeedsANonEmptyValue) {
    StorageData plain = Entry(K::Score);
    EXPECT_FALSE(plain.Exists());
    plain.Write("");
    EXPECT_FALSE(plain.Exists());
    plain.Write("0");
    EXPECT_TRUE(plain.Exists());

    StorageData secret = Encrypted(K::Currency, "0", "CurrencySalt1234");
    EXPECT_FALSE(secret.Exists());  // absent: never decrypted, so no error
    // Encrypting the empty text still yields a non-empty row, so Exists has to decrypt before it
    // can judge emptiness; looking at the raw row would wrongly report a value.
    secret.Write("");
    EXPECT_NE(Store().GetString("CK_CK"), "");
    EXPECT_FALSE(secret.Exists());  // the decrypted text is empty
    secret.Write(0);
    EXPECT_TRUE(secret.Exists());
}

TEST_F(Storage, EncryptedEntriesStoreCipherTextAndFailLoudlyOnTampering) {
    StorageData gems = Encrypted(K::Currency, "0", "CurrencySalt1234");
    gems.Write(250);
    std::string raw = Store().GetString("CK_CK");
    EXPECT_NE(raw, "250");
    // Padded Base64 text has a length that is a multiple of four.
    EXPECT_EQ(raw.size() % 4, 0u);
    EXPECT_EQ(gems.Read(), "250");
    gems.Write({"1", "2"});
    EXPECT_EQ(gems.ReadArray(), (V{"1", "2"}));  // the joined text is encrypted as a whole

    // Unreadable text must raise an error from both Read and Exists instead of passing for a
    // default or an absent value, and the row must stay as it was found.
    for (const char* bad : {"250", "AAAAAAAAAAAAAAAAAAAAAA==", "%%%"}) {
        Store().SetString("CK_CK", bad);
        EXPECT_THROW(gems.Read(), StorageError) << bad;
        EXPECT_THROW(gems.Exists(), StorageError);
        EXPECT_EQ(Store().GetString("CK_CK"), bad);  // never overwritten
    }
    // Uses the same row as gems but another salt, so the text is properly formed and still cannot
    // be read by gems. The message is checked because it has to name the key.
    StorageData other = Encrypted(K::Currency, "0", "AnotherSalt98765");
    other.Write(7);
    try {
        gems.Read();
        FAIL();
    } catch (const StorageError& e) {
        EXPECT_NE(std::string(e.what()).find("'CK_CK' cannot be decrypted"), std::string::npos) << e.what();
    }
}

TEST_F(Storage, ConversionErrorsLeaveTheStoredTextAlone) {
    StorageData d = Entry(K::Score);
    // Nothing is stored and the default is empty, so Read returns "" and the conversion is what
    // throws. Read itself does no number parsing.
    EXPECT_THROW(Vantorel::CommonTools::StringExtensions::ToInt(d.Read()), Vantorel::CommonTools::FormatError);
    d.Write("abc");
    EXPECT_THROW(Vantorel::CommonTools::StringExtensions::ToInt(d.Read()), Vantorel::CommonTools::FormatError);
    EXPECT_EQ(Store().GetString("CK_SC"), "abc");
}

TEST_F(Storage, FirstLaunchWritesEveryDefaultOnceThenFirstIsSet) {
    std::vector<StorageData> data = {Entry(K::Score, "0"), Entry(K::LevelNumber, "1"), Entry(K::Name, ""),
                                     Encrypted(K::Currency, "0", "CurrencySalt1234"), Custom("MY_KEY", "x")};
    StorageService& s = MakeService(data);
    EXPECT_EQ(StorageService::Instance(), &s);
    EXPECT_EQ(Store().GetInt("First"), 1);
    EXPECT_EQ(Store().GetString("CK_SC"), "0");
    EXPECT_EQ(Store().GetString("CK_LN"), "1");
    // An empty default is written as a row too, which sets an entry that is present but empty
    // apart from one that is missing.
    EXPECT_TRUE(Store().HasKey("CK_PN"));
    EXPECT_EQ(s.GetData(K::Currency)->Read(), "0");
    EXPECT_EQ(Store().GetString("MY_KEY"), "x");

    // The next launch writes nothing: values written since stay.
    s.GetData(K::Score)->Write(900);
    // The old service must be gone first, because a second one built beside a live one removes
    // itself.
    E().Destroy(s.gameObject());
    Frame();
    StorageService& again = MakeService(data);
    EXPECT_EQ(again.GetData(K::Score)->Read(), "900");

    // Except an explicit reset.
    again.ResetAllSavedData();
    EXPECT_EQ(again.GetData(K::Score)->Read(), "0");
}

// An entry added after the first launch (or a deleted row) has no stored value: it
// reads as its default, is named once, and is written only when the game writes it.
TEST_F(Storage, EntryAddedAfterTheFirstLaunchReadsItsDefault) {
    // With First already 1 the service takes this for a later launch and writes no defaults, so
    // Score has no row and Name keeps its stored value.
    Store().SetInt("First", 1);
    Store().SetString("CK_PN", "Ada");
    StorageService& s = MakeService({Entry(K::Name, ""), Entry(K::Score, "0")});
    EXPECT_EQ(s.GetData(K::Score)->Read(), "0");
    EXPECT_FALSE(Store().HasKey("CK_SC"));
    // Counted after both the start and a Read, so neither may repeat the message.
    EXPECT_EQ(log.Count("'CK_SC' (Score) is missing"), 1);
    EXPECT_EQ(Store().GetString("CK_PN"), "Ada");
}

TEST_F(Storage, GetDataFindsTheFirstEntryByEffectiveKey) {
    StorageData dup = Entry(K::Score, "1");
    StorageData customAsCommon = Custom("CK_CK", "5");
    // Entries 0 and 1 share the key CK_SC. The duplicate is reported but stays in Data, which is
    // why the custom entries are found at positions 2 and 3; lookup returns the earlier of the
    // two.
    StorageService& s = MakeService({Entry(K::Score, "0"), dup, customAsCommon, Custom("OWN", "")});
    EXPECT_EQ(log.Count("<color=red>Storage Manager:</color> Duplicate Data is not allowed"), 1);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "Duplicate Data"));
    EXPECT_EQ(s.GetData(K::Score), &s.Data[0]);
    EXPECT_EQ(s.GetData(K::Currency), &s.Data[2]);  // a custom key equal to a common key text
    EXPECT_EQ(s.GetData("OWN"), &s.Data[3]);
    EXPECT_EQ(s.GetData("own"), nullptr);
    EXPECT_EQ(s.GetData(K::Shop), nullptr);
    // The effective key is refreshed on every access.
    s.Data[3].customKey = "RENAMED";
    EXPECT_EQ(s.GetData("RENAMED"), &s.Data[3]);
    EXPECT_EQ(s.Data[3].key, "RENAMED");
}

// GameData and SoundSettings keep the entries they look up for the service's life:
// entries added later must not move them (a vector's growth would free them).
TEST_F(Storage, AnEntryHandedOutStaysValidWhenEntriesAreAddedAfterIt) {
    StorageService& s = MakeService({Entry(K::Score, "0"), Entry(K::Name, "")});
    StorageData& score = *s.GetData(K::Score);
    // 300 additions to a service that began with two entries are enough to make a plain vector
    // reallocate, which would leave the score reference dangling.
    for (int i = 0; i < 300; ++i) s.AddEntry(Custom("EXTRA_" + std::to_string(i), std::to_string(i)));
    score.Write(900);
    EXPECT_EQ(score.Read(), "900");
    EXPECT_EQ(s.GetData(K::Score), &score);
    EXPECT_EQ(s.GetData("EXTRA_299")->Read(), "299");
    EXPECT_EQ(Store().GetString("CK_SC"), "900");
}

TEST_F(Storage, SecondServiceRemovesItselfAndTheFirstSurvivesSceneLoads) {
    E().RegisterScene(1, "Menu", [](eng::Engine&) {});
    StorageService& first = MakeService({Entry(K::Score, "0")});
    E().LoadSceneNow(1);
    ASSERT_EQ(StorageService::Instance(), &first);
    // This component removes itself, so the reference must not be used after the frame below. Its
    // default of "7" must not reach the stored score either.
    StorageService& second = MakeService({Entry(K::Score, "7")});
    Frame();
    EXPECT_EQ(StorageService::Instance(), &first);
    EXPECT_EQ(E().FindObjectsOfType<StorageService>().size(), 1u);
    (void)second;
    EXPECT_EQ(first.GetData(K::Score)->Read(), "0");
}

TEST_F(Storage, WriteGroupOfEntriesIsAllOrNothing) {
    StorageService& s = MakeService({Entry(K::SavedGame, "False"), Entry(K::SavedCurrentWave, "0"),
                                     Encrypted(K::FreeRevive, "0", "ReviveSalt123456")});
    // The failure comes while the third value is being computed, after two writes have already
    // run. Both must be undone, the encrypted one included, and the original exception must still
    // reach the caller.
    EXPECT_THROW(StorageService::WriteGroup([&] {
        s.GetData(K::SavedGame)->Write(true);
        s.GetData(K::FreeRevive)->Write(3);
        s.GetData(K::SavedCurrentWave)->Write(Vantorel::CommonTools::StringExtensions::ToInt("not a number"));
    }),
                 Vantorel::CommonTools::FormatError);
    EXPECT_EQ(s.GetData(K::SavedGame)->Read(), "False");
    EXPECT_EQ(s.GetData(K::FreeRevive)->Read(), "0");
    // The same two writes without the failure must be kept, which shows that the group commits as
    // well as rolls back.
    StorageService::WriteGroup([&] {
        s.GetData(K::SavedGame)->Write(true);
        s.GetData(K::FreeRevive)->Write(3);
    });
    EXPECT_EQ(s.GetData(K::SavedGame)->Read(), "True");
    EXPECT_EQ(s.GetData(K::FreeRevive)->Read(), "3");
}

TEST_F(Storage, EncryptedEntryWithoutPassPhraseFailsAtStartUpOnAPersistentStore) {
    StorageData d = Encrypted(K::Currency, "0", "CurrencySalt1234");
    // The fixture has set storage.pass_phrase, but the entry carries its own SecretKey, and
    // emptying that is enough to produce the error further down.
    d.Encryption.SecretKey.clear();
    // In memory a session pass phrase serves: nothing outlives the process.
    MakeService({d});
    EXPECT_FALSE(log.Contains(eng::LogLevel::Error, "storage.pass_phrase"));
    EXPECT_EQ(StorageService::Instance()->GetData(K::Currency)->Read(), "0");
    E().Destroy(StorageService::Instance()->gameObject());
    Frame();

    testing_support::TempDir dir;
    UseStore(std::shared_ptr<eng::PreferenceStore>(
        eng::SqlitePreferenceStore::Open(eng::SqlitePreferenceStore::PathIn(dir.path()))));
    MakeService({d});
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "storage.pass_phrase")) << "the Awake error is logged";
    // GetInt gives 0 for a row that was never written: the failed start must not mark the first
    // launch as done.
    EXPECT_EQ(Store().GetInt("First"), 0);
}

TEST_F(Storage, RoundTripThroughARealFileAcrossReopen) {
    testing_support::TempDir dir;
    const std::string path = eng::SqlitePreferenceStore::PathIn(dir.path());
    std::vector<StorageData> data = {Entry(K::SoundMusicSettings, "1"), Entry(K::CharacterUpgrade, ""),
                                     Encrypted(K::Currency, "0", "CurrencySalt1234")};
    UseStore(std::shared_ptr<eng::PreferenceStore>(eng::SqlitePreferenceStore::Open(path)));
    {
        StorageService& s = MakeService(data);
        s.GetData(K::SoundMusicSettings)->Write(1.0f / 3.0f);
        // The @ inside a piece is not the list separator, so each piece survives the join and
        // split whole.
        s.GetData(K::CharacterUpgrade)->Write({"0@3", "1@0", "2@1"});
        s.GetData(K::Currency)->Write(1250);
        E().Destroy(s.gameObject());
        Frame();
    }
    // The service is destroyed before this point. Until the next UseStore the fixture holds no
    // store, so Store() must not be called in between.
    UseStore(nullptr);  // closes the file
    UseStore(std::shared_ptr<eng::PreferenceStore>(eng::SqlitePreferenceStore::Open(path)));
    StorageService& s = MakeService(data);
    EXPECT_EQ(Store().GetInt("First"), 1);
    EXPECT_EQ(s.GetData(K::SoundMusicSettings)->Read(), "0.3333333");
    EXPECT_EQ(s.GetData(K::CharacterUpgrade)->ReadArray(), (V{"0@3", "1@0", "2@1"}));
    EXPECT_EQ(s.GetData(K::Currency)->Read(), "1250");
}

TEST_F(Storage, SafePointsCheckpointTheFile) {
    testing_support::TempDir dir;
    // Kept as the concrete type because walPages is called on it, while the fixture's own pointer
    // is to the base class.
    auto sqlite = std::shared_ptr<eng::SqlitePreferenceStore>(
        eng::SqlitePreferenceStore::Open(eng::SqlitePreferenceStore::PathIn(dir.path())));
    UseStore(sqlite);
    E().RegisterScene(1, "Menu", [](eng::Engine&) {});
    StorageService& s = MakeService({Entry(K::Score, "0")});
    // The first-launch writes leave pages in the write-ahead log. This must hold first, or the
    // later checks for zero would prove nothing.
    EXPECT_GT(sqlite->walPages(), 0);
    Frame();
    EXPECT_GT(sqlite->walPages(), 0) << "no checkpoint inside an ordinary frame";
    // The load is only requested here and takes place during the next frame, which is where the
    // checkpoint is expected.
    E().LoadScene(1);
    Frame();
    EXPECT_EQ(sqlite->walPages(), 0);
    // Each remaining safe point gets a new write beforehand, so that its checkpoint has something
    // to move.
    s.GetData(K::Score)->Write(5);
    E().SendApplicationPause(true);
    EXPECT_EQ(sqlite->walPages(), 0);
    s.GetData(K::Score)->Write(6);
    E().Quit();
    EXPECT_EQ(sqlite->walPages(), 0);
}

// The shipped configuration: one entry for every key a feature uses, defaults that
// parse with their kind, the empty text for "not set yet", encrypted counters.
TEST_F(Storage, ShippedDataFileCoversEveryUsedKey) {
    std::vector<StorageData> data = StorageService::LoadData(StorageService::DefaultDataFile());
    // Every key listed here must be in the file with this default. An unlisted plain entry would
    // not fail the test, whereas the set of encrypted keys is compared exactly.
    const std::map<K, const char*> expected = {
        {K::Name, ""},
        {K::Score, "0"},
        {K::Currency, "0"},
        {K::Shop, ""},
        {K::SoundSFXSettings, "1"},
        {K::SoundMusicSettings, "1"},
        {K::LevelNumber, "1"},
        {K::Levels, ""},
        {K::SavedGame, "False"},
        {K::SavedCurrentWave, "0"},
        {K::SavedUpgrades, ""},
        {K::SavedWeapons, ""},
        {K::SavedEquippedWeapons, ""},
        {K::SavedRemainTime, "0"},
        {K::SavedLevelProgress, "0"},
        {K::SavedCurrentCoins, "0"},
        {K::SavedHP, "0"},
        {K::SavedShield, "0"},
        {K::IAPDailyRewardTime, ""},
        {K::WheelOfFortuneDailyLastRewardDate, ""},
        {K::FreeRevive, "0"},
        {K::RewardAd, "0"},
        {K::CharacterUpgrade, ""},
        {K::EndlessMode, "False"},
        {K::BackpackStartCoin, "0"},
        {K::WheelOfFortunePurchased, "0"},
    };
    std::set<std::string> keys, salts, encrypted;
    for (StorageData& d : data) {
        EXPECT_TRUE(keys.insert(d.Key()).second) << "duplicate " << d.Key();
        if (d.isEncrypted) {
            encrypted.insert(d.Key());
            EXPECT_TRUE(d.Encryption.UseCustomSalt) << d.Key();
            EXPECT_GE(d.Encryption.CustomSalt.size(), 8u);
            EXPECT_TRUE(salts.insert(d.Encryption.CustomSalt).second) << "shared salt " << d.Key();
        }
    }
    for (auto [k, def] : expected) {
        StorageData* found = nullptr;
        for (StorageData& d : data)
            if (!d.useCustomKey && d.commonKey == k) found = &d;
        // Stops the test on a missing entry, since the next line dereferences the pointer.
        ASSERT_NE(found, nullptr) << StorageCommonKeys::MemberName(k);
        EXPECT_EQ(found->defaultValue, def) << StorageCommonKeys::MemberName(k);
    }
    EXPECT_EQ(encrypted, (std::set<std::string>{"CK_CK", "PS_FR", "CK_RA", "PS_BC", "PS_FP"}));
    // And it serves a first launch.
    StorageService& s = MakeService(data);
    EXPECT_EQ(s.GetData(K::Currency)->Read(), "0");
    EXPECT_FALSE(log.Contains(eng::LogLevel::Error, ""));
}

TEST_F(Storage, BadDataFilesAreRefusedWithFileAndEntry) {
    testing_support::TempDir dir;
    // Returns the load error's message, or the empty string when the file is accepted. The
    // temporary stream closes at the end of its statement, so the text is on disk before LoadData
    // opens it.
    auto errorOf = [&](const std::string& json) -> std::string {
        std::string path = dir.path() + "/s.json";
        std::ofstream(path) << json;
        try {
            StorageService::LoadData(path);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    };
    // Entries are numbered from zero, so the second one, Gold, is reported as entry 1.
    EXPECT_NE(errorOf(R"({"entries":[{"commonKey":"Score","kind":"int","defaultValue":"0"},
                                     {"commonKey":"Gold","kind":"int","defaultValue":"0"}]})")
                  .find("entry 1: unknown commonKey 'Gold'"),
              std::string::npos);
    // An empty default is refused for an int, though a text entry may omit its default altogether,
    // as the last case shows.
    EXPECT_NE(errorOf(R"({"entries":[{"commonKey":"Score","kind":"int","defaultValue":""}]})")
                  .find("The input string is not a valid integer."),
              std::string::npos);
    // A bool default has to be spelled as a bool; the number 0 is not accepted in its place.
    EXPECT_NE(errorOf(R"({"entries":[{"commonKey":"EndlessMode","kind":"bool","defaultValue":"0"}]})")
                  .find("not a valid bool"),
              std::string::npos);
    EXPECT_NE(errorOf("{").find("not valid JSON"), std::string::npos);
    // The entry has a key but no kind, and kind is required.
    EXPECT_NE(errorOf(R"({"entries":[{"customKey":"A"}]})").find("entry 0"), std::string::npos);
    EXPECT_EQ(errorOf(R"({"entries":[{"customKey":"A","kind":"text"}]})"), "");
}

}  // namespace
