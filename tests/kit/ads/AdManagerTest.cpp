// The wrapper's state machine against a scripted SDK: frames run on a manual clock of 1/60 s.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "kit/ads/AdManager.h"
#include "tests/kit/ads/AdTestSupport.h"

using namespace kit;
using adtest::FakeSdk;
using engine::services::AdFormat;

namespace {

// Runs one AdManager against the fake SDK. Tests script the SDK's behaviour for each unit before
// creating the slots, step frames, then compare the SDK calls and the events recorded in the log.
// Ad ids are positions in the list passed to Create().
class AdManagerTest : public ::testing::Test {
  protected:
    AdManagerTest() : runtime(engine::RuntimeOptions{1.0 / 60.0, nullptr}) {
        EventManager::Reset();
        // Has to follow the reset, which would otherwise drop the log's subscriptions.
        log.Subscribe();
        runtime.AddModule(std::make_unique<adtest::FakeSdkModule>(sdk));
        ads = &engine::GameObject::Create("Ads").AddComponent<AdManager>();
        ads->m_sdkKey = "0123456789abcdef-test-key";
        ads->UseSdk(&sdk);
    }
    ~AdManagerTest() override {
        // Destroys the manager while the SDK and the log are still alive; the members themselves
        // go only after this body.
        runtime.ActiveScene().Clear();
        EventManager::Reset();
    }
    void Create(std::vector<std::string> ids = {"inter", "reward"}) {
        // Slot 0 is the interstitial and slot 1 the rewarded one, as the flags say.
        ads->CreateOnStart(ids, {false, true});
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime.Step();
    }
    // Rounded rather than truncated: a product such as 9.9 * 60 may come out just under 594 and
    // would lose a frame.
    void Seconds(double s) { Frames(static_cast<int>(std::lround(s * 60.0))); }
    /// Both slots loaded and the manager ready to show.
    void LoadBoth() {
        Create();
        ads->AllowLoadingAds();
        Frames(5);
        ASSERT_EQ(ads->State(), AdState::AdLoaded);
    }

