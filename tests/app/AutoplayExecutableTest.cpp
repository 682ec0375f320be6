// The bot plays every level of each funnel and every premium level through the pointer, and wins each; and
// levels chosen on the command line start where asked without moving the save's progress unless won.
// One test per level list, so ctest runs them side by side.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExecutableSupport.h"
#include "engine/content/Json.h"

namespace {
using namespace exe_test;

// The main scene's level lists, as the build's content has them.
engine::Json GameManagerJson() {
    engine::Json scene =
        engine::Json::parse(ReadAll(std::string(SLICEWAY_CONTENT_DIR) + "/scenes/main.json"), nullptr, false);
    for (auto& o : scene["objects"])
        for (auto& c : o["components"])
            if (c["type"] == "GameManager") return c;
    return {};
}

size_t LevelCount(const std::string& list, int funnel) {
    engine::Json gm = GameManagerJson();
    return list == "premium" ? gm["m_premiumLevels"].size()
                             : gm["m_levelFunnels"][static_cast<size_t>(funnel)]["m_levels"].size();
}

// Under the sanitizers a frame costs some fifty times more: there the bot plays only the last level of each
// list (the hardest), so the cost stays bounded however many levels the lists hold. The plain build proves
// every level.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSampleOnly = true;
#else
constexpr bool kSampleOnly = false;
#endif

// Plays the list (`flag` "--levels" or "--premium") and checks that every chosen level was played once, in
// order, and won.
void PlayAll(const std::string& name, const std::string& funnelArgs, const std::string& flag, bool premium,
             int funnel, size_t count) {
    ASSERT_GT(count, 0u);
    std::vector<int> expected;
    for (size_t i = kSampleOnly ? count - 1 : 0; i < count; ++i) expected.push_back(static_cast<int>(i));
    std::string choice = funnelArgs + " " + flag + " " + (kSampleOnly ? std::to_string(expected[0]) : "all");
    std::string data = TempDir(name.c_str());
    std::string summary = data + "/summary.json";
    // A portrait phone screen, which the end screens are laid out for.
    // A level rides for at most about 90 s; the run ends by itself after the last one, well before this.
    int64_t frameLimit = static_cast<int64_t>(expected.size()) * 150 * 60;
    auto r = RunGame("--headless --size 540x960 --autoplay " + choice + " --data " + data +
                     "/save --summary " + summary + " --frames " + std::to_string(frameLimit));
    ASSERT_EQ(r.exitCode, 0) << r.output.substr(r.output.size() > 4000 ? r.output.size() - 4000 : 0);
    engine::Json sum = engine::Json::parse(ReadAll(summary), nullptr, false);
    ASSERT_TRUE(sum.is_object()) << ReadAll(summary);
    EXPECT_LT(sum["frames"].get<int64_t>(), frameLimit) << "the run ends after the last chosen level";
    const engine::Json& levels = sum["levels"];
    ASSERT_EQ(levels.size(), expected.size()) << levels.dump(1);
    for (size_t i = 0; i < expected.size(); ++i) {
        const engine::Json& l = levels[i];
        SCOPED_TRACE(l.dump());
        EXPECT_EQ(l["index"], expected[i]);
        EXPECT_EQ(l["result"], "won");
        EXPECT_EQ(l["premium"], premium);
        if (!premium) {
            EXPECT_EQ(l["funnel"], funnel);
        }
        EXPECT_GE(l["hits_taken"].get<int>(), 0);
        EXPECT_GT(l["duration_s"].get<double>(), 1.0);
    }
}

TEST(AutoplayExecutable, BotWinsEveryLevelOfFunnelZero) {
    PlayAll("autoplay_f0", "--funnel 0", "--levels", false, 0, LevelCount("funnel", 0));
}

TEST(AutoplayExecutable, BotWinsEveryLevelOfFunnelOne) {
    PlayAll("autoplay_f1", "--funnel 1", "--levels", false, 1, LevelCount("funnel", 1));
}

TEST(AutoplayExecutable, BotWinsEveryPremiumLevel) {
    PlayAll("autoplay_premium", "", "--premium", true, 0, LevelCount("premium", 0));
}

TEST(AutoplayExecutable, ChosenLevelMovesTheSavedProgressOnlyWhenWon) {
    struct Case {
        const char* key;  // the development key that ends the level
        const char* result;
        int savedLevelIndex;  // the level after the chosen one when won, else where the save was
    } cases[] = {{"F5", "won", 2}, {"F6", "lost", 0}};
    for (const Case& c : cases) {
        std::string data = TempDir(c.result);
        std::string keys = data + "/keys.txt";
        WriteText(keys, std::string("240 key ") + c.key + " down\n242 key " + c.key + " up\n");
        auto r = RunGame("--headless --level 1 --frames 420 --replay " + keys + " --data " + data +
                         "/save --summary " + data + "/summary.json");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        engine::Json sum = engine::Json::parse(ReadAll(data + "/summary.json"), nullptr, false);
        ASSERT_FALSE(sum["levels"].empty()) << sum.dump();
        EXPECT_EQ(sum["levels"][0]["index"], 1);
        EXPECT_EQ(sum["levels"][0]["result"], c.result);
        EXPECT_EQ(SavedInt(data + "/save", "m_levelIndex"), c.savedLevelIndex) << c.key;
    }
    // A premium level chosen to play is not recorded as one the save should resume.
    std::string data = TempDir("premium_direct");
    auto r = RunGame("--headless --premium 0 --frames 300 --data " + data);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(SavedInt(data, "m_premiumLevelIndex"), -1);
}

TEST(AutoplayExecutable, ChoicesTheContentDoesNotHaveAreRefused) {
    size_t levels = LevelCount("funnel", 0);
    size_t funnels = GameManagerJson()["m_levelFunnels"].size();
    size_t premium = LevelCount("premium", 0);
    struct Case {
        std::string args, message;
    } cases[] = {
        {"--level " + std::to_string(levels), "--level " + std::to_string(levels) + ": there are " +
                                                  std::to_string(levels) + " levels in funnel 0"},
        {"--levels 0," + std::to_string(levels + 5),
         "--levels " + std::to_string(levels + 5) + ": there are"},
        {"--funnel " + std::to_string(funnels), "--funnel " + std::to_string(funnels) + ": there are"},
        {"--premium " + std::to_string(premium), "--premium " + std::to_string(premium) + ": there are"},
    };
    for (const Case& c : cases) {
        auto r = RunGame("--headless --frames 600 --data " + TempDir("bad_choice") + " " + c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
    }
}

}  // namespace
