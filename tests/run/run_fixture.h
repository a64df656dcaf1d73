/*
 * Surrounds a real StateManager with one recording object, so a test can drive a run and see what
 * it asked of its neighbours. The fixture's constructor creates the storage service, registers the
 * recorder under its neighbour interfaces and opens the event log on a string stream, so these are
 * in place before a run is built. A test then builds a run, plays frames, and compares the call
 * list, the stored texts and the parsed events. On teardown the log closes first, then the engine
 * goes, and the registrations end last, so components dying with the engine still find the
 * recorder.
 */
#pragma once
// A run on a real storage service (data/storage.json on a fresh in-memory store),
// with one stand-in for every neighbour the run calls, recording each call, and the
// game event log captured in memory.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "persistence/storage_fixture.h"
#include "platform/core/object.h"
#include "run/game_event_log.h"
#include "run/run_neighbours.h"
#include "run/state_manager.h"

namespace testing_support {

// Every neighbour at once. Calls are recorded as "Name" or "Name arg".
class NeighbourStandIn : public RunHud,
                         public RunSpawner,
                         public RunGuns,
                         public RunHero,
                         public RunCameraShake,
                         public RunHitText,
                         public RunCards,
                         public RunLevelManager,
                         public RunLevelLoader,
                         public RunCurrencyDisplay,
                         public RunSavedGame {
public:
    std::vector<std::string> calls;
    std::function<void()> onKillAllEnemies;          // e.g. the dying enemies' coins
    std::function<void(StateManager&)> onLoadSaved;  // applies a record
    // Set by SaveCurrentGame and cleared by ResetSavedData; a test may also preset it. It is
    // independent of levelSaysSaved, so a test can set up either without the other.
    bool gameSaved = false;        // IsGameSaved
    bool levelSaysSaved = false;   // isSavedGame
    // Borrowed pointer to the run of the latest SaveCurrentGame, null before the first; it must
    // not be followed after that run is destroyed.
    StateManager* savedFrom = nullptr;

    // Compares the whole recorded text, argument included: after ActiveGuns(true),
    // Count("ActiveGuns true") is 1 but Count("ActiveGuns") is 0.
    int Count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : calls) n += c == call;
        return n;
    }
    // Index of the first such call, or -1.
    int IndexOf(const std::string& call) const {
        // When comparing two positions, check that the earlier call exists as well: a missing one
        // gives -1, which is smaller than a real index.
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i] == call) return static_cast<int>(i);
        return -1;
    }

    void OnWin() override { calls.push_back("OnWin"); }
    void OnLose() override { calls.push_back("OnLose"); }
    void OnRevive() override { calls.push_back("OnRevive"); }
    void ActivePerksShop() override { calls.push_back("ActivePerksShop"); }
    void ActiveCharacterUpgradeShop() override { calls.push_back("ActiveCharacterUpgradeShop"); }
    void DisableCharacterUpgradeShop() override { calls.push_back("DisableCharacterUpgradeShop"); }
    void ShowBossComing() override { calls.push_back("ShowBossComing"); }
    void UpdateHealthBar(float d) override { calls.push_back("UpdateHealthBar " + Num(d)); }
    void UpdateShield(float d) override { calls.push_back("UpdateShield " + Num(d)); }
    // Keeps the latest fill and records no call, so Count and IndexOf cannot find it.
    void SetSpeedBarFill(float f) override { speedBarFill = f; }
    void PlayRunButtonAnimation() override { calls.push_back("PlayRunButtonAnimation"); }
    void setHealthUI() override { calls.push_back("setHealthUI"); }
    void OnHitPause() override { calls.push_back("OnHitPause"); }
    void OnHitResume() override { calls.push_back("OnHitResume"); }
    void OnStartNextWave() override { calls.push_back("OnStartNextWave"); }
    void KillAllEnemies() override {
        calls.push_back("KillAllEnemies");
        // The hook runs after the call is recorded, so whatever it triggers stands later in the
        // list than KillAllEnemies.
        if (onKillAllEnemies) onKillAllEnemies();
    }
    void StopAllEnemies() override { calls.push_back("StopAllEnemies"); }
    void ActiveEnemies() override { calls.push_back("ActiveEnemies"); }
    void ActiveGuns(bool a) override { calls.push_back(a ? "ActiveGuns true" : "ActiveGuns false"); }
    void Poop() override { calls.push_back("Poop"); }
    void Revive() override { calls.push_back("Revive"); }
    void SetRunParticle(bool p) override { calls.push_back(p ? "SetRunParticle true" : "SetRunParticle false"); }
    void Shake() override { calls.push_back("Shake"); }
    // The position is dropped; damage 25 with a critical hit is recorded as "HitUI 25 critical".
    void HitUI(eng::Vector3, int damage, bool critical) override {
        calls.push_back("HitUI " + std::to_string(damage) + (critical ? " critical" : ""));
    }
    void CalculateUpgrades() override { calls.push_back("CalculateUpgrades"); }
    void GetRandomCards() override { calls.push_back("GetRandomCards"); }
    void CompleteLevel() override {
        calls.push_back("CompleteLevel");
        // Asked during the call itself, because a group of writes may have ended by the time the
        // test looks.
        completedInAGroup = eng::PreferenceStore::Current().inGroup();
    }
    bool isSavedGame() const override { return levelSaysSaved; }
    void SetSavedGame(bool v) override {
        levelSaysSaved = v;
        calls.push_back(v ? "SetSavedGame true" : "SetSavedGame false");
    }
    void loadRandomMap() override { calls.push_back("loadRandomMap"); }
    void UpdateUIs() override { calls.push_back("UpdateUIs"); }
    bool IsGameSaved() override { return gameSaved; }
    // Writes nothing to storage: it notes the run and makes IsGameSaved answer true.
    void SaveCurrentGame(StateManager& run) override {
        calls.push_back("SaveCurrentGame");
        savedFrom = &run;
        gameSaved = true;
    }
    void LoadSavedGame(StateManager& run) override {
        calls.push_back("LoadSavedGame");
        // Without a hook the run is left as it is, whatever gameSaved says.
        if (onLoadSaved) onLoadSaved(run);
    }
    void ResetSavedData() override {
        calls.push_back("ResetSavedData");
        gameSaved = false;
    }

    // The start value of -1 lets a test tell a bar that was not set from one set to 0.
    float speedBarFill = -1.0f;
    bool completedInAGroup = false;  // the last CompleteLevel came inside a group of writes

