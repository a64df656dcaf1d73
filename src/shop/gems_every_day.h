#pragma once
// The daily gems: once per Pacific calendar day (the trusted time service's date,
// never the machine's clock), the first start of a scene holding this component adds
// `gemsAmount` to the stored gem balance. The balance and the time of the grant are
// stored in one group, so a grant is never made without its date (and never
// repeated because its date was lost). A date later than today (a time service or
// clock set back) grants nothing until the stored day has passed.
#include <optional>

#include "platform/core/behaviour.h"
#include "platform/core/date_time.h"
#include "platform/core/task.h"
#include "platform/core/weak_ref.h"

class StorageService;

class GemsEveryDay : public eng::Behaviour {
public:
    static constexpr const char* kAdded = "Premium Daily Gems Added!";
    static constexpr const char* kNoTime = "Problem in getting time from internet";

    eng::WeakRef<StorageService> storageService;  // StorageService::Instance() on first use
    int gemsAmount = 2000;
    bool checking = false;  // a grant is in flight (waiting for the time service)

    // Runs the grant (a routine; its failures go to the log).
    void AddGems();
    // Whether today's Pacific date is later than the stored grant's date (true when
    // none is stored or it does not parse). Throws kNoTime without a trusted time.
    eng::Task<bool> CheckTimeForAdding();
    void UpdateGems();

    // The Pacific time the last check read (what a grant stores).
    const std::optional<eng::DateTime>& checkedTime() const { return checked_; }

protected:
    void Start() override;

private:
    eng::Task<> AddGemsRoutine();
    eng::Task<> Grant();
    StorageService* Storage();
    std::optional<eng::DateTime> checked_;
};
