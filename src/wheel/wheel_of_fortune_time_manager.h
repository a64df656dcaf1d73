#pragma once
// Whether today's free spin of the reward wheel is still open, by the trusted
// Pacific date of the scene's TimeManager (never the machine's clock), and marking
// it used. Without a trusted time the free spin is not offered.
#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"

class TimeManager;

class WheelOfFortuneTimeManager : public eng::Behaviour {
public:
    eng::WeakRef<TimeManager> timeManager;  // the scene's, found by type on first use

    // True when a trusted time is known and its calendar date is strictly later than
    // the stored date of the last free spin (or no readable date is stored).
    bool IsAvailable();
    // Stores the trusted date and time as the last free spin. Without a trusted time
    // nothing is stored and the answer is false.
    bool OnUsedDailySpin();

private:
    TimeManager* Time();
};
