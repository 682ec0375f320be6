// The consent flow through the real executable, where the advertising network says consent rules apply:
// the window on a first start, the answers given by taps on its buttons, and what reaches the analytics
// files in the data folder afterwards.
#include <gtest/gtest.h>

#include <string>

#include "app/ExecutableSupport.h"

namespace {
using namespace exe_test;

// A portrait phone screen; the window's buttons are tapped at their pixels on it (origin bottom left).
const char* kScreen = "--headless --size 540x960 --ads-mode consent --frames 1000";
constexpr int kTapFrame = 220;  // the window has opened and finished its pop-in by then

struct Tap {
    int x, y;
};
constexpr Tap kAcceptAll{270, 350};  // welcome page, "Accept all"
constexpr Tap kCloseX{470, 797};     // the close button in the window's corner
constexpr Tap kMultiply{270, 435};   // the win screen's rewarded multiplier
constexpr Tap kContinue{270, 286};   // the win screen's continue

// The tap, then a level played after it: a loss, a retry (a gameplay start once the answer is in) and a
// win. The game starts play by itself a few frames after a level is built.
std::string Script(Tap tap) {
    std::string s = "# answer the consent window, then lose, retry and win level 0\n";
    s += std::to_string(kTapFrame) + " pointer " + std::to_string(tap.x) + " " + std::to_string(tap.y) +
         " down\n";
    s += std::to_string(kTapFrame + 2) + " pointer " + std::to_string(tap.x) + " " + std::to_string(tap.y) +
         " up\n";
    s += "300 key F6 down\n301 key F6 up\n330 key F7 down\n331 key F7 up\n420 key F5 down\n421 key F5 up\n";
    // On the win screen: watch the multiplier's video to its end (Escape closes the test advertisement once
    // its close button shows), then continue.
    auto press = [&](int frame, Tap t) {
        s +=
            std::to_string(frame) + " pointer " + std::to_string(t.x) + " " + std::to_string(t.y) + " down\n";
        s += std::to_string(frame + 2) + " pointer " + std::to_string(t.x) + " " + std::to_string(t.y) +
             " up\n";
    };
    press(530, kMultiply);
    s += "900 key Escape down\n901 key Escape up\n";
    press(960, kContinue);
    return s;
}

bool SavedBool(const std::string& data, const std::string& field) {
    std::string text = ReadAll(data + "/Sliceway.dat");
    auto at = text.find("\"" + field + "\":");
    return at != std::string::npos &&
           text.compare(text.find_first_not_of(" :", at + field.size() + 2), 4, "true") == 0;
}

TEST(ConsentExecutable, FirstStartShowsTheConsentWindowAndWaitsForIt) {
    std::string data = TempDir("consent_first");
    auto r = RunGame(std::string(kScreen) + " --data " + data);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("privacy policy window opened (force off, page 0)"), std::string::npos)
        << r.output;
    // Unanswered: nothing stored, nothing sent, nothing loaded.
    EXPECT_FALSE(SavedBool(data, "m_hasSeenPrivacyPolicy"));
    EXPECT_EQ(ReadAll(data + "/analytics.jsonl"), "");
    EXPECT_EQ(r.output.find("AdState: AdLoading"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("event(s) not sent: the player has not given analytics consent"),
              std::string::npos)
        << r.output;
}

TEST(ConsentExecutable, AnswersAreStoredAndDecideWhetherAnalyticsLinesAreWritten) {
    struct Case {
        const char* name;
        Tap tap;
        bool consent;
    };
    for (const Case& c : {Case{"accept", kAcceptAll, true}, Case{"refuse", kCloseX, false}}) {
        SCOPED_TRACE(c.name);
        std::string data = TempDir(c.name);
        WriteText(data + "/play.txt", Script(c.tap));
        auto r = RunGame(std::string(kScreen) + " --data " + data + " --replay " + data + "/play.txt");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_TRUE(SavedBool(data, "m_hasSeenPrivacyPolicy")) << r.output;
        EXPECT_EQ(SavedBool(data, "m_hasConsentAnalytics"), c.consent);
        EXPECT_EQ(SavedBool(data, "m_hasConsentAdvertising"), c.consent);
        // The advertising answer reached the advertising network.
        EXPECT_NE(ReadAll(data + "/prefs.json")
                      .find(std::string("\"ads_has_user_consent\": ") + (c.consent ? "1" : "0")),
                  std::string::npos);
        // The win's 10 coins and the video's bonus at the x3 the multiplier showed when it was tapped.
        EXPECT_EQ(SavedInt(data, "m_coins"), 40) << r.output;
        std::string analytics = ReadAll(data + "/analytics.jsonl");
        std::string metrics = ReadAll(data + "/metrics.jsonl");
        if (!c.consent) {
            EXPECT_EQ(analytics, "");
            EXPECT_EQ(metrics, "");
            continue;
        }
        // The retry's gameplay start comes after the answer; the level count is the save's second start.
        EXPECT_NE(
            analytics.find("\"event\":\"level_start\",\"parameters\":{\"level_number\":1,\"level_name\":"
                           "\"Level_01\",\"level_count\":2,\"level_diff\":\"easy\",\"level_loop\":1,"
                           "\"level_random\":false,\"level_type\":\"normal\",\"game_mode\":\"classic\"}"),
            std::string::npos)
            << analytics;
        EXPECT_NE(analytics.find("\"event\":\"level_finish\",\"parameters\":{\"result\":\"win\""),
                  std::string::npos)
            << analytics;
        EXPECT_NE(metrics.find("\"event\":\"level_start\""), std::string::npos) << metrics;
        for (const char* ad : {"video_ads_started", "video_ads_watch", "video_ads_reward_received"})
            EXPECT_NE(analytics.find(std::string("\"event\":\"") + ad + "\""), std::string::npos) << ad;
    }
}

}  // namespace
