#pragma once
// The storage service: the list of every stored entry of the game, found by key.
// One for as long as the app runs (the first wins and survives scene loads; a later
// one removes its own object). On the first launch ever it writes every entry's
// default text, then the integer flag "First" = 1; on every start it reports each
// entry that is missing or damaged, once, by key.
//
// The entries are configuration (data/storage.json, see LoadData). The service
// also calls the preference store's checkpoint at the safe points it sees: scene
// loads, app pause and quit.
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/storage_data.h"
#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/single_instance.h"

class StorageService : public eng::Behaviour, public eng::SingleInstance<StorageService> {
public:
    // The entries, in data-file order. A deque, so appending never moves an entry:
    // the references GetData hands out (GameData and SoundSettings keep theirs for
    // the service's life) stay valid until the service goes. Entries are never erased.
    std::deque<StorageData> Data;

    // Replaces every entry: only while nothing holds one (before Awake, as Create does).
    void SetEntries(std::vector<StorageData> entries);
    // Appends an entry; every reference handed out before stays valid.
    StorageData& AddEntry(StorageData entry);

    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // First-launch initialisation: for a store that has never been written (it holds
    // no key but, perhaps, the flag), every entry gets its default and the integer
    // "First" becomes 1, all in one group of writes. A flag that is not 1 in a store
    // holding anything else is damage: reported by name and set to 1, nothing reset.
    void InitCheck();
    // The same initialisation of the process's store for `entries`, outside a scene
    // (`tarnwick prefs` runs it before it reads or writes). True when it wrote defaults.
    static bool FirstLaunch(std::vector<StorageData>& entries);
    static bool FirstLaunch(std::deque<StorageData>& entries);
    // Reports every entry whose stored value is missing or damaged (StorageData::
    // Problem), once each by key; writes nothing. The first service runs it at start.
    void ReportDamaged();
    // Reset() on every entry, in list order.
    void ResetAllSavedData();
    // The first entry whose effective key equals the member's key text; nullptr if none.
    // The entry lives as long as the service (see Data).
    StorageData* GetData(StorageCommonKeyType keyType);
    // The first entry whose effective key equals `key` (exact text); nullptr if none.
    StorageData* GetData(std::string_view key);

    // Creates the service's object with the entries of `dataFile` (callbacks run once
    // the entries are in place, also outside a scene build).
    static StorageService& Create(eng::Engine& engine, const std::string& dataFile = DefaultDataFile());

    // Runs `writes` as one atomic group: all of its entry writes land, or none.
    static void WriteGroup(const std::function<void()>& writes);

    // The entries of a storage data file. Throws std::runtime_error naming the file
    // and the entry for an unknown key, a missing field, or a default that does not
    // parse with the entry's kind ("int", "float", "bool", "text", "array", "date").
    // Optional: "maxBytes" (file-wide and per entry), "maxChars" for texts, and
    // "elements": {"ints": n, "separator": s} for arrays of whole numbers.
    static std::vector<StorageData> LoadData(const std::string& path);
    // data/storage.json under the design data folder.
    static std::string DefaultDataFile();

private:
    void LogDuplicates();
    void PrepareEncryption();
};
