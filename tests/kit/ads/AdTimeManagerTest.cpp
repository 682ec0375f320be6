// The pacing rules on the engine's clocks: real time for advertisement intervals (frames of 1/60 s on a
// manual clock), an injected wall clock and the preferences file for the review interval.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Reachability.h"
#include "kit/ads/AdTimeManager.h"
#include "kit/events/Events.h"
#include "kit/ui/UIManager.h"
#include "kit/ui/UIReviewPrompt.h"
#include "tests/engine/services/ServicesFixture.h"

namespace {

// Replaces the game's progress and its saved review flag with plain fields, so a test sets the
// level count directly and can see how often the flag was saved.
class Pacing final : public kit::AdTimeManager {
  public:
    int32_t levels = 0;
    int savedSeen = 0;
    int32_t GetLevelsCompletedCount() override { return levels; }
    bool HasSeenReviewPrompt() override { return savedSeen > 0; }
    void SaveHasSeenReviewPrompt() override { ++savedSeen; }
};

// The runtime is a member and so exists before the constructor body creates objects in its scene.
// The UI manager and the reachability override are in place before the pacing component is
// created, so a refusal in a test comes from the rule it is about.
class AdTimeManagerTest : public svctest::DataFolderTest {
  public:
    AdTimeManagerTest() : runtime(engine::RuntimeOptions{1.0 / 60.0, nullptr}) {
        kit::EventManager::Reset();
        engine::Reachability::SetOverride(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        // The lambda reads the member at each call, so a test moves the wall clock just by adding
        // to it, independently of the frames it runs.
        engine::Time::SetWallClock([this] { return wall; });
        // A UI manager without a consent window: the consent flow counts as done.
        auto& ui = engine::GameObject::Create("UI").AddComponent<kit::UIManager>();
        ui.Init(nullptr, nullptr, 5, 2, -1);
        pacing = &engine::GameObject::Create("Pacing").AddComponent<Pacing>();
        pacing->Create(1);
        Seconds(1);  // the real-time clock is past 0, which means "never"
    }
    ~AdTimeManagerTest() override {
        runtime.ActiveScene().Clear();
        // The installed clock captures this fixture, so it has to be replaced before the fixture's
        // members go away.
        engine::Time::SetWallClock({});
        engine::Reachability::SetOverride(std::nullopt);
        kit::EventManager::Reset();
    }
    // Rounds to whole frames of 1/60 s: 14 s is 840 steps and 15.1 s is 906, just past the 900
    // that make up 15 s.
    void Seconds(double s) {
        for (int i = 0, n = static_cast<int>(s * 60 + 0.5); i < n; ++i) runtime.Step();
    }
    // Sent immediately rather than queued, so the closing counts from the current moment and not
    // from a later frame.
    void Closed(int adId) {
        kit::AdClosedEvent e;
        e.adId = adId;
        kit::EventManager::ProcessEventNow(e);
    }

    engine::Runtime runtime;
    Pacing* pacing = nullptr;
    int64_t wall = 1'700'000'000;
};

TEST_F(AdTimeManagerTest, InterstitialAndRewardedRules) {
    struct Row {
        const char* what;
        std::function<void(AdTimeManagerTest&)> setup;
        bool interstitial, rewarded;
    };
    // Each setup changes a manager that stands at level 3 with its default settings. Slot 1 is the
    // rewarded one; slots 0 and 7 both hold back the next interstitial. After a rewarded closing 5
    // s ago, a delay of 10 blocks the interstitial because 5 < 10, while a delay of 0 lets it
    // through.
    const Row rows[] = {
        {"defaults before the third level", [](auto& t) { t.pacing->levels = 2; }, false, true},
        {"third level, nothing closed yet", [](auto&) {}, true, true},
        {"interstitial closed 14 s ago", [](auto& t) { t.Closed(0), t.Seconds(14); }, false, true},
        {"interstitial closed 15 s ago", [](auto& t) { t.Closed(0), t.Seconds(15.1); }, true, true},
        {"another slot counts as an interstitial", [](auto& t) { t.Closed(7), t.Seconds(5); }, false, true},
        {"rewarded closed 5 s ago, rv_inter_delay 10",
         [](auto& t) { t.pacing->rv_inter_delay = 10, t.Closed(1), t.Seconds(5); }, false, true},
        {"rewarded closed 5 s ago, rv_inter_delay 0", [](auto& t) { t.Closed(1), t.Seconds(5); }, true, true},
        {"rewarded closed 5 s ago, adrewardfreq 30",
         [](auto& t) { t.pacing->ad_reward_frequency = 30, t.Closed(1), t.Seconds(5); }, true, false},
        {"ad_inter 0", [](auto& t) { t.pacing->ad_inter = 0; }, false, true},
        {"ad_reward 0", [](auto& t) { t.pacing->ad_reward = 0; }, true, false},
        {"minlvlinter 0 on a first start",
         [](auto& t) { t.pacing->levels = 0, t.pacing->min_level_interstitial = 0; }, true, true},
        {"offline",
         [](auto&) { engine::Reachability::SetOverride(engine::NetworkReachability::NotReachable); }, false,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new manager for each row, so settings changed by one setup do not reach the next. The
        // runtime and its clock carry on through the whole table.
        auto* fresh = &engine::GameObject::Create("Pacing").AddComponent<Pacing>();
        engine::Destroy(pacing->GetGameObject());
        pacing = fresh;
        pacing->Create(1);
        pacing->levels = 3;
        // Reachability is global rather than part of the manager, so it is put back here, before
        // the setup that may take it offline.
        engine::Reachability::SetOverride(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        row.setup(*this);
        EXPECT_EQ(pacing->IsAllowedToShowInterstitialAd(), row.interstitial);
        EXPECT_EQ(pacing->IsAllowedToShowRewardedAd(), row.rewarded);
    }
}

TEST_F(AdTimeManagerTest, ReviewIntervalHoldsAcrossARestartOnTheWallClock) {
    pacing->levels = 2;
    EXPECT_TRUE(pacing->IsAllowedToShowReviewPrompt()) << "never asked";
    pacing->ShowReviewPromptIfAllowed();
    EXPECT_EQ(pacing->savedSeen, 1);
    EXPECT_FALSE(pacing->IsAllowedToShowReviewPrompt());

    // A new run: memory is gone, the preferences file stays.
    engine::Preferences::Reload();
    wall += 179;
    EXPECT_FALSE(pacing->IsAllowedToShowReviewPrompt());
    EXPECT_NEAR(pacing->TimeSinceLastReviewPrompt(), 179.0f, 1.0f);
    // 179 s after the prompt was still too soon and 179 + 2 = 181 s is enough, which pins the
    // default interval between the two.
    wall += 2;
    EXPECT_TRUE(pacing->IsAllowedToShowReviewPrompt());

    // From here on the interval has passed, so every refusal below comes from the one condition
    // just changed. Each condition is undone or bypassed before the next is tried.
    pacing->review_prompt_enabled = 0;
    EXPECT_FALSE(pacing->IsAllowedToShowReviewPrompt()) << "switched off by its remote variable";
    pacing->review_prompt_enabled = 1;
    engine::Preferences::SetInt(kit::UIReviewPrompt::m_playerPrefKeyReviewPrompt, 1);
    EXPECT_FALSE(pacing->IsAllowedToShowReviewPrompt()) << "rated in the game's own window";
    // The stored rating only blocks while the game's own window is in use; with that switched off,
    // the same preference no longer matters.
    pacing->m_useCustomReviewPrompt = false;
    EXPECT_TRUE(pacing->IsAllowedToShowReviewPrompt());
    pacing->levels = 1;
    EXPECT_FALSE(pacing->IsAllowedToShowReviewPrompt()) << "below reviewminlvl";
}

TEST_F(AdTimeManagerTest, UnreadableReviewTimeCountsAsNeverAsked) {
    // Covers text that is no number, digits broken by a space, a value of twenty nines that
    // exceeds 64 bits, and small numbers that parse but are no stored time.
    for (const char* stored : {"abc", "", "12 34", "0", "99999999999999999999", "5"}) {
        engine::Preferences::SetString(kit::AdTimeManager::m_timeLastReviewPromptKey, stored);
        EXPECT_EQ(pacing->TimeSinceLastReviewPrompt(), kit::AdTimeManager::kNever) << stored;
    }
    int64_t binary = kit::AdTimeManager::ToUtcBinary(wall - 30);
    // The cast makes the shift unsigned, so the top two bits arrive alone: the pattern 01 gives 1.
    EXPECT_EQ(static_cast<uint64_t>(binary) >> 62, 1u) << "marked as UTC";
    engine::Preferences::SetString(kit::AdTimeManager::m_timeLastReviewPromptKey, std::to_string(binary));
    EXPECT_NEAR(pacing->TimeSinceLastReviewPrompt(), 30.0f, 0.5f);
}

}  // namespace
