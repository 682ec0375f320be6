// Haptics by kind, the URL opener's refusal of anything but plain web links, and reachability.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Reachability.h"
#include "engine/platform/UrlOpener.h"

using namespace engine;

namespace {

// The kinds passed to Play are chosen so that each takes its own path: HeavyImpact and 5 reach the
// backend, None is dropped before it, and 42 matches no kind and leaves only a log line. With the
// backend removed, a valid kind is logged by name instead.
TEST(HapticsTest, PlaysOnTheBackendOrLogsTheKind) {
    std::vector<HapticKind> played;
    // Holds a reference to the local played, so the backend has to be replaced before this test
    // returns.
    Haptics::SetBackend([&](HapticKind k, const HapticPattern& p) {
        played.push_back(k);
        return p.milliseconds > 0;
    });
    LogCapture capture;
    Haptics::Play(HapticKind::HeavyImpact);
    Haptics::Play(HapticKind::None);
    // The integer form maps a raw value to a kind first: 5 arrives at the backend as MediumImpact.
    Haptics::Play(int32_t{5});
    Haptics::Play(int32_t{42});
    EXPECT_EQ(played, (std::vector<HapticKind>{HapticKind::HeavyImpact, HapticKind::MediumImpact}));
    EXPECT_TRUE(capture.Contains("Unknown haptic kind 42"));

    // An empty function removes the backend, which both ends the use of played and turns on the
    // logging path checked next.
    Haptics::SetBackend({});
    Haptics::Play(HapticKind::SoftImpact);
    EXPECT_TRUE(capture.Contains("Haptic SoftImpact"));
}

// A refused URL must return false and also never reach the launcher, so both the result and the
// recorded launches are compared for every case.
TEST(UrlOpenerTest, PassesOnlyPlainWebLinksUnchanged) {
    std::vector<std::string> launched;
    UrlOpener::SetLauncher([&](const std::string& url) {
        launched.push_back(url);
        return true;
    });
    struct Case {
        const char* url;
        bool opens;
    };
    // The scheme is matched without regard to case, and mailto opens as well as http and https.
    // Refused are other schemes, text without a scheme, a space or line break anywhere in the URL,
    // and a scheme with no host after it.
    for (const Case& c :
         {Case{"https://example.com/privacy?lang=de", true}, Case{"HTTP://example.com", true},
          Case{"mailto:support@example.com", true},
          // Shell characters are harmless without a shell: the handler gets them verbatim.
          Case{"https://example.com/$(reboot);x`id`", true}, Case{"file:///etc/passwd", false},
          Case{"javascript:alert(1)", false}, Case{"--help", false}, Case{"example.com", false},
          Case{"https://exa mple.com", false}, Case{"https://example.com/\nrm", false},
          Case{"https://", false}, Case{"", false}}) {
        // Emptied per case, so that a launch from an earlier URL cannot satisfy or spoil the
        // comparison.
        launched.clear();
        EXPECT_EQ(UrlOpener::Open(c.url), c.opens) << c.url;
        EXPECT_EQ(launched, c.opens ? std::vector<std::string>{c.url} : std::vector<std::string>{}) << c.url;
    }
    // The launcher refers to the local launched vector, so it must not outlive this test.
    UrlOpener::SetLauncher({});
}

// Feeds made-up Linux IPv4 and IPv6 route tables as text, so the result does not depend on the
// machine. A default route has destination and mask both zero; the interface name then separates
// wwan0 (carrier data) from wlan0 and eth0 (local network).
TEST(ReachabilityTest, DefaultRouteOnARealInterfaceMeansReachable) {
    const char* header =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    std::string wifi =
        std::string(header) + "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n";
    std::string mobile =
        std::string(header) + "wwan0\t00000000\t01010A0A\t0003\t0\t0\t700\t00000000\t0\t0\t0\n";
    // Destination and mask are not zero, so this row covers one subnet only and is no default
    // route.
    std::string lanOnly =
        std::string(header) + "eth0\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
    // A default route whose flags are 0002 instead of 0003: the lowest bit, which marks a route as
    // up, is missing.
    std::string down = std::string(header) + "eth0\t00000000\t0101A8C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n";
    std::string v6 =
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
        "fe800000000000000000000000000001 00000400 00000001 00000000 00000003 eth0\n";
    // An all-zero destination on the loopback interface must not count as a way out.
    std::string v6lo =
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
        "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200 lo\n";
    using R = NetworkReachability;
    EXPECT_EQ(Reachability::FromRouteTables(wifi, ""), R::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(Reachability::FromRouteTables(mobile, ""), R::ReachableViaCarrierDataNetwork);
    // The substr call cuts the header line from the second table, leaving one header followed by
    // two rows. Wi-Fi wins, being both first and lower in metric (600 against 700).
    EXPECT_EQ(Reachability::FromRouteTables(wifi + mobile.substr(mobile.find('\n') + 1), ""),
              R::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(Reachability::FromRouteTables(lanOnly, ""), R::NotReachable)
        << "a local route is not the internet";
    EXPECT_EQ(Reachability::FromRouteTables(down, ""), R::NotReachable);
    // The IPv4 table has no rows here, so the IPv6 default route alone must be enough.
    EXPECT_EQ(Reachability::FromRouteTables(header, v6), R::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(Reachability::FromRouteTables(header, v6lo), R::NotReachable);
    EXPECT_EQ(Reachability::FromRouteTables("", ""), R::NotReachable);
}

// The override is static state shared by the whole process, so it has to be cleared again before
// the test ends.
TEST(ReachabilityTest, OverrideWinsUntilCleared) {
    Reachability::SetOverride(NetworkReachability::NotReachable);
    EXPECT_FALSE(Reachability::IsInternetReachable());
    Reachability::SetOverride(NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(Reachability::Get(), NetworkReachability::ReachableViaCarrierDataNetwork);
    Reachability::SetOverride(std::nullopt);
    // No expectation on the value, since it depends on the network of the machine running the
    // test.
    Reachability::Get();  // reads the machine's tables without failing
}

}  // namespace
