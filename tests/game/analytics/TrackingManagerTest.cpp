// The analytics events of a scripted run of the real game manager, read back from the JSON lines the
// local app-events SDK writes into the data folder.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/content/Assets.h"
#include "engine/content/Json.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Preferences.h"
#include "engine/services/Analytics.h"
#include "engine/services/Services.h"
#include "engine/ui/Button.h"
#include "game/GameManager.h"
#include "game/analytics/ButtonClickTracker.h"
#include "game/analytics/TrackingManager.h"
#include "game/level/LevelManager.h"
#include "kit/events/Events.h"

using namespace engine;
using namespace game;

namespace {

// Boots the real GameManager in its own Runtime and points the data folder at a temporary
// directory, so a test can step frames and then read back what reached analytics.jsonl. Both tests
// use the same path, which is why SetUp empties it first.
class TrackingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The event manager and the app events are static and outlive a test, so they are reset
        // here and again in TearDown.
        kit::EventManager::Reset();
        services::AppEvents::Reset();
        // The process id keeps test processes that run side by side out of each other's folder.
        dir = std::filesystem::temp_directory_path() / ("sliceway_tracking_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        DataFolder::Set(dir);
        // Comes after DataFolder::Set so that no preference read for an earlier test, such as a
        // stored consent, carries over into this one.
        Preferences::Reload();
        Assets::SetRoots({SLICEWAY_CONTENT_DIR});
        services::ServiceOptions so;
        so.openUrls = false;
        so.reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
        ASSERT_TRUE(services::Install(rt, so));
        GameObject& go = GameObject::Create("GameManager");
        // Stays inactive until the data asset and the level funnel are assigned, so the manager
        // wakes with its configuration complete.
        go.SetActive(false);
        gm = &go.AddComponent<GameManager>();
        gm->m_dataAsset.Set("config/game_manager_data");
        LevelFunnel funnel;
        for (const char* id : {"levels/level_01", "levels/level_02"}) funnel.m_levels.emplace_back(id);
        gm->m_levelFunnels = {funnel};
        go.SetActive(true);
        rt.Step();
        // The lambda reads the fixture's flag at each call, so a test can switch the consent rules
        // on after SetUp has finished.
        gm->Tracking().m_consentRulesApply = [this] { return consentRulesApply; };
        // Both events are processed at once instead of being queued, so they have been handled
        // before the first of the ten frames below.
        kit::EventManager::ProcessEventNow(kit::AdSdkInitEvent{});
        kit::EventManager::ProcessEventNow(kit::Event_ABTestVariablesApplied{});
        Frames(10);  // the level is built and play starts by itself
    }
    void TearDown() override {
        rt.ActiveScene().Clear();
        kit::EventManager::Reset();
        services::AppEvents::Reset();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt.Step();
    }
    /// Each app-events line with an event, as {"event": ..., "parameters": ...}.
    std::vector<services::OrderedJson> Events() {
        // The file is read from the start on each call, so the result covers the whole test so
        // far. Lines without an "event" key are skipped, and a file that does not exist yet gives
        // an empty list.
        std::vector<services::OrderedJson> out;
        std::ifstream in(dir / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) {
            auto j = services::OrderedJson::parse(line);
            if (j.contains("event"))
                out.push_back(services::OrderedJson{{"event", j["event"]}, {"parameters", j["parameters"]}});
        }
        return out;
    }
    // Returns the parameters of the first event with that name. With no match it returns a JSON
    // null, which dumps as "null" and equals no expected row, so a missing event fails the
    // comparison.
    services::OrderedJson Find(const std::string& name) {
        for (auto& e : Events())
            if (e["event"] == name) return e["parameters"];
        return nullptr;
    }

    Runtime rt{RuntimeOptions{1.0 / 60.0, nullptr}};
    std::filesystem::path dir;
    GameManager* gm = nullptr;
    bool consentRulesApply = false;
};

// A fragment without braces, so that rows can append it after their own keys. It describes the
// first level of the funnel set up above.
const char* kLevelInfo = R"("level_number":1,"level_name":"Level_01","level_count":1,"level_diff":"easy",)"
                         R"("level_loop":1,"level_random":false,"level_type":"normal","game_mode":"classic")";

