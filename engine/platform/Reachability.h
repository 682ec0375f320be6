#pragma once
// Whether the internet can be reached, as the ad pacing and the analytics parameters ask it. The answer
// comes from the machine's routing tables (a default route on an interface that is not loopback), read
// at most once a second; tests and the command line can override it. Any thread.
#include <functional>
#include <optional>
#include <string_view>

namespace engine {

enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

class Reachability {
  public:
    static NetworkReachability Get();
    static bool IsInternetReachable() { return Get() != NetworkReachability::NotReachable; }

    /// A fixed answer instead of the routing tables; nullopt goes back to detection.
    static void SetOverride(std::optional<NetworkReachability> value);

    /// Reads the contents of /proc/net/route and /proc/net/ipv6_route. Mobile-data interfaces (wwan,
    /// rmnet, ppp) count as carrier networks, every other interface as a local network.
    static NetworkReachability FromRouteTables(std::string_view ipv4Routes, std::string_view ipv6Routes);
};

}  // namespace engine
