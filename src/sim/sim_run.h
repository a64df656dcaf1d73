#pragma once
// One simulated run: a level (or an endless run) played by a bot through the level
// runner, under a seed, on a store of its own, with its figures gathered from the
// game events and the runner's clocks.
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace sim {

struct SimRunSpec {
    int level = 1;
    bool endless = false;
    long long seed = 1;
    std::string bot = "default";
    float frameTime = 1.0f / 60.0f;
    double maxSeconds = 3600.0;                // of the run's clock; then the outcome is "timeout"
    std::map<std::string, std::string> store;  // stored values the run starts from (over the defaults)
    std::string levelFile;                     // a level to play instead of level N's (tests)
    std::string record;                        // write a replay of the run to this file
    std::string events;                        // write the game event log to this file
};

struct SimRunResult {
    int level = 1;
    bool endless = false;
    long long seed = 1;
    std::string outcome;      // "win", "lose", "timeout", or "error" (see error)
    double gameSeconds = 0.0; // the run's clock at its end
    double wallSeconds = 0.0;
    int wavesReached = 0;
    std::map<std::string, int> kills;  // by enemy kind (bosses too)
    int coins = 0;            // coins collected in the run
    int coinsEarned = 0;      // every coin the run gained (pickups, chests, the shop's coin offer)
    int coinsSpent = 0;       // paid in the gun shop (guns and their upgrades)
    int gems = 0;             // gems earned (credited at the settlement)
    int score = 0;            // the endless score
    double damageTaken = 0.0; // after armour
    int levelUps = 0;
    std::vector<std::string> cards;  // chosen, in order
    std::vector<std::string> guns;   // held at the end ("id@level")
    std::vector<std::string> gunsHeld;    // the same guns by their names
    std::vector<std::string> gunsBought;  // in the order bought
    double bossSeconds = 0.0;        // from the boss's arrival to its death or the run's end; 0: it never came
    bool bossKilled = false;
    int peakEnemies = 0;             // enemies on the map at once, sampled every second
    double stepMsP50 = 0.0, stepMsP99 = 0.0, stepMsMax = 0.0;  // wall time of one engine step
    // The run's process's resident memory (MiB) at 5 minutes of the run's clock (0 for
    // a shorter run) and at its end: a long run's growth is the difference.
    double rssMb5Min = 0.0, rssMbEnd = 0.0;
    std::vector<float> hp;           // hit points, once a second of the run's clock
    std::vector<int> killsPerWave;
    std::string error;

    int TotalKills() const;
    // Kills over the run's clock, per minute.
    double KillsPerMinute() const;
    nlohmann::json ToJson() const;
    // Throws nlohmann::json::exception for a record that does not fit.
    static SimRunResult FromJson(const nlohmann::json& j);
};

// Plays the run in this process (the engine, its random source and the preference
// store are the process's own while it lasts). Never throws: a failure is outcome
// "error" with its message.
SimRunResult RunOne(const SimRunSpec& spec);

}  // namespace sim
