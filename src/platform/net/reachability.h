#pragma once
// The cheap local test that the machine could reach the internet at all, asked
// before any request is sent. No packet is sent: on Linux it answers yes when the
// routing table holds a default route (IPv4 0.0.0.0/0 in /proc/net/route, or IPv6
// ::/0 in /proc/net/ipv6_route) that is up, is not a reject route and does not go
// through the loopback interface; any kind of link counts. Where those tables
// cannot be read it answers yes and lets the requests find out.
//
// The setting "net.reachability" overrides the answer: "auto" (default), "online"
// or "offline" (for playing against the local stand-in on a machine without a
// network, and for tests).
namespace eng {

bool IsInternetReachable();
// The routing-table rule alone, without the setting.
bool HasDefaultRoute();

}  // namespace eng
