/*
 * Turns the wheel's JSON into a checked WheelData. Load, LoadFile and Parse differ only in where
 * the text comes from; Read does all the checking. It starts from the struct's default numbers,
 * bounds each field on its own, then compares fields with one another, since a spin ends only if
 * its speed limits fall from phase to phase. WheelCurve::Evaluate is used later, during the spin,
 * to scale the deceleration.
 */
#include "wheel/wheel_data.h"

#include <array>
#include <cmath>
#include <limits>

#include "platform/core/design_data.h"

// An empty curve gives 1, which leaves the deceleration unscaled. With keys (0, 0.2) and (1, 1), x
// = 0.5 gives 0.2 + 0.8 × 0.5 = 0.6.
float WheelCurve::Evaluate(float x) const {
    if (keys.empty()) return 1.0f;
    if (x <= keys.front().first) return keys.front().second;
    for (size_t i = 1; i < keys.size(); ++i) {
        const auto [x1, y1] = keys[i];
        if (x <= x1) {
            const auto [x0, y0] = keys[i - 1];
            return x1 > x0 ? y0 + (y1 - y0) * (x - x0) / (x1 - x0) : y1;
        }
    }
    return keys.back().second;
}

namespace {

constexpr std::array<std::pair<std::string_view, PriseType>, 3> kPrises{
    {{"Null", PriseType::Null}, {"Gems", PriseType::Gems}, {"FreeRevive", PriseType::FreeRevive}}};

WheelData Read(const eng::DataFile& file) {
    constexpr float kMax = std::numeric_limits<float>::max();
    eng::DataNode root = file.root();
    root.OnlyKeys({"_comment", "segments", "initialSpinPerSecond", "initialSpinPerSecondRandomBias",
                   "reachInitialSpeedDuration", "slowingSpinAcceleration", "slowingAccelerationCurve",
                   "stoppingSpeedLimit", "fullStopSpeedLimit", "fullStopSpeedTime", "stopAtNextChance"});
    WheelData d;
    eng::DataNode segments = root.Field("segments");
    if (segments.size() < WheelData::kMinSegments)
        segments.Fail("a wheel needs at least " + std::to_string(WheelData::kMinSegments) + " segments, got " +
                      std::to_string(segments.size()));
    for (eng::DataNode s : segments.Items()) {
        s.OnlyKeys({"priseType", "gemsAmount"});
        WheelSegmentData seg;
        seg.priseType = s.Field("priseType").Member(kPrises);
        // Read for every segment whatever its prize, but GrantPrise uses it for Gems only.
        seg.gemsAmount = s.IntOr("gemsAmount", 50, 1, 1000000);
        d.segments.push_back(seg);
    }
    d.initialSpinPerSecond = root.FloatOr("initialSpinPerSecond", d.initialSpinPerSecond, 0.5f, 100.0f);
    d.initialSpinPerSecondRandomBias =
        root.FloatOr("initialSpinPerSecondRandomBias", d.initialSpinPerSecondRandomBias, 0.0f, 100.0f);
    // Compares the final values, defaults included: a file that sets only initialSpinPerSecond to
    // 1.5 is refused because the default bias is 2.
    if (d.initialSpinPerSecondRandomBias >= d.initialSpinPerSecond)
        root.Field("initialSpinPerSecondRandomBias").Fail("must be below initialSpinPerSecond, so every spin turns forwards");
    // The lower bound keeps the divisor in the wheel's speed-up phase above zero.
    d.reachInitialSpeedDuration = root.FloatOr("reachInitialSpeedDuration", d.reachInitialSpeedDuration, 0.05f, 30.0f);
    d.slowingSpinAcceleration = root.FloatOr("slowingSpinAcceleration", d.slowingSpinAcceleration, 0.01f, 1000.0f);
    if (auto curve = root.Optional("slowingAccelerationCurve")) {
        for (eng::DataNode key : curve->Items()) {
            if (key.size() != 2) key.Fail("a key is [speed ratio, factor]");
            const float x = key.At(0).Float(0.0f, 1.0f);
            // A factor of at least 0.01 keeps the wheel losing speed at every ratio.
            const float y = key.At(1).Float(0.01f, 1.0f);
            // Evaluate takes the first key at or above x, so it needs the keys in strictly rising
            // order.
            if (!d.slowingAccelerationCurve.keys.empty() && x <= d.slowingAccelerationCurve.keys.back().first)
                key.Fail("keys must rise in speed ratio");
            d.slowingAccelerationCurve.keys.emplace_back(x, y);
        }
    }
    d.stoppingSpeedLimit = root.FloatOr("stoppingSpeedLimit", d.stoppingSpeedLimit, 1.0f, kMax);
    d.fullStopSpeedLimit = root.FloatOr("fullStopSpeedLimit", d.fullStopSpeedLimit, 0.0f, kMax);
    d.fullStopSpeedTime = root.FloatOr("fullStopSpeedTime", d.fullStopSpeedTime, 0.01f, 10.0f);
    // At least 1, so that 1 / stopAtNextChance is a probability.
    d.stopAtNextChance = root.FloatOr("stopAtNextChance", d.stopAtNextChance, 1.0f, kMax);
    // The phases must end: each limit below the speed the phase before it starts from.
    const float slowestTop = (d.initialSpinPerSecond - d.initialSpinPerSecondRandomBias) * 360.0f;
    // With the defaults the slowest top speed is (10 - 2) × 360 = 2880 degrees per second, well
    // above the limit of 220.
    if (d.stoppingSpeedLimit >= slowestTop)
        root.Field("stoppingSpeedLimit").Fail("must be below the slowest top speed (" + std::to_string(slowestTop) + ")");
    if (d.fullStopSpeedLimit >= d.stoppingSpeedLimit)
        root.Field("fullStopSpeedLimit").Fail("must be below stoppingSpeedLimit");
    return d;
}

}  // namespace

WheelData WheelData::Load() { return LoadFile(eng::DesignData::PathOf("wheel.json")); }
WheelData WheelData::LoadFile(const std::string& path) { return Read(eng::DataFile::Load(path)); }
WheelData WheelData::Parse(const std::string& text, const std::string& name) {
    return Read(eng::DataFile::Parse(text, name));
}
