// A child process writes groups of entries to a real store file in a loop and is
// killed with SIGKILL at random moments. After every kill each group must be wholly
// old or wholly new, and no group whose commit had returned may be lost.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cerrno>
#include <random>
#include <string>
#include <thread>

#include "platform/storage/sqlite_preference_store.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

constexpr int kGroups = 4;
constexpr int kEntries = 10;
constexpr int kKills = 200;

std::string EntryKey(int group, int entry) { return "g" + std::to_string(group) + "_e" + std::to_string(entry); }

// The child's reports: 0 once the store is open (from then on it does nothing but
// write), -i as it begins iteration i's group, i once that group's commit returned.
constexpr int kWriting = 0;

// The child: runs until killed. Each iteration i (from 1) rewrites group i % kGroups
// with the text of i, and the int "iter" with i, in one group of writes.
[[noreturn]] void WriteForever(const std::string& path, int reportFd) {
    try {
        auto store = eng::SqlitePreferenceStore::Open(path);
        int iter = store->GetInt("iter");
        if (::write(reportFd, &kWriting, sizeof kWriting) != sizeof kWriting) ::_exit(4);
        for (;;) {
            ++iter;
            const int g = iter % kGroups;
            const int begin = -iter;
            if (::write(reportFd, &begin, sizeof begin) != sizeof begin) ::_exit(4);
            store->WriteGroup([&] {
                for (int e = 0; e < kEntries; ++e) store->SetString(EntryKey(g, e), std::to_string(iter));
                store->SetInt("iter", iter);
            });
            if (::write(reportFd, &iter, sizeof iter) != sizeof iter) ::_exit(4);
        }
    } catch (...) {
        ::_exit(3);
    }
}

TEST(PreferenceStoreCrash, EveryGroupIsWholeAfterSigkill) {
    testing_support::TempDir dir;
    const std::string path = eng::SqlitePreferenceStore::PathIn(dir.path());
    std::mt19937 rng(20261223);
    std::uniform_int_distribution<int> delayUs(0, 25000);
    std::array<int, kGroups> acked{};  // last iteration reported per group (0: none)
    int lastAcked = 0;
    int killsInsideWrites = 0;  // kills that cut a group of writes short (it was not committed)
    int groupsCommitted = 0;

    for (int kill = 0; kill < kKills; ++kill) {
        const auto [pid, reports] = testing_support::ForkReportingChild([&](int out) { WriteForever(path, out); });
        ASSERT_GE(pid, 0);
        int reported = 0, got = 0;
        int begun = 0;  // the iteration whose group was begun and not reported done
        // Three kills in four wait until the store is open: on a loaded machine the
        // open alone can outlast the random delay, and no kill would find a write.
        // The fourth may land while the store opens.
        if (kill % 4 != 0) {
            ASSERT_EQ(::read(reports, &reported, sizeof reported), static_cast<ssize_t>(sizeof reported))
                << "the writer died before its store was open";
            ASSERT_EQ(reported, kWriting);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, exit code " << WEXITSTATUS(status);
        while ((got = static_cast<int>(::read(reports, &reported, sizeof reported))) == sizeof reported) {
            if (reported == kWriting) continue;
            if (reported < 0) {
                begun = -reported;
                continue;
            }
            begun = 0;
            acked[static_cast<size_t>(reported % kGroups)] = reported;
            lastAcked = reported;
            ++groupsCommitted;
        }
        ::close(reports);

        auto store = eng::SqlitePreferenceStore::Open(path);
        const int iter = store->GetInt("iter");
        ASSERT_GE(iter, lastAcked) << "a committed group was lost, kill " << kill;
        int newest = 0;
        for (int g = 0; g < kGroups; ++g) {
            const std::string first = store->GetString(EntryKey(g, 0), "absent");
            for (int e = 1; e < kEntries; ++e)
                ASSERT_EQ(store->GetString(EntryKey(g, e), "absent"), first) << "group " << g << " torn, kill " << kill;
            if (first == "absent") {
                ASSERT_EQ(acked[static_cast<size_t>(g)], 0);
                continue;
            }
            const int value = std::stoi(first);
            ASSERT_GE(value, acked[static_cast<size_t>(g)]) << "group " << g << " went back, kill " << kill;
            newest = std::max(newest, value);
        }
        // "iter" was written in the same transaction as the newest group.
        ASSERT_EQ(iter, newest);
        // Begun and neither reported nor in the file: the kill landed inside the write.
        if (begun > 0 && iter == begun - 1) ++killsInsideWrites;
        lastAcked = iter;
    }
    // The writer spends nearly all of its loop inside a group, and three kills in four
    // wait for the loop: without a fair share of kills inside a write, the checks
    // above would have proved nothing.
    EXPECT_GE(killsInsideWrites, kKills / 10) << "of " << kKills << " kills";
    RecordProperty("kills_inside_writes", killsInsideWrites);
    RecordProperty("groups_committed", groupsCommitted);
}

}  // namespace
