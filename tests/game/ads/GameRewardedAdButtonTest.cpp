// Rewarded buttons and the level-start interstitial against a scripted advertising SDK, frames of 1/60 s.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/platform/Reachability.h"
#include "engine/ui/Button.h"
#include "game/ads/FloatingRV.h"
#include "game/ads/GameAdTimeManager.h"
#include "game/ads/GameInterstitial.h"
#include "game/ads/GameRewardedAdButton.h"
#include "game/ads/RVWatchCountElement.h"
#include "game/analytics/TrackingManager.h"
#include "kit/time/TimeScaleManager.h"
#include "kit/ui/UIManager.h"
#include "tests/kit/ads/AdTestSupport.h"

using namespace game;
using engine::services::AdFormat;

namespace {

// Sends scripted SDK callbacks through the real AdManager to the buttons and reads the outcome
// from reward counters and from the tracking manager's event queue. Each test gets its own
// runtime, SDK and services.
class RewardedButtonTest : public ::testing::Test {
  public:
    // The reachability override makes the result independent of the machine's network. The manager
    // is given its key and the fake SDK before CreateOnStart, which names the interstitial and
    // rewarded units used by all tests, and the five frames let the first advertisements load.
    RewardedButtonTest() : runtime(engine::RuntimeOptions{1.0 / 60.0, nullptr}) {
        kit::EventManager::Reset();
        engine::Reachability::SetOverride(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        runtime.AddModule(std::make_unique<adtest::FakeSdkModule>(sdk));
        auto& services = engine::GameObject::Create("Services");
        ads = &services.AddComponent<kit::AdManager>();
        ads->m_sdkKey = "test-key";
        ads->UseSdk(&sdk);
        pacing = &services.AddComponent<GameAdTimeManager>();
        pacing->Create(1);
        tracking = &services.AddComponent<TrackingManager>();
        tracking->m_consentRulesApply = [] { return false; };
        ads->CreateOnStart({"inter", "reward"}, {false, true});
        ads->AllowLoadingAds();
        Frames(5);
    }
    // Runs before the members are destroyed, so the scene is cleared while the SDK and the runtime
    // still exist. The interstitial, the reachability override and the event manager are static
    // and would otherwise carry over into the next test.
    ~RewardedButtonTest() override {
        GameInterstitial::Destroy();
        runtime.ActiveScene().Clear();
        engine::Reachability::SetOverride(std::nullopt);
        kit::EventManager::Reset();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime.Step();
    }
    // The engine button is added first, as the rewarded button works on it. The callbacks keep the
    // counter pointers, so the counters must outlive the button; closes may be null when a test
    // does not count them. The frame at the end lets the new components start.
    GameRewardedAdButton& MakeButton(const char* placement, int* rewards, int* closes = nullptr) {
        auto& go = engine::GameObject::Create(placement);
        go.AddComponent<engine::Button>();
        auto& b = go.AddComponent<GameRewardedAdButton>();
        b.placement = placement;
        b.Create([rewards] { ++*rewards; }, {},
                 [closes] {
                     if (closes) ++*closes;
                 });
        Frames(1);
        return b;
    }
    /// The analytics events sent so far, as "name result" (or the name alone).
    std::vector<std::string> Events() const {
        // Reads the queue without emptying it, so a test sees its earlier events again. A failed
        // display gives, for example, "video_ads_started fail @rv_fail".
        std::vector<std::string> out;
        for (auto& e : tracking->m_eventQueue) {
            std::string line = e.appEventId;
            for (auto& p : e.parameters)
                if (p.key == "result") line += " " + std::get<std::string>(p.value);
            // A second pass, so the result comes before the placement whatever order the event
            // lists them in.
            for (auto& p : e.parameters)
                if (p.key == "placement") line += " @" + std::get<std::string>(p.value);
            out.push_back(line);
        }
        return out;
    }
    // Matches the whole line, so the placement has to be part of the text or the count is 0.
    int CountEvent(const std::string& line) const {
        auto all = Events();
        return static_cast<int>(std::count(all.begin(), all.end(), line));
    }

    // Declared before the runtime and therefore destroyed after it, since the runtime owns a
    // module that refers to this SDK.
    adtest::FakeSdk sdk;
    engine::Runtime runtime;
    // The three pointers are not owning: the components belong to the Services object and are gone
    // once the scene is cleared.
    kit::AdManager* ads = nullptr;
    GameAdTimeManager* pacing = nullptr;
    TrackingManager* tracking = nullptr;
};

TEST_F(RewardedButtonTest, PaysOncePerAdvertisementWatchedToItsReward) {
    struct Case {
        const char* what;
        // Gets the fixture by its base type. The fixture's members are public for this reason: a
        // derived test class may not reach protected members through a reference to its base.
        std::function<void(RewardedButtonTest&)> play;
        int rewards;
    };
    // The SDK reports the reward and the close separately. With one helper for each, a case can
    // repeat them or turn their order round.
    auto reward = [](adtest::FakeSdk& s) {
        s.Fire([](auto& l) { l.OnAdReceivedReward("reward", "coins", 5); });
    };
    auto hide = [](adtest::FakeSdk& s) {
        s.Fire([](auto& l) { l.OnAdHidden(AdFormat::Rewarded, "reward"); });
    };
    const Case cases[] = {
        {"watched", [](auto& t) { t.sdk.Close(AdFormat::Rewarded, "reward", true), t.Frames(2); }, 1},
        {"skipped", [](auto& t) { t.sdk.Close(AdFormat::Rewarded, "reward", false), t.Frames(2); }, 0},
        {"reward reported twice", [&](auto& t) { reward(t.sdk), reward(t.sdk), hide(t.sdk); }, 1},
        {"reward reported after the close", [&](auto& t) { hide(t.sdk), reward(t.sdk); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int rewards = 0;
        auto& button = MakeButton("rv_test", &rewards);
        button.GetButton()->Press();
        Frames(4);
        // The case has to start with the video on screen, or its callbacks would reach a display
        // that never began and a count of 0 would prove nothing.
        ASSERT_EQ(ads->State(), kit::AdState::AdShowing);
        c.play(*this);
        Frames(6);
        EXPECT_EQ(rewards, c.rewards);
        EXPECT_FALSE(button.Watcher().WaitingOnAd);
        // The button's callback points at this round's counter, so the button must go before the
        // counter does. Removing it also leaves the next case as the only listener.
        engine::Destroy(button.GetGameObject());
        Frames(6);  // the slot reloads
    }
}

TEST_F(RewardedButtonTest, FailedDisplaysAreReportedAndPayNothing) {
    // More failures than the 180 frames below could use up even at one attempt per frame, so no
    // display ever succeeds.
    sdk.scripts["reward"].failDisplays = 1000;
    int rewards = 0;
    auto& button = MakeButton("rv_fail", &rewards);
    button.GetButton()->Press();
    Frames(3 * 60);
    // A lower bound, because the number of attempts in three seconds depends on how fast the
    // wrapper retries.
    EXPECT_GE(CountEvent("video_ads_started fail @rv_fail"), 2) << "each failed display is reported";
    EXPECT_TRUE(button.Watcher().WaitingOnAd) << "the wrapper retries the display";
    // A reward that a broken SDK reports for a display that never started.
    sdk.Fire([](auto& l) { l.OnAdReceivedReward("other-unit", "coins", 5); });
    EXPECT_EQ(rewards, 0);
}

TEST_F(RewardedButtonTest, TwoButtonsOfOneSlotOnlyTheTappedOneHearsItsVideo) {
    int rewardsA = 0, rewardsB = 0, closesA = 0, closesB = 0;
    auto& a = MakeButton("rv_a", &rewardsA, &closesA);
    MakeButton("rv_b", &rewardsB, &closesB);
    a.GetButton()->Press();
    Frames(4);
    EXPECT_EQ(CountEvent("video_ads_started start @rv_a"), 1);
    sdk.Close(AdFormat::Rewarded, "reward", true);
    Frames(3);
    EXPECT_EQ(rewardsA, 1);
    EXPECT_EQ(closesA, 1);
    EXPECT_EQ(rewardsB, 0);
    EXPECT_EQ(closesB, 0);
    EXPECT_EQ(CountEvent("video_ads_reward_received @rv_a"), 1);
    EXPECT_EQ(CountEvent("video_ads_watch watched @rv_a"), 1);
    // Searches every event for the placement, not only rewards and closes, so a click or start
    // reported by the wrong button is found too.
    auto events = Events();
    EXPECT_EQ(events.end(),
              std::find_if(events.begin(), events.end(),
                           [](const std::string& e) { return e.find("@rv_b") != std::string::npos; }))
        << "the other button reports nothing";
}

TEST_F(RewardedButtonTest, ClickReportsReadinessAndARepeatedTapWhilePendingIsNotAvailable) {
    int rewards = 0;
    auto& button = MakeButton("rv_click", &rewards);
    button.GetButton()->Press();
    // Calls the handler directly, so the second tap arrives whatever state the engine button is
    // in. No frame is stepped between the two, so the first request is still pending.
    button.OnClicked();  // a second tap before the video is up
    // Compares the complete list, so an extra event or another order fails as well.
    EXPECT_EQ(Events(), (std::vector<std::string>{"video_ads_available success @rv_click",
                                                  "video_ads_available not_available @rv_click"}));
    // The owner's wish wins over the pacing.
    button.SetInteractable(false);
    Frames(1);
    EXPECT_FALSE(button.GetButton()->Interactable());
    // The rewarded interval keeps every rewarded button non-interactable.
    button.SetInteractable(true);
    sdk.Close(AdFormat::Rewarded, "reward", true);
    // Eight frames are about 0.13 s, far inside an interval of 30 s. Setting it to 0 afterwards
    // lifts the block, which the button notices on its next frame.
    pacing->ad_reward_frequency = 30;
    Frames(8);
    EXPECT_FALSE(button.GetButton()->Interactable());
    pacing->ad_reward_frequency = 0;
    Frames(1);
    EXPECT_TRUE(button.GetButton()->Interactable());
}

TEST_F(RewardedButtonTest, WatchCountElementRemovesItsVideoButtonAfterTheLastVideoHasClosed) {
    auto& go = engine::GameObject::Create("SkinElement");
    go.AddComponent<engine::Button>();
    auto& element = go.AddComponent<RVWatchCountElement>();
    int watched = 1;
    // The callbacks give the videos watched, the videos needed and the effect of a reward, which
    // returns whether the goal is reached. Starting from 1 of 2, a single reward makes it 2 and
    // returns true, so this video is the last one.
    element.Create({[&] { return watched; }, [] { return 2; }, [&] { return ++watched >= 2; }, {}});
    Frames(1);
    // A Ref turns empty when its object is destroyed, so it can be tested after the removal, where
    // a plain reference would dangle.
    engine::Ref<GameRewardedAdButton> video(element.VideoButton());
    ASSERT_TRUE(video);
    go.GetComponent<engine::Button>()->Press();
    Frames(4);
    sdk.Fire([](auto& l) { l.OnAdReceivedReward("reward", "coins", 1); });  // the reward removes the button
    Frames(2);
    EXPECT_EQ(watched, 2);
    EXPECT_TRUE(video) << "kept while its video is still on screen";
    sdk.Fire([](auto& l) { l.OnAdHidden(AdFormat::Rewarded, "reward"); });
    Frames(2);
    EXPECT_FALSE(video);
    EXPECT_EQ(CountEvent("video_ads_watch watched @rv_watch_count"), 1) << "its close was still reported";
    EXPECT_TRUE(go.GetComponent<engine::Button>()->Interactable());
    // A later video of the slot reaches nobody: the removed button stopped listening.
    go.GetComponent<engine::Button>()->Press();
    Frames(2);
    EXPECT_EQ(watched, 2);
}

TEST_F(RewardedButtonTest, FloatingOfferPausesFromTheTapUntilTheVideoClosesThenLeaves) {
    auto& go = engine::GameObject::Create("FloatingRV");
    auto& button = engine::GameObject::Create("Button", go.GetTransform());
    button.AddComponent<engine::Button>();
    auto& rv = button.AddComponent<GameRewardedAdButton>();
    auto& floating = go.AddComponent<FloatingRV>();
    floating.m_rvButton.Reset(&rv);
    std::vector<int> paid;
    Reward reward;
    // Differs on purpose from the 1 coin the SDK reports below: the payout must be the offer's
    // 250, not the amount of the SDK.
    reward.currencyAmount = 250;
    floating.Create(reward, [&](const Reward& r) { paid.push_back(r.currencyAmount); });
    engine::Ref<FloatingRV> ref(&floating);
    Frames(1);
    rv.GetButton()->Press();
    // Checked without stepping a frame, so the pause has to begin with the tap itself and not when
    // the video appears.
    EXPECT_TRUE(floating.IsPausingGame());
    Frames(4);
    sdk.Fire([](auto& l) { l.OnAdReceivedReward("reward", "coins", 1); });
    Frames(2);
    EXPECT_EQ(paid, std::vector<int>{250});
    EXPECT_TRUE(floating.IsPausingGame()) << "until the video closes";
    sdk.Fire([](auto& l) { l.OnAdHidden(AdFormat::Rewarded, "reward"); });
    Frames(2);
    EXPECT_FALSE(ref) << "removed after paying";
}

TEST_F(RewardedButtonTest, InterstitialShowsNowOrNever) {
    // A UI manager without a consent window: the consent flow counts as done.
    engine::GameObject::Create("UI").AddComponent<kit::UIManager>().Init(nullptr, nullptr, 5, 2, -1);
    // The interstitial is reached through static calls, so this instance outlives the test body;
    // the fixture's destructor removes it.
    GameInterstitial::Create();
    GameInterstitial::ShowNowOrNever("inter_level_start");
    EXPECT_TRUE(Events().empty()) << "pacing forbids it before the third level: no event at all";
    ASSERT_EQ(pacing->GetLevelsCompletedCount(), 0);
    // No level has been completed yet, so a minimum of 0 takes away the only limit that refused
    // the first request.
    pacing->min_level_interstitial = 0;
    GameInterstitial::ShowNowOrNever("inter_level_start");
    EXPECT_EQ(Events(), std::vector<std::string>{"video_ads_available success @inter_level_start"});
    GameInterstitial::ShowNowOrNever("inter_level_start");  // already waiting: not kept for later
    Frames(4);
    // The second request was turned down rather than queued, so one display is all that may follow
    // from the two.
    EXPECT_EQ(sdk.Count("show inter"), 1);
    EXPECT_EQ(CountEvent("video_ads_available not_available @inter_level_start"), 1);
    EXPECT_EQ(CountEvent("video_ads_started start @inter_level_start"), 1);
    sdk.Close(AdFormat::Interstitial, "inter");
    Frames(2);
    EXPECT_EQ(CountEvent("video_ads_watch watched @inter_level_start"), 1);
    // Only six frames, a tenth of a second, have passed since the accepted request, so the pacing
    // refuses this one and the success count stays at 1.
    GameInterstitial::ShowNowOrNever("inter_level_start");
    EXPECT_EQ(CountEvent("video_ads_available success @inter_level_start"), 1) << "15 s apart";
}

}  // namespace