TEST_F(TrackingTest, EventTableOfAScriptedRun) {
    ASSERT_TRUE(LevelManager::Instance());
    ASSERT_TRUE(LevelManager::Instance()->IsGameplay());
    TrackingManager& t = gm->Tracking();
    while (Time::UnscaledTime() - t.m_timeLevelStarted < 12.9f) rt.Step();  // 12.9 s of play
    // The loop stops on the first frame at or past 12.9 s, yet the row below expects a time of 12:
    // seconds are cut off, not rounded. The three frames after the skip add 0.05 s, which still
    // stays under 13.
    LevelManager::Instance()->SkipLevel();
    Frames(3);
    t.SendAdEvent(AdEventType::Rewarded, AdEventAction::Shown, "rv_win");
    kit::EventManager::ProcessEventNow(kit::BannerAdEvent{});  // a banner that loaded
    auto skin = std::make_unique<kit::SkinUnlockedEvent>();
    skin->skinIndex = 3;
    skin->unlockSource = "chest_room";
    // Stands in for the skin catalogue: index 3 gives category 0 and the name "Skin3", which the
    // row expects as type "trail". It is in place before the event is queued, so the handler can't
    // run without it.
    t.m_skinLookup = [](int32_t i, int32_t& category, std::string& name) {
        category = 0;
        name = "Skin" + std::to_string(i);
        return true;
    };
    kit::EventManager::QueueEvent(std::move(skin));
    auto rate = std::make_unique<kit::Event_ReviewPrompt>();
    rate->rating = 4;
    kit::EventManager::QueueEvent(std::move(rate));
    auto& button = GameObject::Create("Settings");
    button.AddComponent<Button>();
    button.AddComponent<ButtonClickTracker>().m_eventName = "click_settings";
    // Gives the new button and its tracker frames to start in before the press, and lets the two
    // queued events be delivered.
    Frames(2);
    button.GetComponent<Button>()->Press();
    Frames(2);

    struct Row {
        const char* event;
        std::string parameters;
    };
    // Parameters are compared as dumped text, so key order and number format count as well as
    // values. The order of the events among themselves is not checked.
    const Row rows[] = {
        {"level_start", std::string("{") + kLevelInfo + "}"},
        {"level_finish",
         std::string(R"({"result":"win","time":12,"progress":0,"continue":0,)") + kLevelInfo + "}"},
        {"video_ads_started",
         R"({"placement":"rv_win","connection":true,"ad_type":"rewarded","result":"start"})"},
        {"video_ads_watch", std::string(R"({"placement":"banner","connection":true,"ad_type":"banner",)") +
                                R"("result":"watched",)" + kLevelInfo + "}"},
        {"skin_unlock", R"({"skin_type":"trail","skin_name":"Skin3","unlock_type":"chest_room"})"},
        {"rate_us", R"({"show_reason":"new_player","rate_result":4})"},
        {"click_settings", "{}"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.event);
        auto p = Find(row.event);
        EXPECT_EQ(p.dump(), row.parameters);
    }
}

TEST_F(TrackingTest, WhereConsentRulesApplyNothingIsSentUntilThePlayerConsents) {
    // Counts the test event over the whole file, so the expected numbers below are running totals.
    auto sent = [this] {
        int n = 0;
        for (auto& e : Events()) n += e["event"] == "click_test";
        return n;
    };
    consentRulesApply = true;
    // With the rules on and no consent stored, the event is dropped and counted. It is not held
    // back for later: after consent is given the total becomes 1, not 2.
    gm->Tracking().LogAppEvent("click_test");
    Frames(2);
    EXPECT_EQ(sent(), 0);
    EXPECT_EQ(gm->Tracking().DroppedWithoutConsent(), 1);
    gm->SaveData().SetHasUserConsentAnalytics(true);
    gm->Tracking().LogAppEvent("click_test");
    Frames(2);
    EXPECT_EQ(sent(), 1);
    gm->SaveData().SetHasUserConsentAnalytics(false);  // consent withdrawn
    gm->Tracking().LogAppEvent("click_test");
    Frames(2);
    EXPECT_EQ(sent(), 1);
    EXPECT_EQ(gm->Tracking().DroppedWithoutConsent(), 2);
}

}  // namespace
