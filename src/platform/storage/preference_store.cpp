/*
 * Implements the caching and grouping side of the preference store and leaves persistence to
 * virtual hooks. A write goes through Apply, which calls StoreValue first and then changes the
 * cache or, inside a group, the pending map; a lookup by key goes through Find, which prefers
 * pending writes to cached ones. A depth counter lets groups nest over a single back-end
 * transaction, and a successful outermost commit moves the pending writes into the cache. One
 * shared slot holds the store that Current hands out.
 */
#include "platform/storage/preference_store.h"

namespace eng {

namespace {
std::shared_ptr<PreferenceStore>& CurrentSlot() {
    static std::shared_ptr<PreferenceStore> slot;
    return slot;
}

}  // namespace

PreferenceStore& PreferenceStore::Current() {
    auto& slot = CurrentSlot();
    // Also reached after Install(nullptr): the empty slot is then filled with a new in-memory
    // store.
    if (!slot) slot = std::make_shared<MemoryPreferenceStore>();
    return *slot;
}

std::shared_ptr<PreferenceStore> PreferenceStore::Install(std::shared_ptr<PreferenceStore> store) {
    auto& slot = CurrentSlot();
    std::shared_ptr<PreferenceStore> previous = std::move(slot);
    slot = std::move(store);
    return previous;
}

const PreferenceStore::Value* PreferenceStore::Find(std::string_view key) const {
    if (depth_ > 0) {
        auto p = pending_.find(key);
        // A pending delete hides the cached value: the key is absent inside the group, though
        // values_ still holds it.
        if (p != pending_.end()) return p->second ? &*p->second : nullptr;
    }
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view def) const {
    const Value* v = Find(key);
    if (v)
        if (const auto* s = std::get_if<std::string>(v)) return *s;
    return std::string(def);
}

int PreferenceStore::GetInt(std::string_view key, int def) const {
    const Value* v = Find(key);
    if (v)
        if (const auto* i = std::get_if<int>(v)) return *i;
    return def;
}

float PreferenceStore::GetFloat(std::string_view key, float def) const {
    const Value* v = Find(key);
    if (v)
        if (const auto* f = std::get_if<float>(v)) return *f;
    return def;
}

bool PreferenceStore::HasKey(std::string_view key) const { return Find(key) != nullptr; }

std::optional<PreferenceStore::Value> PreferenceStore::Get(std::string_view key) const {
    const Value* v = Find(key);
    if (!v) return std::nullopt;
    return *v;
}

std::vector<std::string> PreferenceStore::Keys() const {
    std::map<std::string, bool, std::less<>> all;
    for (const auto& [k, v] : values_) all[k] = true;
    // Pending writes overlay the cached keys: with a and b cached, b deleted and c set in the
    // group, the result is a and c.
    if (depth_ > 0)
        for (const auto& [k, v] : pending_) all[k] = v.has_value();
    std::vector<std::string> out;
    for (const auto& [k, present] : all)
        if (present) out.push_back(k);
    return out;
}

namespace {

// Adds the time from `start` to the end of the scope to `total`, however the scope ends.
struct AddElapsed {
    std::chrono::nanoseconds& total;
    std::chrono::steady_clock::time_point start;
    ~AddElapsed() { total += std::chrono::steady_clock::now() - start; }
};

}  // namespace

void PreferenceStore::SetString(std::string_view key, std::string_view value) { Apply(key, std::string(value)); }
void PreferenceStore::SetInt(std::string_view key, int value) { Apply(key, value); }
void PreferenceStore::SetFloat(std::string_view key, float value) { Apply(key, value); }
void PreferenceStore::DeleteKey(std::string_view key) { Apply(key, std::monostate{}); }

template <class F>
void PreferenceStore::Counted(F&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        ++failedWrites_;
        lastWriteFailure_ = e.what();
        throw;
    }
}

void PreferenceStore::Apply(std::string_view key, Change change) {
    std::string k(key);
    // Persist first: a failed write must leave what readers see unchanged.
    if (depth_ > 0) {
        // Not timed here: the group's own span, from groupOpened_ on, already includes it.
        Counted([&] { StoreValue(k, change); });
    } else {
        const AddElapsed timed{timeInWrites_, std::chrono::steady_clock::now()};
        Counted([&] { StoreValue(k, change); });
    }
    // The row is replaced whole: whatever was wrong with it is gone.
    if (auto d = damaged_.find(k); d != damaged_.end()) damaged_.erase(d);
    std::optional<Value> value;
    std::visit(
        [&](auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (!std::is_same_v<T, std::monostate>) value = std::move(x);
        },
        change);
    if (depth_ > 0) {
        pending_[k] = std::move(value);
    } else if (value) {
        values_[k] = std::move(*value);
    } else {
        values_.erase(k);
    }
}

void PreferenceStore::LoadCached(std::string key, Value value) { values_[std::move(key)] = std::move(value); }

void PreferenceStore::LoadDamaged(std::string key, std::string why) { damaged_[std::move(key)] = std::move(why); }

void PreferenceStore::BeginGroup() {
    if (depth_ == 0) {
        groupOpened_ = std::chrono::steady_clock::now();
        // If this throws, depth_ has not been raised yet, so the group is not open and needs no
        // commit or rollback.
        Counted([&] { BeginTransaction(); });
        pending_.clear();
        rollbackOnly_ = false;
    }
    ++depth_;
}

void PreferenceStore::CommitGroup() {
    if (depth_ == 0) throw PreferenceStoreError("CommitGroup without BeginGroup: open a group first");
    // An inner commit only lowers the count, say from 2 to 1; the writes stay pending until the
    // outermost one.
    if (--depth_ > 0) return;
    const AddElapsed timed{timeInWrites_, groupOpened_};
    if (rollbackOnly_) {
        RollbackTransaction();
        pending_.clear();
        throw PreferenceStoreError("the group of preference writes was rolled back; none of its writes was kept");
    }
    try {
        Counted([&] { CommitTransaction(); });
    } catch (...) {
        // The back end has rolled back; forget the group's writes.
        pending_.clear();
        throw;
    }
    // The cache changes only now, after the back end has committed; an empty value removes the
    // key.
    for (auto& [k, v] : pending_) {
        if (v) values_[k] = std::move(*v);
        else values_.erase(k);
    }
    pending_.clear();
}

void PreferenceStore::RollbackGroup() {
    // Returns quietly, unlike CommitGroup, since PreferenceGroup calls this from its destructor.
    if (depth_ == 0) return;
    if (--depth_ > 0) {
        // The inner group has no transaction of its own to undo. Its writes stay visible to reads
        // until the outermost group ends, and a commit of that group then throws.
        rollbackOnly_ = true;
        return;
    }
    pending_.clear();
    rollbackOnly_ = false;
    RollbackTransaction();
    timeInWrites_ += std::chrono::steady_clock::now() - groupOpened_;
}

void PreferenceStore::WriteGroup(const std::function<void()>& writes) {
    // If writes throws, the destructor rolls back. Inside an already open group this dooms the
    // outer group too, even if the caller catches the exception.
    PreferenceGroup group(*this);
    writes();
    group.Commit();
}

}  // namespace eng