private:
    // Stream formatting drops trailing zeros, so 5.0f becomes "5" and 2.5f "2.5", where
    // std::to_string would give "5.000000". It keeps six significant digits.
    static std::string Num(float v) {
        std::ostringstream s;
        s << v;
        return s.str();
    }
};

class RunTest : public StorageTest {
protected:
    RunTest() {
        StorageService::Create(E());
        Register();
        // Shared with the log, so the text can still be read here after the log lets go of it.
        events_ = std::make_shared<std::ostringstream>();
        GameEventLog::OpenStream(events_);
    }
    ~RunTest() override {
        GameEventLog::Close();
        engine.reset();
        tokens_.clear();
    }

    // A run built as the level scene builds it: fields set before its Awake. It
    // starts in the next frame.
    StateManager& MakeRun(std::vector<Wave> waves, const std::function<void(StateManager&)>& tweak = {}) {
        StateManager* run = nullptr;
        // Build holds Awake back until the lambda ends. Outside it, AddComponent would wake the
        // run before Waves could be set.
        E().Build([&] {
            run = &E().CreateObject("StateManager").AddComponent<StateManager>();
            run->Waves = std::move(waves);
            // Runs after Waves is set, so a tweak may change the waves too.
            if (tweak) tweak(*run);
        });
        return *run;
    }
    // A run that has started (one frame played).
    StateManager& StartRun(std::vector<Wave> waves, const std::function<void(StateManager&)>& tweak = {}) {
        StateManager& run = MakeRun(std::move(waves), tweak);
        Frame();
        return run;
    }

    std::string Stored(StorageCommonKeyType key) { return StorageService::Instance()->GetData(key)->Read(); }
    // The int and bool overloads keep the stored kind right, as a flag is stored as "True" or
    // "False". A float argument would be ambiguous and not compile.
    void Put(StorageCommonKeyType key, int v) { StorageService::Instance()->GetData(key)->Write(v); }
    void Put(StorageCommonKeyType key, bool v) { StorageService::Instance()->GetData(key)->Write(v); }

    // Parses the whole log again on each call, one JSON object per line; a broken line throws and
    // so fails the test.
    std::vector<nlohmann::json> Events() const {
        std::vector<nlohmann::json> out;
        std::istringstream lines(events_->str());
        for (std::string l; std::getline(lines, l);) out.push_back(nlohmann::json::parse(l));
        return out;
    }
    std::vector<nlohmann::json> Events(const std::string& name) const {
        std::vector<nlohmann::json> out;
        for (auto& e : Events())
            if (e["event"] == name) out.push_back(e);
        return out;
    }

    float TimeScale() { return E().time().timeScale; }
    // The shared wait, with this fixture's own default length.
    bool Until(const std::function<bool()>& done, double seconds = 120.0) { return EngineTest::Until(done, seconds); }

    NeighbourStandIn n;

private:
    void Register() {
        tokens_.push_back(RunNeighbour<RunHud>::RegisterPlain(n));
        tokens_.push_back(RunNeighbour<RunSpawner>::RegisterPlain(n));
        tokens_.push_back(RunNeighbour<RunGuns>::RegisterPlain(n));
        tokens_.push_back(RunNeighbour<RunHero>::RegisterPlain(n));
        tokens_.push_back(RunNeighbour<RunCameraShake>::RegisterPlain(n));
        tokens_.push_back(RunNeighbour<RunHitText>::RegisterPlain(n));
        tokens_.push_back(RunNeighbour<RunCards>::RegisterPlain(n));
        tokens_.push_back(RunNeighbour<RunLevelManager>::RegisterPlain(n));
        tokens_.push_back(RunNeighbour<RunLevelLoader>::RegisterPlain(n));
        tokens_.push_back(RunNeighbour<RunCurrencyDisplay>::RegisterPlain(n));
        tokens_.push_back(RunNeighbour<RunSavedGame>::RegisterPlain(n));
    }
    std::vector<RunNeighbourToken> tokens_;
    std::shared_ptr<std::ostringstream> events_;
};

}  // namespace testing_support
