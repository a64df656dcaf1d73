#pragma once
// The reward wheel's design data (data/wheel.json): the segments in angular order
// and the numbers that shape a spin. Read once per screen; a bad file throws
// eng::DesignDataError naming the file, the entry and the field.
#include <string>
#include <utility>
#include <vector>

#include "wheel/prise_type.h"

struct WheelSegmentData {
    PriseType priseType = PriseType::Null;
    int gemsAmount = 50;
};

// A curve of float of float: linear between its keys, flat past either end.
struct WheelCurve {
    std::vector<std::pair<float, float>> keys;  // by rising x
    float Evaluate(float x) const;
};

struct WheelData {
    std::vector<WheelSegmentData> segments;
    float initialSpinPerSecond = 10.0f;
    float initialSpinPerSecondRandomBias = 2.0f;
    float reachInitialSpeedDuration = 1.0f;
    float slowingSpinAcceleration = 1.0f;
    WheelCurve slowingAccelerationCurve;
    float stoppingSpeedLimit = 220.0f;
    float fullStopSpeedLimit = 40.0f;
    float fullStopSpeedTime = 0.3f;
    float stopAtNextChance = 40.0f;

    // Fewer segments than this make a segment wider than 90 degrees, and the stopping
    // phase, which aims up to one and a half segments ahead, would then aim backwards.
    static constexpr size_t kMinSegments = 4;

    static WheelData Load();
    static WheelData LoadFile(const std::string& path);
    static WheelData Parse(const std::string& text, const std::string& name);
};
