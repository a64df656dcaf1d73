#pragma once
// The ad unit id of an ad entry for one operating system.
#include <string>

#include "services/ad_types.h"

class AppLovinAdIdDataRegister {
public:
    OSType os = OSType::Unknown;
    std::string adUnitId;  // the SDK's ad unit id (a setting)

    AppLovinAdIdDataRegister() = default;
    explicit AppLovinAdIdDataRegister(OSType osType) : os(osType) {}

    OSType GetOsType() const { return os; }
    const std::string& GetAdUnitId() const { return adUnitId; }
};
