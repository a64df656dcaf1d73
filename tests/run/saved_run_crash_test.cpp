// A child process saves and clears the run's record in a real store file, one
// operation after another, and is killed with SIGKILL at random moments. After every
// kill the record must be wholly the last operation the child reported, or the one
// it was doing when it died: never a mix of two saves, never a save half cleared.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "persistence/storage_fixture.h"
#include "persistence/storage_service.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/settings.h"
#include "platform/storage/sqlite_preference_store.h"
#include "run/game_data.h"
#include "run/state_manager.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

constexpr int kKills = 120;
constexpr int kClearEvery = 7;  // operation j of a child clears the record when j % 7 == 6
constexpr int kPerChild = 1000; // child k saves the values k * 1000 + j

bool IsClear(int j) { return j % kClearEvery == kClearEvery - 1; }

// The stored record as the saved run's entries hold it: none when cleared, else the
// one value every field was saved with. A torn record fails the test.
struct Seen {
    std::optional<int> value;
    bool operator==(const Seen&) const = default;
};

// The child: runs until killed. Once its store and storage service are up it reports
// -1; then operation j saves a run whose wave, time, coins, progress, hit points and
// shield all equal base + j, or clears the record, and reports j.
[[noreturn]] void SaveForever(const std::string& path, int base, int reportFd) {
    try {
        eng::Log::SetConsoleEnabled(false);
        eng::Settings::Global().Set("storage.pass_phrase", testing_support::kTestPassPhrase);
        eng::PreferenceStore::Install(eng::SqlitePreferenceStore::Open(path));
        eng::Engine engine;
        StorageService& storage = StorageService::Create(engine);
        StateManager* run = nullptr;
        engine.Build([&] { run = &engine.CreateObject("StateManager").AddComponent<StateManager>(); });
        const int ready = -1;
        if (::write(reportFd, &ready, sizeof ready) != sizeof ready) ::_exit(4);
        for (int j = 0;; ++j) {
            if (IsClear(j)) {
                GameData().ResetSavedData(storage);
            } else {
                const int v = base + j;
                run->CurrentWave = run->CurrentWaveTimer = run->Coins = v;
                run->LevelProgressInPercent = run->HP = run->Shield = static_cast<float>(v);
                GameData().SaveCurrentGame(*run, storage);
            }
            if (::write(reportFd, &j, sizeof j) != sizeof j) ::_exit(4);
        }
    } catch (...) {
        ::_exit(3);
    }
}

Seen Read(eng::PreferenceStore& store, int kill) {
    const std::string flag = store.GetString("PS_SK", "absent");
    const char* keys[] = {"PS_CW", "PS_RT", "PS_CC", "PS_LP", "PS_HP", "PS_SS"};
    if (flag != "True") {
        // Cleared (or never saved): every value is its default.
        for (const char* k : keys) EXPECT_EQ(store.GetString(k, "0"), "0") << k << " left over, kill " << kill;
        EXPECT_EQ(store.GetString("PS_SL", "0"), "0") << "kill " << kill;
        return {};
    }
    const std::string first = store.GetString(keys[0]);
    for (const char* k : keys) EXPECT_EQ(store.GetString(k), first) << k << " torn, kill " << kill;
    EXPECT_EQ(store.GetString("PS_SL"), "1") << "kill " << kill;
    return {std::stoi(first)};
}

TEST(SavedRunCrash, TheRecordIsWholeAfterEverySigkill) {
    testing_support::TempDir dir;
    const std::string path = eng::SqlitePreferenceStore::PathIn(dir.path());
    std::mt19937 rng(20261224);
    std::uniform_int_distribution<int> delayUs(0, 30000);
    Seen before;  // what the previous check found
    int killsDuringOperations = 0, operations = 0;

    for (int kill = 0; kill < kKills; ++kill) {
        const int base = (kill + 1) * kPerChild;
        const auto [pid, reports] = testing_support::ForkReportingChild([&](int out) { SaveForever(path, base, out); });
        ASSERT_GE(pid, 0);
        // The kill lands among the operations, however slowly a loaded machine starts the child.
        int ready = 0;
        ASSERT_EQ(::read(reports, &ready, sizeof ready), static_cast<ssize_t>(sizeof ready)) << "the child never came up";
        // Three kills in four wait for the child's first operation too: on a loaded
        // machine one disk sync can outlast the whole random delay, and the kills
        // would all land before the first save.
        int reported = 0, acked = -1;
        if (kill % 4 != 0) {
            ASSERT_EQ(::read(reports, &reported, sizeof reported), static_cast<ssize_t>(sizeof reported))
                << "the child died before its first operation";
            acked = reported;
            ++operations;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, exit code " << WEXITSTATUS(status);
        while (::read(reports, &reported, sizeof reported) == sizeof reported) {
            acked = reported;
            ++operations;
        }
        ::close(reports);
        ASSERT_LT(acked, kPerChild - 1) << "the values of two children would meet";

        auto store = eng::SqlitePreferenceStore::Open(path);
        const Seen seen = Read(*store, kill);
        if (HasFailure()) return;
        // The result of operation j of this child.
        auto after = [&](int j) { return IsClear(j) ? Seen{} : Seen{base + j}; };
        if (acked < 0) {
            EXPECT_TRUE(seen == before || seen == after(0)) << "kill " << kill;
        } else {
            ++killsDuringOperations;
            EXPECT_TRUE(seen == after(acked) || seen == after(acked + 1))
                << "kill " << kill << ": operation " << acked << " was reported, the store holds "
                << (seen.value ? std::to_string(*seen.value) : "no record");
        }
        if (HasFailure()) return;
        before = seen;
    }
    // Three kills in four land after the child's first operation by construction
    // (above); what the run found is kept for the record.
    RecordProperty("kills_during_operations", killsDuringOperations);
    RecordProperty("operations_committed", operations);
}

}  // namespace
