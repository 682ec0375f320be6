// The wrapper over the installed local network, driven by ads.json as a player's run would be.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/services/Services.h"
#include "kit/ads/AdManager.h"
#include "tests/engine/services/ServicesFixture.h"
#include "tests/kit/ads/AdTestSupport.h"

using namespace kit;

namespace {

// One run of the wrapper: the network settings, the slot to show and the log lines to look for.
// The strings use EventLog's exact format, since they are compared as whole lines.
struct Scenario {
    const char* name;
    const char* adsJson;
    int32_t slot;                       // shown once everything has loaded
    double seconds;                     // run this long after the request
    std::vector<std::string> expected;  // each must appear
    std::vector<std::string> absent;    // none may appear
};
// Logs and ctest names show a case by its name rather than its bytes.
void PrintTo(const Scenario& c, std::ostream* os) {
    *os << c.name;
}

// Serves both the table of scenarios and the single tests below. Those written with TEST_F have no
// parameter, so they call Start() with their own settings and must not use GetParam().
class LocalNetworkIntegrationTest : public svctest::DataFolderTest,
                                    public ::testing::WithParamInterface<Scenario> {
  protected:
    LocalNetworkIntegrationTest() : runtime(engine::RuntimeOptions{1.0 / 60.0, nullptr}) {
        EventManager::Reset();
    }
    // The body runs before the members are destroyed, so the scene's components are cleared while
    // the runtime and the log they may still reach exist.
    ~LocalNetworkIntegrationTest() override {
        runtime.ActiveScene().Clear();
        EventManager::Reset();
    }
    // The order matters: the settings file is written before the services are installed, and the
    // log subscribes before the AdManager exists so that the init event cannot be missed.
    void Start(const std::string& adsJson) {
        Write("ads.json", adsJson);
        engine::services::ServiceOptions o;
        o.controllerRumble = false;
        o.openUrls = false;
        ASSERT_TRUE(engine::services::Install(runtime, o));
        log.Subscribe();
        ads = &engine::GameObject::Create("Ads").AddComponent<AdManager>();
        ads->m_sdkKey = "integration-key-000";
        // The two lists run in parallel and their index is the slot number used throughout: slot 0
        // is "inter" without a reward, slot 1 is "reward" with one.
        ads->CreateOnStart({"inter", "reward"}, {false, true});
        ads->AllowLoadingAds();
    }
    void Seconds(double s) {
        for (int i = 0, n = static_cast<int>(s * 60 + 0.5); i < n; ++i) runtime.Step();
    }
    // Dereferences the current network, so it may only be used after Start() has installed the
    // services.
    engine::services::LocalAdNetwork& Network() { return *engine::services::LocalAdNetwork::Current(); }

    engine::Runtime runtime;
    adtest::EventLog log;
    AdManager* ads = nullptr;
};

TEST_P(LocalNetworkIntegrationTest, EventsFollowTheNetworkSettings) {
    const Scenario& s = GetParam();
    Start(s.adsJson);
    // With a load delay of 0.5 s, 1.5 s (90 frames) leaves both slots time to load before the show
    // is requested, unless the scenario makes loading fail.
    Seconds(1.5);
    ads->ShowAd(s.slot);
    Seconds(s.seconds);
    // Order and repeats are left open: an expected line may occur several times, for example when
    // a failed load is tried again, but an absent line must not occur once.
    for (auto& line : s.expected)
        EXPECT_GE(log.Count(line), 1) << line << " in " << ::testing::PrintToString(log.lines);
    for (auto& line : s.absent)
        EXPECT_EQ(log.Count(line), 0) << line << " in " << ::testing::PrintToString(log.lines);
}

// The run time of a case follows from its settings: an advertisement that closes itself after 6 s
// is watched for 8 s, one that closes after 4 s for 6 s. Failed loads end in a timeout error
// within 11 s, while a failed show is reported at once as info and not as a timeout. Without an
// initialisation answer the interstitial is still shown. The lambda at the end names the cases,
// and GoogleTest accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(AdsJson, LocalNetworkIntegrationTest,
                         ::testing::Values(Scenario{"RewardedWatchedToTheEnd",
                                                    R"({"auto_close": 6, "load_delay": 0.5})",
                                                    1,
                                                    8,
                                                    {"init", "shown_rewarded 1", "reward 1 1", "closed 1"},
                                                    {"error 1 Timeout"}},
                                           Scenario{"InterstitialClosedByItself",
                                                    R"({"auto_close": 4, "load_delay": 0.5})",
                                                    0,
                                                    6,
                                                    {"shown_unrewarded 0", "closed 0"},
                                                    {"reward 0 1"}},
                                           Scenario{"LoadsFail",
                                                    R"({"load_fail": true, "load_delay": 0.5})",
                                                    1,
                                                    11,
                                                    {"info 0 FailedToLoadAd", "info 1 FailedToLoadAd",
                                                     "error 1 Timeout"},
                                                    {"shown_rewarded 1"}},
                                           Scenario{"ShowsFail",
                                                    R"({"show_fail": true, "load_delay": 0.5})",
                                                    1,
                                                    3,
                                                    {"info 1 FailedToShowAd"},
                                                    {"shown_rewarded 1", "error 1 Timeout"}},
                                           Scenario{"InitialisationNeverComes",
                                                    R"({"init_never": true, "load_delay": 0.5})",
                                                    0,
                                                    2,
                                                    {"shown_unrewarded 0"},
                                                    {"init"}},
                                           Scenario{"NeverCloses",
                                                    R"({"never_close": true, "load_delay": 0.5})",
                                                    0,
                                                    60,
                                                    {"shown_unrewarded 0"},
                                                    {"closed 0"}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(LocalNetworkIntegrationTest, PlayerClosesTheTestInterstitialAndOnlyThatSlotReloads) {
    Start(R"({"load_delay": 0.5})");
    Seconds(1.5);
    ASSERT_EQ(ads->State(), AdState::AdLoaded);
    ads->ShowAd(0);
    Seconds(1);
    ASSERT_TRUE(Network().IsFullscreenShowing());
    // One second after the request the close button does not work yet; three seconds later the
    // same press is accepted.
    EXPECT_FALSE(Network().PressClose());
    Seconds(3);
    EXPECT_TRUE(Network().PressClose());
    // Six frames for the closing to travel from the network through the wrapper to the log.
    Seconds(0.1);
    EXPECT_EQ(log.Count("closed 0"), 1);
    // Longer than the load delay of 0.5 s, so slot 0 has been filled again by the time the states
    // are read.
    Seconds(1);
    EXPECT_EQ(ads->GetStateForAd(0), AdState::AdLoaded);
    EXPECT_EQ(ads->GetStateForAd(1), AdState::AdLoaded);
    EXPECT_EQ(ads->State(), AdState::AdLoaded);
}

// Follows a banner from the kit's request to the network: Bottom has to arrive as BottomCenter,
// with a black background although the test asks for no colour.
TEST_F(LocalNetworkIntegrationTest, BannerAppearsAtTheBottomOnceLoaded) {
    Start("{}");
    ads->ShowBanner("banner", BannerAdPosition::Bottom);
    Seconds(1);
    auto banner = Network().VisibleBanner();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->position, engine::services::BannerPosition::BottomCenter);
    EXPECT_EQ(banner->background, engine::Color::Black());
    EXPECT_EQ(log.Count("banner Loaded"), 1);
}

// Installs directly instead of through Start(), because failure is the expected result. One
// unknown word spoils the whole list even though load_fail is a mode the network has, and no
// services module may be left behind.
TEST_F(LocalNetworkIntegrationTest, UnknownModeRefusesToInstall) {
    engine::services::ServiceOptions o;
    o.controllerRumble = false;
    o.adsModes = "load_fail,whatever";
    EXPECT_FALSE(engine::services::Install(runtime, o));
    EXPECT_EQ(engine::services::ServicesModule::Current(), nullptr);
}

}  // namespace