    // The SDK and log are declared before the runtime, so they are destroyed after it and outlive
    // the module that was handed the SDK.
    FakeSdk sdk;
    adtest::EventLog log;
    engine::Runtime runtime;
    AdManager* ads = nullptr;
};

TEST_F(AdManagerTest, ShowsNothingBeforeConsentAndLoadsBothSlotsAfter) {
    Create();
    Frames(10);
    EXPECT_EQ(ads->State(), AdState::Initialized);
    EXPECT_EQ(sdk.Count("load inter"), 0);
    EXPECT_EQ(log.Count("init"), 1);

    ads->AllowLoadingAds();
    Frames(5);
    EXPECT_EQ(sdk.Count("load inter"), 1);
    EXPECT_EQ(sdk.Count("load reward"), 1);
    EXPECT_EQ(ads->State(), AdState::AdLoaded);
    EXPECT_EQ(ads->GetStateForAd(0), AdState::AdLoaded);
    EXPECT_EQ(ads->GetStateForAd(1), AdState::AdLoaded);
}

TEST_F(AdManagerTest, RewardedRequestWaitsWhileInterstitialStillLoads) {
    // 120 frames are 2 s. At 1 s the rewarded slot is loaded, but the manager as a whole still
    // counts as loading and holds the request back; at 2.5 s both are ready and it shows.
    sdk.scripts["inter"].loadFrames = 120;
    Create();
    ads->AllowLoadingAds();
    ASSERT_TRUE(ads->ShowAd(1));
    Seconds(1.0);
    EXPECT_EQ(ads->GetStateForAd(1), AdState::AdLoaded);
    EXPECT_EQ(ads->State(), AdState::AdLoading);
    EXPECT_EQ(sdk.Count("show reward"), 0);

    Seconds(1.5);
    EXPECT_EQ(sdk.Count("show reward"), 1);
    EXPECT_EQ(log.Count("shown_rewarded 1"), 1);
    EXPECT_EQ(ads->State(), AdState::AdShowing);
    // -1 means no request is open; it is cleared once the advertisement is showing.
    EXPECT_EQ(ads->m_requestedAdId, -1);
}

TEST_F(AdManagerTest, NotReadyAtShowReloadsTheSlotAndKeepsTheRequest) {
    // The SDK reports "not ready" once, at the moment of showing, although the slot had loaded.
    sdk.scripts["reward"].notReadyQueries = 1;
    LoadBoth();
    ads->ShowAd(1);
    Frames(1);
    EXPECT_EQ(ads->State(), AdState::AdLoading);
    // The first load came from LoadBoth(), the second is the reload.
    EXPECT_EQ(sdk.Count("load reward"), 2);
    EXPECT_EQ(sdk.Count("show reward"), 0);
    // The request survives the reload, so the advertisement appears below without another
    // ShowAd().
    EXPECT_EQ(ads->m_requestedAdId, 1);

    Frames(5);
    EXPECT_EQ(sdk.Count("show reward"), 1);
    EXPECT_EQ(log.Count("shown_rewarded 1"), 1);
    EXPECT_EQ(log.Count("error 1 Timeout"), 0);
}

TEST_F(AdManagerTest, DisplayFailureReportsAndRetriesAfterOneSecond) {
    sdk.scripts["inter"].failDisplays = 1;
    LoadBoth();
    ads->ShowAd(0);
    Frames(3);
    EXPECT_EQ(log.Count("info 0 FailedToShowAd"), 1);
    // The slot keeps its loaded advertisement, so the retry shows it again without a new load.
    EXPECT_EQ(ads->GetStateForAd(0), AdState::AdLoaded);
    EXPECT_EQ(ads->State(), AdState::AdShowPending);  // waits for the retry, not a new request

    // 0.9 s is still short of the one second wait; the next 0.2 s carry it past.
    Seconds(0.9);
    EXPECT_EQ(sdk.Count("show inter"), 1);
    Seconds(0.2);
    EXPECT_EQ(sdk.Count("show inter"), 2);
    Frames(3);
    EXPECT_EQ(log.Count("shown_unrewarded 0"), 1);
    EXPECT_EQ(ads->State(), AdState::AdShowing);
}

TEST_F(AdManagerTest, TimeoutCountsOnlyFocusedTimeAndDropsTheRequest) {
    sdk.scripts["reward"].loadFrames = -1;  // the rewarded slot never answers
    Create();
    ads->AllowLoadingAds();
    ads->ShowAd(1);
    // Thirty seconds without focus are three times the limit and must not count. After focus
    // returns, 9.9 s stay under the 10 s limit and another 0.2 s cross it.
    runtime.NotifyFocus(false);
    Seconds(30);
    EXPECT_EQ(log.Count("error 1 Timeout"), 0);

    runtime.NotifyFocus(true);
    Seconds(9.9);
    EXPECT_EQ(log.Count("error 1 Timeout"), 0);
    Seconds(0.2);
    EXPECT_EQ(log.Count("error 1 Timeout"), 1);
    EXPECT_EQ(ads->m_requestedAdId, -1);

    // The late advertisement arrives: it is neither shown nor paid.
    sdk.Fire([](auto& l) { l.OnAdLoaded(AdFormat::Rewarded, "reward"); });
    Frames(10);
    // The slot still becomes loaded and can serve a later request.
    EXPECT_EQ(ads->State(), AdState::AdLoaded);
    EXPECT_EQ(sdk.Count("show reward"), 0);
    EXPECT_EQ(log.Count("shown_rewarded 1"), 0);
}

TEST_F(AdManagerTest, ClosingReloadsOnlyTheClosedSlot) {
    LoadBoth();
    ads->ShowAd(1);
    Frames(5);
    ASSERT_EQ(ads->State(), AdState::AdShowing);
    sdk.Close(AdFormat::Rewarded, "reward", true);
    Frames(5);
    EXPECT_EQ(log.Count("reward 1 5"), 1);
    EXPECT_EQ(log.Count("closed 1"), 1);
    // Two loads for the closed slot, the first one and its reload, against a single one for the
    // untouched interstitial.
    EXPECT_EQ(sdk.Count("load reward"), 2);
    EXPECT_EQ(sdk.Count("load inter"), 1);
    EXPECT_EQ(ads->GetStateForAd(0), AdState::AdLoaded);
    EXPECT_EQ(ads->State(), AdState::AdLoaded);
}

TEST_F(AdManagerTest, LoadFailureRetriesEveryThreeSecondsAndHoldsTheOtherSlot) {
    // The first two attempts fail and the third succeeds, with about 3 s between them.
    sdk.scripts["inter"].failLoads = 2;
    Create();
    ads->AllowLoadingAds();
    Frames(3);
    EXPECT_EQ(log.Count("info 0 FailedToLoadAd"), 1);
    Seconds(2.9);
    EXPECT_EQ(sdk.Count("load inter"), 1);
    EXPECT_EQ(ads->State(), AdState::AdLoading);  // the loaded rewarded slot waits for the other
    Seconds(0.2);
    EXPECT_EQ(sdk.Count("load inter"), 2);
    // Covers the second failure and the full wait after it, so the third attempt has been made by
    // the next check.
    Seconds(3.2);
    EXPECT_EQ(log.Count("info 0 FailedToLoadAd"), 2);
    EXPECT_EQ(sdk.Count("load inter"), 3);
    Frames(3);
    EXPECT_EQ(ads->State(), AdState::AdLoaded);
}

// The request made before consent is remembered and carried out once loading is allowed. Hiding
// keeps the banner object, so the second ShowBanner() adds a show call but no creation or colour
// call.
TEST_F(AdManagerTest, BannerIsCreatedOnceAcrossHideAndShow) {
    Create();
    ads->ShowBanner("banner", BannerAdPosition::Bottom);
    Frames(3);
    EXPECT_EQ(sdk.Count("create_banner banner"), 0) << "nothing shows before consent";

    ads->AllowLoadingAds();
    Frames(2);
    ads->HideBanner("banner");
    Frames(2);
    ads->ShowBanner("banner", BannerAdPosition::Bottom);
    Frames(2);
    EXPECT_EQ(sdk.Count("create_banner banner"), 1);
    EXPECT_EQ(sdk.Count("banner_colour banner"), 1);
    EXPECT_EQ(sdk.Count("show_banner banner"), 2);
    EXPECT_EQ(sdk.Count("hide_banner banner"), 1);
}

TEST_F(AdManagerTest, UnitIdentifiersAreUsedWithoutWhiteSpace) {
    // White space goes from the middle as well as the ends: "re\tward\r\n" becomes "reward".
    Create({" inter \n", "re\tward\r\n"});
    ads->AllowLoadingAds();
    ads->ShowBanner("  ban ner\n", BannerAdPosition::Bottom);
    Frames(5);
    EXPECT_EQ(sdk.Count("load inter"), 1);
    EXPECT_EQ(sdk.Count("load reward"), 1);
    EXPECT_EQ(sdk.Count("create_banner banner"), 1);
    EXPECT_EQ(ads->State(), AdState::AdLoaded) << "callbacks find the slots by the cleaned identifiers";
}

TEST_F(AdManagerTest, EmptyKeyStillAnnouncesInitialisationAndRunsWithoutAds) {
    ads->m_sdkKey = "";
    engine::LogCapture capture;
    Create();
    // No frame has been stepped yet, so the announcement comes from the creation call itself
    // rather than from an SDK answer.
    EXPECT_EQ(log.Count("init"), 1) << "the first level waits for this event";
    EXPECT_FALSE(log.lastConfig.consentApplies);
    EXPECT_TRUE(capture.Contains("SDK key is not set"));
    EXPECT_TRUE(sdk.calls.empty());

    ads->AllowLoadingAds();
    ads->ShowBanner("banner", BannerAdPosition::Bottom);
    ads->ShowAd(1);
    // Just over the 10 s limit for a request.
    Seconds(10.5);
    EXPECT_EQ(ads->State(), AdState::Uninitialized);
    EXPECT_EQ(ads->GetStateForAd(1), AdState::Uninitialized);
    EXPECT_TRUE(sdk.calls.empty());
    // A request nobody can serve ends like any other: the watchers stop waiting.
    EXPECT_EQ(log.Count("error 1 Timeout"), 1);
}

// The message lists the known units, so a mismatched identifier can be spotted from the log. No
// slot changes state and no closing is reported.
TEST_F(AdManagerTest, CallbackForUnknownUnitIsLoggedAndIgnored) {
    LoadBoth();
    engine::LogCapture capture;
    sdk.Fire([](auto& l) { l.OnAdHidden(AdFormat::Interstitial, "stranger"); });
    EXPECT_TRUE(
        capture.Contains("AdObject not found for adUnitId: 'stranger' | m_ads = [ 'inter',  'reward', ]"));
    EXPECT_EQ(log.Count("closed 0"), 0);
    EXPECT_EQ(ads->GetStateForAd(0), AdState::AdLoaded);
}

TEST_F(AdManagerTest, ConsentConfigurationReachesThePrivacyQuery) {
    // Set before Create(), because the manager takes the configuration from the SDK's
    // initialisation answer, which arrives within the following frames.
    sdk.configuration.consentDialogState = engine::services::ConsentDialogState::Applies;
    Create();
    Frames(3);
    EXPECT_TRUE(log.lastConfig.consentApplies);
    EXPECT_TRUE(AdManager::ShouldShowPrivacyPolicy());
    AdManager::SetHasUserConsent(true);
    EXPECT_EQ(sdk.Count("consent yes"), 1);
}

TEST_F(AdManagerTest, SecondRequestBeforeTheFirstStartsReplacesIt) {
    // The slow interstitial keeps the first request from starting, which leaves time for the
    // second to take its place. After 40 frames both slots are loaded and only the later request
    // is shown.
    sdk.scripts["inter"].loadFrames = 30;
    Create();
    ads->AllowLoadingAds();
    ads->ShowAd(0);
    ads->ShowAd(1);
    Frames(40);
    EXPECT_EQ(sdk.Count("show inter"), 0);
    EXPECT_EQ(sdk.Count("show reward"), 1);
}

TEST_F(AdManagerTest, ShowForASlotThatDoesNotExistIsRefused) {
    LoadBoth();
    // The two slots have ids 0 and 1, so 2 is the first id past the end.
    EXPECT_FALSE(ads->ShowAd(2));
    EXPECT_FALSE(ads->ShowAd(-1));
    EXPECT_EQ(ads->GetStateForAd(7), AdState::Uninitialized);
    EXPECT_FALSE(ads->IsAdReady(7));
    Frames(3);
    // rfind with position 0 tests for a prefix. The trailing space in "show " leaves out calls
    // such as show_banner.
    EXPECT_TRUE(sdk.calls.end() == std::find_if(sdk.calls.begin(), sdk.calls.end(),
                                                [](auto& c) { return c.rfind("show ", 0) == 0; }));
}

}  // namespace
