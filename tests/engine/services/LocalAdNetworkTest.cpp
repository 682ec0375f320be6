// The local advertising network on a manual clock: timing, the test advertisement, failure settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/services/LocalAdNetwork.h"
#include "tests/engine/services/ServicesFixture.h"

using namespace engine::services;

namespace {

/// Every callback as text, in the order it came.
class Recorder final : public AdSdkListener {
  public:
    std::vector<std::string> lines;
    // Compares whole lines, so the expected text must match in unit, label and number, as in
    // "reward r coins 25".
    bool Has(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    void OnSdkInitialized(const AdSdkConfiguration& c) override {
        lines.push_back(std::string("init ") +
                        (c.consentDialogState == ConsentDialogState::Applies ? "applies" : "no"));
    }
    // The format is not recorded, so tests tell advertisements apart by their unit name alone.
    void OnAdLoaded(AdFormat f, const std::string& u) override { lines.push_back("loaded " + u); }
    void OnAdLoadFailed(AdFormat f, const std::string& u, int e) override {
        lines.push_back("load_failed " + u + " " + std::to_string(e));
    }
    void OnAdDisplayed(AdFormat f, const std::string& u) override { lines.push_back("displayed " + u); }
    void OnAdDisplayFailed(AdFormat f, const std::string& u, int e) override {
        lines.push_back("display_failed " + u + " " + std::to_string(e));
    }
    void OnAdHidden(AdFormat f, const std::string& u) override { lines.push_back("hidden " + u); }
    void OnAdReceivedReward(const std::string& u, const std::string& label, int amount) override {
        lines.push_back("reward " + u + " " + label + " " + std::to_string(amount));
    }
    void OnBannerLoaded(const std::string& u) override { lines.push_back("banner_loaded " + u); }
    // Leaves out the error code, unlike the other failures, so tests can count these lines by
    // unit.
    void OnBannerLoadFailed(const std::string& u, int e) override { lines.push_back("banner_failed " + u); }
    void OnBannerClicked(const std::string& u) override { lines.push_back("banner_clicked " + u); }
};

class LocalAdNetworkTest : public svctest::DataFolderTest {
  protected:
    // Replaces any earlier network but keeps the recorder and the clock. A test that calls it
    // twice clears rec.lines first when it wants only the new callbacks, and the new network
    // starts at the current time, not at zero.
    void Make(AdNetworkSettings s = {}) {
        // The lambda reads now on each call, so moving the member moves the network's time.
        net = std::make_unique<LocalAdNetwork>(s, [this] { return now; });
        net->AddListener(&rec);
        net->SetSdkKey("local-test-key-0001");
    }
    /// Advances the clock in frames of 1/60 s, ticking each one.
    void Run(double seconds) {
        // Rounds to the nearest frame: 0.05 s gives 3 frames and 1.9 s gives 114.
        int frames = static_cast<int>(seconds * 60.0 + 0.5);
        for (int i = 0; i < frames; ++i) {
            // Time moves before the tick, so each tick sees the moment its frame ends.
            now += 1.0 / 60.0;
            net->Tick();
        }
    }
    // Returns with the advertisement on screen for roughly 0.05 s. Later waits in the tests count
    // from there.
    void LoadAndShow(AdFormat format, const std::string& unit) {
        net->LoadAd(format, unit);
        Run(net->Settings().loadDelay + 0.05);
        ASSERT_TRUE(net->IsAdReady(format, unit));
        net->ShowAd(format, unit);
        Run(net->Settings().showDelay + 0.05);
    }
    double now = 0;
    Recorder rec;
    std::unique_ptr<LocalAdNetwork> net;
};

TEST_F(LocalAdNetworkTest, InitialisesAfterItsDelayWithTheConsentSetting) {
    AdNetworkSettings s;
    s.initDelay = 2.0;
    s.consent = ConsentDialogState::Applies;
    Make(s);
    net->Initialize();
    // 1.9 s and then 2.1 s lie on either side of the 2 s delay.
    Run(1.9);
    EXPECT_FALSE(net->IsInitialized());
    Run(0.2);
    EXPECT_TRUE(net->IsInitialized());
    // Comparing the whole list also proves that initialisation was reported exactly once.
    EXPECT_EQ(rec.lines, std::vector<std::string>{"init applies"});
}

TEST_F(LocalAdNetworkTest, InterstitialCoversTheScreenUntilItsCloseButtonIsPressed) {
    Make();
    LoadAndShow(AdFormat::Interstitial, "i");
    ASSERT_TRUE(net->IsFullscreenShowing());
    EXPECT_TRUE(rec.Has("displayed i"));
    auto view = net->Fullscreen();
    EXPECT_FALSE(view->closeButtonVisible);
    // The countdown is in whole seconds and still shows 3 a few frames after the start.
    EXPECT_EQ(view->countdown, 3);
    EXPECT_FALSE(net->PressClose()) << "no close before the button appears";

    Run(3.0);
    EXPECT_TRUE(net->Fullscreen()->closeButtonVisible);
    EXPECT_TRUE(net->PressClose());
    EXPECT_FALSE(net->IsFullscreenShowing());
    EXPECT_FALSE(rec.Has("hidden i")) << "callbacks never come from inside the call";
    // A single tick is enough to deliver the callback that PressClose left waiting.
    Run(1.0 / 60);
    EXPECT_TRUE(rec.Has("hidden i"));
    EXPECT_FALSE(net->IsAdReady(AdFormat::Interstitial, "i")) << "an advertisement is shown once";
}

TEST_F(LocalAdNetworkTest, RewardedGrantsItsRewardOnlyWhenWatchedToTheEnd) {
    AdNetworkSettings s;
    s.rewardAmount = 25;
    Make(s);
    LoadAndShow(AdFormat::Rewarded, "r");
    // An interstitial could be closed by now, but a rewarded advertisement that cannot be skipped
    // still holds its button back.
    Run(3.5);
    EXPECT_FALSE(net->PressClose()) << "the close button waits for the reward";
    EXPECT_FALSE(rec.Has("reward r coins 25"));
    // Brings the display time to about 5.15 s, past the point where the reward is granted.
    Run(1.6);
    EXPECT_TRUE(rec.Has("reward r coins 25"));
    EXPECT_TRUE(net->PressClose());
    Run(0.05);
    auto reward = std::find(rec.lines.begin(), rec.lines.end(), "reward r coins 25");
    auto hidden = std::find(rec.lines.begin(), rec.lines.end(), "hidden r");
    // Both iterators point into the same list, so the smaller one came first: the reward has to
    // arrive before the advertisement is reported hidden.
    EXPECT_LT(reward, hidden);

    // Skippable: closed early, nothing is paid.
    rec.lines.clear();
    s.rewardedSkippable = true;
    Make(s);
    LoadAndShow(AdFormat::Rewarded, "r");
    // Late enough for the close button, too early for the reward.
    Run(3.1);
    EXPECT_TRUE(net->PressClose());
    // Goes on past the time the reward would have been due, to show that closing early cancels it
    // for good.
    Run(5.0);
    EXPECT_TRUE(rec.Has("hidden r"));
    EXPECT_FALSE(rec.Has("reward r coins 25"));
}

// One row of the failure table. configure changes the settings before the network is built, act
// runs after the load request has been given its time, and expected is the exact line the recorder
// must hold.
struct FailureCase {
    const char* name;
    std::function<void(AdNetworkSettings&)> configure;
    std::function<void(LocalAdNetwork&)> act;  // after a load request has had time to answer
    std::string expected;
};
// Logs and ctest names show a case by its name rather than its bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

// Inherits Make, Run and the recorder, so each table row runs on a fresh fixture with its clock at
// zero.
class LocalAdNetworkFailureTest : public LocalAdNetworkTest,
                                  public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LocalAdNetworkFailureTest, ReportsTheFailureItWasSetUpFor) {
    AdNetworkSettings s;
    GetParam().configure(s);
    Make(s);
    net->LoadAd(AdFormat::Interstitial, "i");
    // Long enough for a load with default delays to finish, so the rows that show an advertisement
    // find it ready.
    Run(1.1);
    GetParam().act(*net);
    // Gives the show request time to fail and the callback a tick to arrive in.
    Run(1.0);
    EXPECT_TRUE(rec.Has(GetParam().expected)) << ::testing::PrintToString(rec.lines);
}

// NotReady works because its 60 s load is still pending after 1.1 s. WrongFormat asks for a
// rewarded advertisement under a unit loaded as an interstitial and gets the same code, since
// readiness depends on format and unit together. The last lambda names the tests after the rows,
// so row names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, LocalAdNetworkFailureTest,
    ::testing::Values(
        FailureCase{"LoadFail", [](auto& s) { s.loadFail = true; }, [](auto&) {}, "load_failed i -1000"},
        FailureCase{"NoFill", [](auto& s) { s.fillRate = 0; }, [](auto&) {}, "load_failed i 204"},
        FailureCase{"ShowFail", [](auto& s) { s.showFail = true; },
                    [](auto& n) { n.ShowAd(AdFormat::Interstitial, "i"); }, "display_failed i -4205"},
        FailureCase{"NotReady", [](auto& s) { s.loadDelay = 60; },
                    [](auto& n) { n.ShowAd(AdFormat::Interstitial, "i"); }, "display_failed i -24"},
        FailureCase{"WrongFormat", [](auto&) {}, [](auto& n) { n.ShowAd(AdFormat::Rewarded, "i"); },
                    "display_failed i -24"},
        FailureCase{"AlreadyShowing", [](auto&) {},
                    [](auto& n) {
                        // No tick runs between the two calls, so the first request must count as
                        // showing from the moment it is made, even before its show delay has
                        // passed.
                        n.ShowAd(AdFormat::Interstitial, "i");
                        n.ShowAd(AdFormat::Interstitial, "i");
                    },
                    "display_failed i -23"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(LocalAdNetworkTest, ShowFailureKeepsTheAdvertisementLoaded) {
    AdNetworkSettings s;
    s.showFail = true;
    Make(s);
    net->LoadAd(AdFormat::Rewarded, "r");
    Run(1.1);
    net->ShowAd(AdFormat::Rewarded, "r");
    Run(0.5);
    // A failed show does not use the advertisement up, so the game can try again without loading
    // another.
    EXPECT_TRUE(net->IsAdReady(AdFormat::Rewarded, "r"));
    EXPECT_FALSE(net->IsFullscreenShowing());
}

TEST_F(LocalAdNetworkTest, NeverCloseAndInitNeverHoldForever) {
    AdNetworkSettings s;
    s.neverClose = true;
    s.initNever = true;
    Make(s);
    net->Initialize();
    LoadAndShow(AdFormat::Interstitial, "i");
    // Ten minutes, or 36000 ticks, stand for "forever"; neither setting may give way in that time.
    Run(600);
    EXPECT_FALSE(net->IsInitialized());
    EXPECT_TRUE(net->IsFullscreenShowing());
    EXPECT_FALSE(net->PressClose());
    // "init no" is the line the default consent setting would produce.
    EXPECT_FALSE(rec.Has("init no"));
}

TEST_F(LocalAdNetworkTest, AutoCloseEndsTheAdvertisementByItself) {
    AdNetworkSettings s;
    s.autoClose = 6;
    Make(s);
    LoadAndShow(AdFormat::Rewarded, "r");
    // With the 0.05 s from LoadAndShow this is 6.15 s of display, past both the reward and the
    // automatic close at 6 s.
    Run(6.1);
    EXPECT_FALSE(net->IsFullscreenShowing());
    EXPECT_TRUE(rec.Has("reward r coins 1"));
    EXPECT_TRUE(rec.Has("hidden r"));
}

TEST_F(LocalAdNetworkTest, BannerShowsOnceLoadedAndRetriesAfterFailing) {
    Make();
    net->CreateBanner("b", BannerPosition::BottomCenter);
    // Asked for before the banner has loaded; the request is remembered and takes effect when
    // loading ends.
    net->ShowBanner("b");
    EXPECT_FALSE(net->VisibleBanner()) << "not before it has loaded";
    Run(0.6);
    ASSERT_TRUE(net->VisibleBanner());
    EXPECT_EQ(net->VisibleBanner()->position, BannerPosition::BottomCenter);
    // The return value answers at once, while the callback waits for a later tick.
    EXPECT_TRUE(net->ClickBanner());
    Run(0.05);
    EXPECT_TRUE(rec.Has("banner_clicked b"));
    net->HideBanner("b");
    EXPECT_FALSE(net->VisibleBanner());
    EXPECT_FALSE(net->ClickBanner());

    AdNetworkSettings s;
    s.bannerFail = true;
    s.bannerRetry = 5;
    rec.lines.clear();
    Make(s);
    // Creating the banner is enough to start loading, as this half of the test never calls
    // ShowBanner.
    net->CreateBanner("b", BannerPosition::TopCenter);
    Run(5.9);  // failed at 0.5 s, loads again at 5.5 s
    EXPECT_EQ(std::count(rec.lines.begin(), rec.lines.end(), "banner_failed b"), 1);
    // The second attempt also takes 0.5 s and fails at 6.0 s. The clock goes from 5.9 to 6.1 s, so
    // the count changes from 1 to 2.
    Run(0.2);
    EXPECT_EQ(std::count(rec.lines.begin(), rec.lines.end(), "banner_failed b"), 2);
}

TEST_F(LocalAdNetworkTest, ConsentIsKeptAcrossRuns) {
    Make();
    EXPECT_FALSE(net->HasUserConsent());
    net->SetHasUserConsent(true);
    engine::Preferences::Reload();  // a new run reads the file again
    // A new object holds nothing from the old one, so the consent can only come from the stored
    // preferences.
    Make();
    EXPECT_TRUE(net->HasUserConsent());
}

TEST_F(LocalAdNetworkTest, FillRateIsRepeatableForASeed) {
    AdNetworkSettings s;
    s.fillRate = 0.5f;
    // With no delay, each request is answered by the tick that follows it.
    s.loadDelay = 0;
    auto pattern = [&] {
        rec.lines.clear();
        // A new network restarts the random sequence, which is what makes the second run
        // comparable with the first.
        Make(s);
        std::string out;
        for (int i = 0; i < 20; ++i) {
            net->LoadAd(AdFormat::Interstitial, "u" + std::to_string(i));
            Run(1.0 / 60);
        }
        Run(0.1);
        // rfind with position 0 tests only the start of the line, so "loaded u3" gives Y and
        // "load_failed u3 204" gives N.
        for (auto& l : rec.lines) out += l.rfind("loaded", 0) == 0 ? 'Y' : 'N';
        return out;
    };
    std::string first = pattern();
    // One letter per request, so no answer was lost or doubled.
    EXPECT_EQ(first.size(), 20u);
    EXPECT_EQ(first, pattern());
    // Both outcomes have to occur, or two equal patterns would say nothing about a fill rate of
    // one half.
    EXPECT_NE(first.find('Y'), std::string::npos);
    EXPECT_NE(first.find('N'), std::string::npos);
}

TEST(MaskSecretTest, ShowsAtMostTheFirstFourCharacters) {
    struct Case {
        std::string key, masked;
    };
    // Short keys show none of their characters, because four out of eleven would give away too
    // much; the 20-character key shows its first four. The length is given in every case but the
    // empty one.
    for (const Case& c :
         {Case{"", "(empty)"}, Case{"abc", "****(3 chars)"}, Case{"abcdefghijk", "****(11 chars)"},
          Case{"0123456789abcdefghij", "0123****(20 chars)"}})
        EXPECT_EQ(MaskSecret(c.key), c.masked);
}

TEST_F(LocalAdNetworkTest, KeyNeverReachesTheLog) {
    // Must exist before Make, which passes the key to the network, so that anything logged there
    // is captured too.
    engine::LogCapture capture;
    Make();
    net->ShowMediationDebugger();
    // Looks for the end of the key, since its first four characters may appear in the masked form.
    for (auto& line : capture.Lines())
        EXPECT_EQ(line.text.find("test-key-0001"), std::string::npos) << line.text;
    // Shows that the masked key really was logged, so the loop above did not pass merely because
    // the log was empty.
    EXPECT_TRUE(capture.Contains("loca****(19 chars)"));
}

}  // namespace
