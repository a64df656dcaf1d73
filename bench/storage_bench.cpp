// Stored progress on a real SQLite file (durable commits: WAL, synchronous FULL).
// Goal: a group of 10 writes (the size of a saved run) under 1 ms, so that saving
// never costs a frame at 60 frames per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "persistence/storage_data.h"
#include "platform/core/log.h"
#include "platform/storage/sqlite_preference_store.h"

namespace {

constexpr const char* kBenchPassPhrase = "BenchmarkPassPhraseOnlyHereXY";

// A store file in a fresh folder (TARNWICK_BENCH_DIR, else the temporary folder),
// installed as the process's store for the benchmark's lifetime.
class BenchStore {
public:
    BenchStore() {
        const char* base = std::getenv("TARNWICK_BENCH_DIR");
        std::string templ = (std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) /
                             "tarnwick-bench-XXXXXX")
                                .string();
        dir_ = ::mkdtemp(templ.data()) ? templ : std::string();
        eng::Log::SetConsoleEnabled(false);
        store_ = std::shared_ptr<eng::SqlitePreferenceStore>(
            eng::SqlitePreferenceStore::Open(eng::SqlitePreferenceStore::PathIn(dir_)));
        eng::PreferenceStore::Install(store_);
    }
    ~BenchStore() {
        eng::PreferenceStore::Install(nullptr);
        store_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    eng::SqlitePreferenceStore& store() { return *store_; }

private:
    std::string dir_;
    std::shared_ptr<eng::SqlitePreferenceStore> store_;
};

StorageData Plain(StorageCommonKeyType k) {
    StorageData d;
    d.commonKey = k;
    return d;
}

StorageData Encrypted(StorageCommonKeyType k, const char* salt) {
    StorageData d = Plain(k);
    d.isEncrypted = true;
    d.Encryption.SecretKey = kBenchPassPhrase;
    d.Encryption.UseCustomSalt = true;
    d.Encryption.CustomSalt = salt;
    d.Encryption.Prepare();  // as the service does at start-up
    return d;
}

void BM_StoreSingleWrite(benchmark::State& state) {
    BenchStore b;
    StorageData score = Plain(StorageCommonKeyType::Score);
    int i = 0;
    for (auto _ : state) {
        score.Write(++i);
        if (i % 1000 == 0) b.store().Checkpoint();  // a safe point now and then, as scene loads give
    }
}
BENCHMARK(BM_StoreSingleWrite)->Unit(benchmark::kMicrosecond);

// The saved run: ten entries in one group, two of them encrypted.
void BM_StoreGroupOf10TwoEncrypted(benchmark::State& state) {
    BenchStore b;
    using K = StorageCommonKeyType;
    std::vector<StorageData> run = {Plain(K::SavedGame),        Plain(K::SavedCurrentWave),
                                    Plain(K::SavedUpgrades),    Plain(K::SavedWeapons),
                                    Plain(K::SavedEquippedWeapons), Plain(K::SavedRemainTime),
                                    Plain(K::SavedLevelProgress), Plain(K::SavedHP),
                                    Encrypted(K::Currency, "WBFqAe5mZC5FBSR5"),
                                    Encrypted(K::FreeRevive, "ppLYr2jHtE1VTu6Y")};
    int i = 0;
    for (auto _ : state) {
        ++i;
        b.store().WriteGroup([&] {
            run[0].Write(true);
            run[1].Write(i % 20);
            run[2].Write({"0@3", "4@1", "7@2", "9@1"});
            run[3].Write({"2@1", "5@3"});
            run[4].Write({"2", "5"});
            run[5].Write(45 - i % 45);
            run[6].Write(0.37f);
            run[7].Write(87.5f);
            run[8].Write(1200 + i);
            run[9].Write(i % 3);
        });
        if (i % 1000 == 0) b.store().Checkpoint();
    }
}
BENCHMARK(BM_StoreGroupOf10TwoEncrypted)->Unit(benchmark::kMicrosecond);

void BM_ReadEncryptedEntry(benchmark::State& state) {
    BenchStore b;
    StorageData gems = Encrypted(StorageCommonKeyType::Currency, "WBFqAe5mZC5FBSR5");
    gems.Write(123456);
    for (auto _ : state) benchmark::DoNotOptimize(gems.Read());
}
BENCHMARK(BM_ReadEncryptedEntry)->Unit(benchmark::kMicrosecond);

// For reference: what a safe-point checkpoint of a busy log costs.
void BM_CheckpointAfter100Groups(benchmark::State& state) {
    BenchStore b;
    StorageData name = Plain(StorageCommonKeyType::Name);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 100; ++i) name.Write(std::string(200, static_cast<char>('a' + i % 26)));
        state.ResumeTiming();
        b.store().Checkpoint();
    }
}
BENCHMARK(BM_CheckpointAfter100Groups)->Unit(benchmark::kMicrosecond);

}  // namespace
