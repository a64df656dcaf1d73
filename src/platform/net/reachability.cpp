/*
 * Decides from the setting first, and the kernel's routing tables second, whether the network can
 * be reached. IsInternetReachable returns early for a forced mode; only auto goes on to
 * HasDefaultRoute, which combines the IPv4 and IPv6 scans. The tables are read anew on each scan,
 * so a change of network shows at the next call.
 */
#include "platform/net/reachability.h"

#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/settings.h"

namespace eng {

namespace {

constexpr unsigned long kRouteUp = 0x0001;      // RTF_UP
constexpr unsigned long kRouteReject = 0x0200;  // RTF_REJECT

// 1: a usable default route, 0: none, -1: the table cannot be read.
int DefaultRouteV4() {
    std::ifstream in("/proc/net/route");
    if (!in) return -1;
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string iface, dest, gateway, flags, refcnt, use, metric, mask;
        if (!(f >> iface >> dest >> gateway >> flags >> refcnt >> use >> metric >> mask)) continue;
        unsigned long fl = std::stoul(flags, nullptr, 16);
        if (dest == "00000000" && mask == "00000000" && (fl & kRouteUp) && !(fl & kRouteReject) && iface != "lo")
            return 1;
    }
    return 0;
}

int DefaultRouteV6() {
    std::ifstream in("/proc/net/ipv6_route");
    if (!in) return -1;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string dest, destLen, src, srcLen, next, metric, refcnt, use, flags, iface;
        if (!(f >> dest >> destLen >> src >> srcLen >> next >> metric >> refcnt >> use >> flags >> iface)) continue;
        unsigned long fl = std::stoul(flags, nullptr, 16);
        if (dest == std::string(32, '0') && destLen == "00" && (fl & kRouteUp) && !(fl & kRouteReject) && iface != "lo")
            return 1;
    }
    return 0;
}

}  // namespace

bool HasDefaultRoute() {
    int v4 = DefaultRouteV4();
    int v6 = DefaultRouteV6();
    // Only two unreadable tables give the benefit of the doubt; one unreadable and the other
    // without a route gives false.
    if (v4 < 0 && v6 < 0) return true;
    return v4 == 1 || v6 == 1;
}

bool IsInternetReachable() {
    std::string mode = Settings::Global().GetString("net.reachability", "auto");
    if (mode == "online") return true;
    if (mode == "offline") return false;
    if (mode != "auto") throw SettingsError("setting 'net.reachability': expected auto, online or offline, got '" + mode + "'");
    return HasDefaultRoute();
}

}  // namespace eng
