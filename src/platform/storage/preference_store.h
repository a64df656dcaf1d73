#pragma once
// The key-value preference store: text, integer and float values by key, kept
// across launches. Values are cached in memory, so reads never touch the disk; a
// write returns once it is committed (for the SQLite store: in its log, safe from a
// kill of the game; its own thread syncs the log to the disk right after).
//
// Groups: writes between BeginGroup and CommitGroup land all together or not at
// all (one transaction). Reads inside a group see its pending writes. Groups nest:
// inner ones join the outermost, and a rollback anywhere rolls back the whole group.
//
// The game uses one process-wide store (Current()); the executable installs the
// SQLite store at start-up, tests install their own or get an in-memory one.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace eng {

class PreferenceStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PreferenceStore {
public:
    using Value = std::variant<std::string, int, float>;

    PreferenceStore() = default;
    virtual ~PreferenceStore() = default;
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // [SECTION] Values. A read of an absent key, or of a key holding another kind
    // of value, gives `def`.
    std::string GetString(std::string_view key, std::string_view def = {}) const;
    int GetInt(std::string_view key, int def = 0) const;
    float GetFloat(std::string_view key, float def = 0.0f) const;
    bool HasKey(std::string_view key) const;
    // The value stored under `key`, of whichever kind; none when absent.
    std::optional<Value> Get(std::string_view key) const;
    // Every key in the store, sorted.
    std::vector<std::string> Keys() const;

    // Committed when it returns (outside a group); a failed write throws and leaves
    // the cached value as it was.
    void SetString(std::string_view key, std::string_view value);
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void DeleteKey(std::string_view key);

    // [SECTION] Groups
    void BeginGroup();
    // Commits the outermost group (inner ones only close). Throws when the group was
    // rolled back or the commit failed; nothing of the group is kept then.
    void CommitGroup();
    void RollbackGroup();
    bool inGroup() const { return depth_ > 0; }
    // Runs `writes` as one group: committed when it returns, rolled back when it throws.
    void WriteGroup(const std::function<void()>& writes);

    // [SECTION] Damage found on opening
    // Rows of the back end that hold no value of a known kind (an unknown kind, a NULL
    // or a blob where a text belongs), by key with what is wrong. Such a key reads as
    // absent and Keys() leaves it out; a write to it replaces the row and the record.
    const std::map<std::string, std::string, std::less<>>& DamagedRows() const { return damaged_; }

    // [SECTION] Upkeep
    // A safe point (scene load, app pause, quit): moves logged writes into the main
    // file. Never call it inside a group; it is skipped there.
    virtual void Checkpoint() {}
    virtual std::string Describe() const = 0;
    // False for a store whose values end with the process.
    virtual bool isPersistent() const { return true; }
    // Writes and groups the back end refused since the store was made (a full disk, a
    // file-size limit), and the message of the last one: the game logs and carries on,
    // a tool run can still tell that something it did was not kept.
    int failedWrites() const { return failedWrites_; }
    // Time the caller has spent in this store's writes since it was made: each group
    // from its opening to its commit or rollback, each write outside a group. A frame's
    // share of saving is the difference across it (the saves benchmark).
    std::chrono::nanoseconds timeInWrites() const { return timeInWrites_; }
    const std::string& lastWriteFailure() const { return lastWriteFailure_; }

    // [SECTION] The process-wide store
    static PreferenceStore& Current();
    // Installs `store` as Current(); returns the previous one (may be null).
    static std::shared_ptr<PreferenceStore> Install(std::shared_ptr<PreferenceStore> store);

protected:
    // Back-end hooks. StoreValue persists one change (a null value deletes the key);
    // outside a transaction it must be durable on return.
    using Change = std::variant<std::monostate, std::string, int, float>;
    virtual void StoreValue(const std::string& key, const Change& change) = 0;
    virtual void BeginTransaction() = 0;
    virtual void CommitTransaction() = 0;
    virtual void RollbackTransaction() = 0;  // must not throw
    // For back ends loading their content at open.
    void LoadCached(std::string key, Value value);
    void LoadDamaged(std::string key, std::string why);

private:
    const Value* Find(std::string_view key) const;
    void Apply(std::string_view key, Change change);

    std::map<std::string, Value, std::less<>> values_;
    std::map<std::string, std::string, std::less<>> damaged_;
    std::map<std::string, std::optional<Value>, std::less<>> pending_;  // writes of the open group; nullopt deletes
    int depth_ = 0;
    bool rollbackOnly_ = false;
    int failedWrites_ = 0;
    std::string lastWriteFailure_;
    std::chrono::nanoseconds timeInWrites_{0};
    std::chrono::steady_clock::time_point groupOpened_{};

    // Runs a back-end step; a refusal is counted and passed on.
    template <class F>
    void Counted(F&& step);
};

// The store of tests and tools: nothing leaves the process.
class MemoryPreferenceStore final : public PreferenceStore {
public:
    std::string Describe() const override { return "in-memory preference store"; }
    bool isPersistent() const override { return false; }

protected:
    void StoreValue(const std::string&, const Change&) override {}
    void BeginTransaction() override {}
    void CommitTransaction() override {}
    void RollbackTransaction() override {}
};

// Scoped group: commit explicitly; leaving the scope without Commit rolls back.
class PreferenceGroup {
public:
    explicit PreferenceGroup(PreferenceStore& store) : store_(store) { store_.BeginGroup(); }
    ~PreferenceGroup() {
        if (!done_) store_.RollbackGroup();
    }
    PreferenceGroup(const PreferenceGroup&) = delete;
    PreferenceGroup& operator=(const PreferenceGroup&) = delete;
    void Commit() {
        done_ = true;
        store_.CommitGroup();
    }

private:
    PreferenceStore& store_;
    bool done_ = false;
};

}  // namespace eng
