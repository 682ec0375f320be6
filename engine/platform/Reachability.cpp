/*
 * Reduces the kernel's IPv4 and IPv6 route listings to the best kind of network that has a default
 * route. The parser works on plain text and keeps no state, so it can be fed made-up tables. Get
 * wraps it with one shared record, guarded by a mutex, that holds the forced answer and the last
 * detected one with its time.
 */
#include "engine/platform/Reachability.h"

#include <chrono>
#include <mutex>
#include <sstream>
#include <string>

#include "engine/platform/DataFolder.h"

namespace engine {

namespace {

struct State {
    std::mutex mutex;
    std::optional<NetworkReachability> override;
    // Empty until the first detection; readAt has no meaning before then.
    std::optional<NetworkReachability> cached;
    std::chrono::steady_clock::time_point readAt;
};
State& S() {
    // Built on first use, so a call made during static initialisation still finds a constructed
    // mutex.
    static State s;
    return s;
}

NetworkReachability KindOf(std::string_view iface) {
    for (std::string_view mobile : {"wwan", "rmnet", "ppp"})
        if (iface.substr(0, mobile.size()) == mobile)
            return NetworkReachability::ReachableViaCarrierDataNetwork;
    return NetworkReachability::ReachableViaLocalAreaNetwork;
}

// Local area beats carrier when both have a default route, as a phone prefers its Wi-Fi.
void Consider(NetworkReachability& best, NetworkReachability found) {
    // Relies on the numeric order of the enumerators: renumbering them changes which network wins.
    if (static_cast<int>(found) > static_cast<int>(best)) best = found;
}

}  // namespace

NetworkReachability Reachability::FromRouteTables(std::string_view ipv4Routes, std::string_view ipv6Routes) {
    NetworkReachability best = NetworkReachability::NotReachable;
    {
        // Iface Destination Gateway Flags ... Mask ...; the first line is a header.
        std::istringstream in{std::string(ipv4Routes)};
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream f(line);
            std::string iface, dest, gateway, flags, refcnt, use, metric, mask;
            // A line with fewer than eight columns is skipped whole.
            if (!(f >> iface >> dest >> gateway >> flags >> refcnt >> use >> metric >> mask)) continue;
            // Flags are printed in hex: "0003" gives 3, whose lowest bit marks the route as up.
            unsigned long fl = std::strtoul(flags.c_str(), nullptr, 16);
            bool up = (fl & 0x1) != 0;
            if (up && dest == "00000000" && mask == "00000000" && iface != "lo")
                Consider(best, KindOf(iface));
        }
    }
    {
        // dest prefixlen src srclen nexthop metric refcnt use flags iface
        std::istringstream in{std::string(ipv6Routes)};
        std::string line;
        // The IPv6 table has no header, so its first line is already a route.
        while (std::getline(in, line)) {
            std::istringstream f(line);
            std::string dest, prefix, src, srclen, nexthop, metric, refcnt, use, flags, iface;
            if (!(f >> dest >> prefix >> src >> srclen >> nexthop >> metric >> refcnt >> use >> flags >>
                  iface))
                continue;
            unsigned long fl = std::strtoul(flags.c_str(), nullptr, 16);
            bool up = (fl & 0x1) != 0;
            bool reject = (fl & 0x200) != 0;  // RTF_REJECT: an unreachable placeholder route
            if (up && !reject && prefix == "00" && dest == std::string(32, '0') && iface != "lo")
                Consider(best, KindOf(iface));
        }
    }
    return best;
}

NetworkReachability Reachability::Get() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // The cache is left alone here, so lifting the override within a second of the last read
    // returns that earlier answer.
    if (s.override) return *s.override;
    auto now = std::chrono::steady_clock::now();
    // Asked every frame by every rewarded button: reading the tables once a second is plenty.
    if (!s.cached || now - s.readAt > std::chrono::seconds(1)) {
        auto v4 = ReadFile("/proc/net/route");
        auto v6 = ReadFile("/proc/net/ipv6_route");
        // A table that cannot be read counts as empty: the other one can still give an answer, and
        // without both the result is NotReachable.
        s.cached = FromRouteTables(v4 ? *v4 : std::string(), v6 ? *v6 : std::string());
        s.readAt = now;
    }
    return *s.cached;
}

void Reachability::SetOverride(std::optional<NetworkReachability> value) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.override = value;
}

}  // namespace engine
