// The game played through its own screens: a tap on the play area and a swipe, then the end screen's own
// button. No development key is pressed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ExecutableSupport.h"
#include "engine/content/Json.h"

namespace {
using namespace exe_test;
namespace fs = std::filesystem;

// The repository's content with level 0 cut to its first three path points and started by a tap, so the
// ride ends within seconds whatever else the level holds.
std::string ShortFirstLevelContent(const std::string& dir) {
    fs::path content = fs::path(dir) / "content";
    fs::copy(SLICEWAY_CONTENT_DIR, content, fs::copy_options::recursive);
    fs::path level = content / "levels" / "level_01.json";
    engine::Json j = engine::Json::parse(ReadAll(level), nullptr, false);
    EXPECT_TRUE(j.is_object());
    j["root"]["components"][0]["m_tapToStart"] = true;
    for (auto& child : j["root"]["children"]) {
        if (child["name"] != "Track") continue;
        for (auto& c : child["components"]) {
            if (c["type"] != "Spline") continue;
            auto& knots = c["m_knots"];
            knots.erase(knots.begin() + 3, knots.end());
            knots.back().erase("outHandle");
        }
    }
    WriteText(level.string(), j.dump());
    // The skin progress window would stand between the win screen and its continue.
    fs::path config = content / "config" / "game_manager_data.json";
    engine::Json c = engine::Json::parse(ReadAll(config), nullptr, false);
    c["m_disableUISkinProgress"] = true;
    WriteText(config.string(), c.dump());
    return content.string();
}

TEST(ScreensExecutable, LevelIsPlayedAndLeftThroughTheScreensOwnButtons) {
    std::string data = TempDir("screens_flow");
    std::string content = ShortFirstLevelContent(data);
    std::string play = data + "/play.txt";
    // The end screens put their continue and retry buttons on the same spot, so one tap there leaves either.
    WriteText(play,
              "200 pointer 640 400 down\n203 pointer 640 400 up\n"
              "240 pointer 300 400 down\n245 pointer 640 420 move\n250 pointer 980 440 move\n"
              "252 pointer 980 440 up\n"
              "900 pointer 640 100 down\n903 pointer 640 100 up\n"
              "1500 pointer 640 100 down\n1503 pointer 640 100 up\n");
    std::string summary = data + "/summary.json";
    auto r = RunGame("--headless --content " + content + " --data " + data + "/save --frames 3000 --replay " +
                     play + " --summary " + summary);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    engine::Json sum = engine::Json::parse(ReadAll(summary), nullptr, false);
    ASSERT_TRUE(sum.is_object() && sum["levels"].is_array() && !sum["levels"].empty()) << ReadAll(summary);
    ASSERT_TRUE(sum["windows"].is_array()) << sum.dump();
    const engine::Json& windows = sum["windows"];
    ASSERT_GE(windows.size(), 2u) << windows.dump();
    EXPECT_EQ(windows[0], "HUD");
    const engine::Json& first = sum["levels"][0];
    EXPECT_EQ(first["index"], 0);
    if (first["result"] == "won") {
        EXPECT_EQ(windows[1], "WinScreen") << windows.dump();
        // The level's coins are paid by the win screen's continue, once, and saved.
        // The win's 10 and any coins picked up on the way, as the level's entry counts them.
        EXPECT_GE(first["coins"].get<int>(), 10);
        EXPECT_EQ(SavedInt(data + "/save", "m_coins"), first["coins"].get<int>()) << r.output;
        EXPECT_EQ(SavedInt(data + "/save", "m_levelIndex"), 1);
    } else {
        EXPECT_EQ(windows[1], "LoseScreen") << windows.dump();
        EXPECT_EQ(SavedInt(data + "/save", "m_coins"), 0);
        EXPECT_EQ(SavedInt(data + "/save", "m_levelIndex"), 0);
    }
}

}  // namespace
